#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "kit/analytics/tracker.h"
#include "kit/host/kiboo.h"
#include "platform/analytics.h"
#include "tests/kit/kit_fixture.h"

using namespace Tamvoro;
using Sys::AnalyticsValue;
using Sys::AnalyticsValues;

namespace {

// One value as text: strings plain, integers as digits with a '#' before them.
std::string Text(const AnalyticsValue& v) {
    // The '#' keeps types apart in the comparison: the integer 3 reads "#3" and the string "3"
    // reads "3".
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<int64_t>(&v)) return "#" + std::to_string(*i);
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    // Has to stay last: std::get throws when the value is not a double, so the other types must be
    // dealt with before it.
    return Engine::ToText(std::get<double>(v));
}

// "Name Key=value Key=value" for every event recorded.
std::vector<std::string> Lines(const Sys::RecordingSink& sink) {
    std::vector<std::string> out;
    for (auto& e : sink.events) {
        std::string line = e.name;
        for (auto& [key, value] : e.values) line += " " + key + "=" + Text(value);
        out.push_back(line);
    }
    return out;
}

class TrackerTest : public testing::Test {
  protected:
    void SetUp() override {
        Kiboo::ResetForNewRun();
        previous = Sys::Analytics::Use(&sink);
    }
    void TearDown() override {
        Sys::Analytics::Use(previous);
        Kiboo::ResetForNewRun();
    }
    // A host that is the instance, as after the home scene's set-up.
    void Host(const std::string& version) {
        host.gameVersion = version;
        Kiboo::instance = &host;
    }

    Sys::RecordingSink sink;
    Kiboo host;

  private:
    Sys::AnalyticsSink* previous = nullptr;
};

// One call to Tracker with the line expected in either situation; "what" names the case when a
// check fails.
struct Call {
    const char* what;
    std::function<void()> call;
    const char* withHost;     // the event with a host of version "2.5.1"
    const char* withoutHost;  // and with none
};

const std::vector<Call>& Calls() {
    static const std::vector<Call> calls = {
        {"HOME_OPEN", [] { Tracker::Track(Tracker::Action::HOME_OPEN); }, "HomeOpen Version=2.5.1",
         "HomeOpen"},
        {"SETTINGS_OPEN", [] { Tracker::Track(Tracker::Action::SETTINGS_OPEN); },
         "SettingsOpen Version=2.5.1", "SettingsOpen"},
        {"SETTINGS_CLOSE", [] { Tracker::Track(Tracker::Action::SETTINGS_CLOSE); },
         "SettingsClose Version=2.5.1", "SettingsClose"},
        {"SETTINGS_LOGIN", [] { Tracker::Track(Tracker::Action::SETTINGS_LOGIN); },
         "SettingsLogin Version=2.5.1", "SettingsLogin"},
        {"SETTINGS_LOGOUT", [] { Tracker::Track(Tracker::Action::SETTINGS_LOGOUT); },
         "SettingsLogout Version=2.5.1", "SettingsLogout"},
        {"SETTINGS_REGISTER", [] { Tracker::Track(Tracker::Action::SETTINGS_REGISTER); },
         "SettingsRegister Version=2.5.1", "SettingsRegister"},
        {"text", [] { Tracker::Track("Bonus"); }, "Bonus Version=2.5.1", "Bonus"},
        {"comment", [] { Tracker::Track("Bonus", "gold"); }, "Bonus Comment=gold Version=2.5.1",
         "Bonus Comment=gold"},
        {"level", [] { Tracker::Track("Bonus", 3); }, "Bonus LevelId=#3 Version=2.5.1",
         "Bonus LevelId=#3"},
        {"level and comment", [] { Tracker::Track("Bonus", -7, "gold"); },
         "Bonus LevelId=#-7 Comment=gold Version=2.5.1", "Bonus LevelId=#-7 Comment=gold"},
        {"data in its order",
         [] {
             Tracker::Send("Mix", {{"b", std::string("1")}, {"a", int64_t{2}}});
         },
         "Mix b=1 a=#2 Version=2.5.1", "Mix b=1 a=#2"},
        // A Version of the caller's is the host's in its place; without a host it stays.
        {"data with a Version",
         [] {
             Tracker::Send("Mix", {{"Version", std::string("old")}, {"z", true}});
         },
         "Mix Version=2.5.1 z=true", "Mix Version=old z=true"},
        {"a key twice",
         [] {
             Tracker::Send("Mix", {{"k", int64_t{1}}, {"m", 0.5}, {"k", int64_t{9}}});
         },
         "Mix k=#9 m=0.5 Version=2.5.1", "Mix k=#9 m=0.5"},
    };
    return calls;
}

}  // namespace

TEST_F(TrackerTest, LabelsNameEveryActionOnce) {
    const std::vector<std::string> names = {"HomeOpen",      "SettingsOpen",   "SettingsClose",
                                            "SettingsLogin", "SettingsLogout", "SettingsRegister"};
    ASSERT_EQ(Tracker::label().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Tracker::label().at(static_cast<Tracker::Action>(i)), names[i]);
    EXPECT_EQ(&Tracker::label(), &Tracker::label());
}

TEST_F(TrackerTest, EveryEventCarriesTheHostsVersionLast) {
    Host("2.5.1");
    for (auto& c : Calls()) {
        // Cleared before each call, so the list of one line below also fails when a call sends
        // nothing or sends twice.
        sink.events.clear();
        c.call();
        EXPECT_EQ(Lines(sink), std::vector<std::string>{c.withHost}) << c.what;
    }
}

TEST_F(TrackerTest, WithoutAHostVersionIsLeftOut) {
    // SetUp has left no instance. The key has to be missing altogether, not present with an empty
    // value.
    for (auto& c : Calls()) {
        sink.events.clear();
        c.call();
        EXPECT_EQ(Lines(sink), std::vector<std::string>{c.withoutHost}) << c.what;
    }
}

TEST_F(TrackerTest, HomeOpenHasTheSingleEntryVersionAndLevelIdIsAnInteger) {
    Host("1.0.0");
    Tracker::Track(Tracker::Action::HOME_OPEN);
    Tracker::Track("Bonus", 4, "c");
    ASSERT_EQ(sink.events.size(), 2u);
    ASSERT_EQ(sink.events[0].values.size(), 1u);
    EXPECT_EQ(sink.events[0].values[0].first, "Version");
    EXPECT_EQ(std::get<std::string>(sink.events[0].values[0].second), "1.0.0");
    // Reads the typed value itself, not its text: std::get throws if the level was stored as
    // anything but int64_t. LevelId comes first, ahead of Comment and Version.
    EXPECT_EQ(std::get<int64_t>(sink.events[1].values[0].second), 4);
}

TEST_F(TrackerTest, VersionAndStampVersionServeTheGamesOwnEvents) {
    AnalyticsValues values = {{"Steps", std::string("12")}};
    EXPECT_EQ(Tracker::Version(), std::nullopt);
    // Without a host the values stay as they are, so the size is still 1.
    Tracker::StampVersion(values);
    EXPECT_EQ(values.size(), 1u);

    Host("3.0");
    EXPECT_EQ(Tracker::Version(), "3.0");
    Tracker::StampVersion(values);
    Tracker::StampVersion(values);  // set, not added again
    // Two stamps still make 2 entries, Steps and one Version.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].first, "Version");
    EXPECT_EQ(std::get<std::string>(values[1].second), "3.0");
    // Neither function sends anything; the game sends such events itself.
    EXPECT_TRUE(sink.events.empty());
}

// The host's HomeOpen goes through the tracker: the first host stamps its own
// version, a copy of a later home load the surviving host's.
class HostHomeOpenTest : public KitTest::KitFixture {};

TEST_F(HostHomeOpenTest, EveryHomeLoadSendsHomeOpenWithTheHostsVersion) {
    Start();
    Kiboo::instance->gameVersion = "9.9";  // the survivor's, told apart from the copy's "1.0.0"
    world->LoadScene("1 Home");
    Frames(2);
    EXPECT_EQ(Lines(analytics),
              (std::vector<std::string>{"HomeOpen Version=1.0.0", "HomeOpen Version=9.9"}));
    EXPECT_EQ(CountHosts(), 1);
}
