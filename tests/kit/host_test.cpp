#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "kit/network/services.h"
#include "tests/kit/kit_fixture.h"

using namespace Tamvoro;
using Engine::LogCapture;
using KitTest::HomeSetup;
using Network::RestAPI;

namespace {

class HostTest : public KitTest::KitFixture {};

// Keeps the status of each close event in order, so a test can check both that the event came and
// how often.
struct ContestListener {
    std::vector<IntegrativeContainerEvent::Status> seen;
    void OnClosed(const IntegrativeContainerEvent::Response& r) { seen.push_back(r.status); }
};

std::string Version(const Sys::RecordingSink::Event& e) {
    for (auto& [name, value] : e.values)
        if (name == "Version") return std::get<std::string>(value);
    return "(none)";
}

}  // namespace

TEST_F(HostTest, HomeSetUpFixesPlatformStartsRestAndSendsHomeOpen) {
    LogCapture log;
    Start();
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "HomeOpen");
    EXPECT_EQ(Version(analytics.events[0]), "1.0.0");
    ASSERT_TRUE(Kiboo::instance);
    EXPECT_EQ(Kiboo::Platform, Kiboo::TargetPlatform::MOBILE);
    EXPECT_EQ(Kiboo::NetworkServices, Kiboo::NetworkServicesStatus::ENABLED);
    EXPECT_EQ(Kiboo::restApi.Get(), Kiboo::instance->GetComponent<RestAPI>());
    EXPECT_EQ(RestAPI::ServerMobile, RestAPI::TargetServer::TEST);
    EXPECT_EQ(KitTest::InitProbe::seen, (std::vector<std::string>{"OK token="}));
    // The six services, in order, on the host's object.
    std::vector<std::string> types;
    for (auto& c : Kiboo::instance->object().components())
        types.push_back(std::string(c->TypeName()));
    EXPECT_EQ(types,
              (std::vector<std::string>{"Tamvoro.Network.RestAPI", "Test.InitProbe",
                                        "Tamvoro.Kiboo", "Tamvoro.Network.Events.RestAPIEvent",
                                        "Tamvoro.Network.Token", "Tamvoro.Network.AppConfig",
                                        "Tamvoro.Network.ServerStatus", "Tamvoro.Network.AppState",
                                        "Tamvoro.Network.Ranking", "Tamvoro.Network.Metric"}));
    EXPECT_TRUE(RestAPI::tokenService && RestAPI::metricService);
    EXPECT_EQ(RestAPI::metricService->planck, 1000);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(HostTest, InitAndTheRestHubsWorkWhateverTheOrderOfComponents) {
    struct Case {
        const char* layout;
        std::vector<std::string> seen;  // what the probe got
    };
    const Case cases[] = {
        {"RestAPI InitProbe Kiboo", {"OK token="}},
        {"InitProbe Kiboo RestAPI", {"OK token="}},  // host and subscriber before the client
        {"Kiboo RestAPI", {}},
        {"Kiboo InitProbe RestAPI", {}},               // subscribes after INIT went out
        {"InitProbe | Kiboo RestAPI", {"OK token="}},  // a subscriber on an earlier object
        {"InitProbe | RestAPI Kiboo", {"OK token="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        KitTest::InitProbe::seen.clear();
        LogCapture log;
        Start({.layout = c.layout});
        EXPECT_EQ(KitTest::InitProbe::seen, c.seen);
        EXPECT_TRUE(log.Warnings().empty());
        ASSERT_TRUE(Kiboo::instance);
        EXPECT_NE(Kiboo::instance->GetComponent<Network::Events::RestAPIEvent>(), nullptr);
        EXPECT_TRUE(RestAPI::tokenService && RestAPI::metricService);
        world.reset();
        Kiboo::ResetForNewRun();
        RestAPI::ResetConnectionState();
    }
}

TEST_F(HostTest, ASecondHomeLoadSendsHomeOpenAgainAndKeepsOneHostWithItsState) {
    Start();
    // Token, login flag and credentials are set by hand here, so that a second host taking over or
    // a repeated set-up would be noticed.
    RestAPI::SetToken("tok");
    RestAPI::UserLogged = true;
    RestAPI::SetCredentials({"ann", "secret"});
    Kiboo* first = Kiboo::instance.Get();
    // The home scene brings a host of its own. It still causes the second HomeOpen, but the first
    // host remains the only one.
    world->LoadScene("1 Home");
    Frames(2);
    EXPECT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(CountHosts(), 1);
    EXPECT_EQ(Kiboo::instance.Get(), first);
    EXPECT_EQ(RestAPI::Token(), "tok");
    EXPECT_TRUE(RestAPI::UserLogged);
    EXPECT_EQ(RestAPI::Credentials().user, "ann");
    // The client component shows the user name of the static credentials in userEditor.
    EXPECT_EQ(first->GetComponent<RestAPI>()->userEditor, "ann");
    EXPECT_EQ(KitTest::InitProbe::seen.size(), 1u);  // INIT ran once
}

TEST_F(HostTest, DisabledNetworkServicesPublishNothingAndSwitchTheClientOff) {
    LogCapture log;
    Start({.network = "DISABLED"});
    // The platform is set even with the network switched off; only the services and the INIT event
    // are left out.
    EXPECT_EQ(Kiboo::Platform, Kiboo::TargetPlatform::MOBILE);
    EXPECT_TRUE(KitTest::InitProbe::seen.empty());
    EXPECT_FALSE(Kiboo::restApi->enabled);
    EXPECT_FALSE(RestAPI::tokenService);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(HostTest, AnInvalidUuidWarnsPublishesErrorAndCreatesNoService) {
    LogCapture log;
    // The id is well formed except for the leading space, so this case shows that the text is not
    // trimmed before the check.
    Start({.uuid = " 0f8fad5b-d9cb-469f-a165-70867728950e"});
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"UUID is not valid!"}));
    // Subscribers hear of the failure through the same event with ERROR, instead of getting no
    // answer at all.
    EXPECT_EQ(KitTest::InitProbe::seen, (std::vector<std::string>{"ERROR token="}));
    EXPECT_FALSE(RestAPI::tokenService);
    EXPECT_EQ(Kiboo::instance->object().GetComponent<Network::Token>(), nullptr);
}

TEST_F(HostTest, AHostOutsideTheHomeSceneStaysInert) {
    Start();
    // Wipes what the home start left behind, so everything checked below comes from loading "2
    // Game".
    Kiboo::ResetForNewRun();
    analytics.events.clear();
    world->LoadScene("2 Game");
    Frames(1);
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_FALSE(Kiboo::instance);
    EXPECT_EQ(Kiboo::NetworkServices, Kiboo::NetworkServicesStatus::DISABLED);
}

TEST_F(HostTest, WithoutARestClientTheHostSetsUpSilently) {
    LogCapture log;
    // The host must cope with an empty restApi reference: its own set-up is completed and nothing
    // is logged as a warning or an error.
    Start({.restApi = false});
    EXPECT_TRUE(Kiboo::instance);
    EXPECT_FALSE(Kiboo::restApi);
    EXPECT_EQ(Kiboo::Platform, Kiboo::TargetPlatform::MOBILE);
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
}

TEST_F(HostTest, SoundMuteReadsABooleanTextInAnyCase) {
    Start();
    Kiboo::verbose = true;
    struct Case {
        const char* text;
        float volumeAfter;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"True", 0, {"Integrative Container -> Unity: SoundMute( 0 )"}},
        {"false", 1, {"Integrative Container -> Unity: SoundMute( 1 )"}},
        {"TRUE", 0, {"Integrative Container -> Unity: SoundMute( 0 )"}},
        {"yes", 0, {}},  // not a boolean: unchanged, nothing written
        {"", 0, {}},
    };
    // The page's call lands on the host, then on the startup object while its scene is shown.
    for (const char* receiver : {"host", "startup object"}) {
        SCOPED_TRACE(receiver);
        if (receiver == std::string("startup object")) {
            Kiboo::verbose = false;  // what is written comes from the startup object
            world->LoadScene("0 Startup");
            Frames(1);
            ASSERT_NE(world->FindFirst<KibooStartup>(), nullptr);
        }
        Sys::MasterVolume::Set(1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            LogCapture log;
            Sys::Page::SoundMute(c.text);
            EXPECT_EQ(Sys::MasterVolume::Get(), c.volumeAfter);
            EXPECT_EQ(log.Texts(Engine::LogLevel::Info), c.lines);
        }
    }
}

TEST_F(HostTest, OffTheBrowserTheContestFormClosesAtOnce) {
    Start();
    ContestListener listener;
    IntegrativeContainerEvent::AddEventListener(
        IntegrativeContainerEvent::Type::CONTEST_FORM_CLOSED, &listener,
        &ContestListener::OnClosed);
    Kiboo::verbose = true;
    LogCapture log;
    Kiboo::ShowContestForm(0);
    EXPECT_EQ(listener.seen, (std::vector{IntegrativeContainerEvent::Status::OK}));
    EXPECT_EQ(log.Texts(Engine::LogLevel::Info),
              (std::vector<std::string>{"Unity -> Integrative Container: ShowContestForm( 0 )"}));
    EXPECT_TRUE(page.calls.empty());

    IntegrativeContainerEvent::RemoveEventListener(
        IntegrativeContainerEvent::Type::CONTEST_FORM_CLOSED, &listener,
        &ContestListener::OnClosed);
    Kiboo::ShowContestForm(0);  // no listener: nothing happens
    EXPECT_EQ(listener.seen.size(), 1u);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(HostTest, InTheBrowserThePageShowsTheFormAndClosesItLater) {
    page.embedded = true;
    Start();
    ContestListener listener;
    IntegrativeContainerEvent::AddEventListener(
        IntegrativeContainerEvent::Type::CONTEST_FORM_CLOSED, &listener,
        &ContestListener::OnClosed);
    Kiboo::ShowContestForm(12);
    EXPECT_EQ(page.calls, (std::vector<std::string>{"ShowContestForm(12)"}));
    EXPECT_TRUE(listener.seen.empty());
    Kiboo::verbose = true;
    LogCapture log;
    Sys::Page::ContestFormClosed();
    EXPECT_EQ(listener.seen, (std::vector{IntegrativeContainerEvent::Status::OK}));
    EXPECT_EQ(log.Texts(Engine::LogLevel::Info),
              (std::vector<std::string>{"Integrative Container -> Unity: ContestFormClosed()"}));
}

TEST_F(HostTest, OffTheBrowserTheGettersAnswerEmptyAndTraceOnlyWhenVerbose) {
    Start();
    {
        LogCapture log;
        EXPECT_EQ(Kiboo::GetToken(), "");
        EXPECT_EQ(Kiboo::GetTargetServer(), "");
        EXPECT_EQ(Kiboo::GetAppConfig(), "");
        EXPECT_TRUE(log.Lines().empty());
    }
    Kiboo::verbose = true;
    LogCapture log;
    Kiboo::GetToken();
    Kiboo::GetTargetServer();
    Kiboo::GetAppConfig();
    EXPECT_EQ(
        log.Texts(Engine::LogLevel::Info),
        (std::vector<std::string>{"Unity -> Integrative Container -> Unity: GetToken()",
                                  "Unity -> Integrative Container -> Unity: GetTargetServer()",
                                  "Unity -> Integrative Container -> Unity: GetAppConfig()"}));
}

TEST_F(HostTest, TheBrowserStartTakesTokenServerAndLoginFromThePageAfterInit) {
    page.embedded = true;
    page.token = "page-token";
    page.server = "TEST";
    page.config = R"({"status": "OK", "flashvars": {"token": "other", "sessionTicket": 77},
                      "player": {"nick": "Ann", "logged": "TRUE", "id": 5}})";
    Start({.platform = "WEBGL"});
    EXPECT_EQ(KitTest::InitProbe::seen,
              (std::vector<std::string>{"OK token="}));  // before the token
    EXPECT_EQ(RestAPI::Token(), "page-token");
    EXPECT_EQ(RestAPI::ServerWebGL, RestAPI::TargetServer::TEST);
    EXPECT_TRUE(RestAPI::UserLogged);
    EXPECT_EQ(RestAPI::Credentials().user, "Ann");
    EXPECT_EQ(RestAPI::Credentials().password, "");
    EXPECT_EQ(Kiboo::restApi->userEditor, "Ann");
    EXPECT_EQ(RestAPI::SessionTicket, 77);
    EXPECT_EQ(RestAPI::Url(), "//rest-test.example.org/rest/{0}/amfJson");
}

TEST_F(HostTest, TheBrowserStartKeepsTheServerOnAnUnknownAnswerAndSurvivesABadConfig) {
    struct Case {
        const char* server;
        const char* config;
        bool logged;
    };
    // The configs fail in different ways: no JSON at all, a flag that is no boolean text, and an
    // array where an object is expected. The number 1, by contrast, counts as logged in. Of the
    // server answers only "PRODUCTION" is a known one; "test" in small letters is not.
    const Case cases[] = {{"STAGING", "not json", false},
                          {"test", R"({"player": {"logged": "maybe"}})", false},
                          {"", R"({"player": {"logged": 1}})", false},
                          {"PRODUCTION", R"([1])", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        Tamvoro::Kiboo::ResetForNewRun();
        // Goes back to the default server and logs out, so that each case is judged on its own
        // answers.
        RestAPI::ResetConnectionState();
        page.embedded = true;
        page.server = c.server;
        page.config = c.config;
        Start({.platform = "WEBGL"});
        EXPECT_EQ(RestAPI::ServerWebGL, RestAPI::TargetServer::PRODUCTION);
        EXPECT_EQ(RestAPI::UserLogged, c.logged);
        // None of these configs has a ticket, and the value then stays at 0.
        EXPECT_EQ(RestAPI::SessionTicket, 0);
        world.reset();
    }
}

TEST_F(HostTest, TheBrowserStartKeepsThePreviousServerChoiceOnAnUnknownAnswer) {
    using TS = RestAPI::TargetServer;
    struct Case {
        TS before;
        const char* answer;
        TS after;
    };
    const Case cases[] = {
        {TS::TEST, "STAGING", TS::TEST},
        {TS::TEST, "production", TS::TEST},
        {TS::TEST, "", TS::TEST},
        {TS::TEST, "PRODUCTION", TS::PRODUCTION},
        {TS::PRODUCTION, "test", TS::PRODUCTION},
        {TS::PRODUCTION, "TEST", TS::TEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Kiboo::ResetForNewRun();
        RestAPI::ResetConnectionState();
        RestAPI::ServerWebGL = c.before;
        page.embedded = true;
        page.server = c.answer;
        Start({.platform = "WEBGL"});
        EXPECT_EQ(RestAPI::ServerWebGL, c.after);
        world.reset();
    }
}

TEST_F(HostTest, AStartupObjectOutsideTheStartupSceneTellsThePageNothing) {
    for (bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "browser" : "elsewhere");
        Kiboo::ResetForNewRun();
        page.embedded = embedded;
        // page belongs to the fixture and outlives the world, so calls from the previous round are
        // dropped.
        page.calls.clear();
        LogCapture log;
        Start({.layout = "RestAPI Kiboo | KibooStartup"});  // in the home scene, build index 1
        auto* startup = world->FindFirst<KibooStartup>();
        ASSERT_NE(startup, nullptr);
        // Index 1 is the home scene; the startup object knows where it is and therefore keeps
        // quiet, with or without a page.
        EXPECT_EQ(startup->sceneIndex, 1);
        EXPECT_TRUE(page.calls.empty());
        EXPECT_EQ(log.Count("UnityAppReady"), 0);
        world.reset();
    }
}

TEST_F(HostTest, TheStartupObjectFixesTheFrameRateAndTellsThePage) {
    Start();
    // Any value other than 60 will do, so that the change made by the startup object can be seen.
    world->time.targetFrameRate = 30;
    LogCapture log;
    world->LoadScene("0 Startup");
    Frames(1);
    EXPECT_EQ(world->time.targetFrameRate, 60);
    // One line in all: the message is written once, and no other exchange with the page is logged.
    EXPECT_EQ(log.Count("Integrative Container"), 1);
    EXPECT_TRUE(log.Has("Unity -> Integrative Container: UnityAppReady()"));
    auto* startup = world->FindFirst<KibooStartup>();
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->scene, "0 Startup");

    page.embedded = true;
    // The scene is loaded again, now with a page present. The first load left page.calls empty, so
    // the single entry below comes from this one.
    world->LoadScene("0 Startup");
    Frames(1);
    EXPECT_EQ(page.calls, (std::vector<std::string>{"UnityAppReady()"}));
}

TEST_F(HostTest, TheContestHubWithoutAHostWarns) {
    LogCapture log;
    ContestListener listener;
    IntegrativeContainerEvent::AddEventListener(
        IntegrativeContainerEvent::Type::CONTEST_FORM_CLOSED, &listener,
        &ContestListener::OnClosed);
    IntegrativeContainerEvent::InvokeEvent(IntegrativeContainerEvent::Type::CONTEST_FORM_CLOSED,
                                           {});
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"Kiboo prefab is missing!", "Kiboo prefab is missing!"}));
    EXPECT_TRUE(listener.seen.empty());
}

// Two worlds in one process, each with its home scene: each has a host and a
// REST client of its own, and the first's are its instance again once the
// second is gone.
TEST_F(HostTest, EachWorldHasItsOwnHostRestClientAndPageReceiver) {
    using Closed = IntegrativeContainerEvent;
    Start();
    Kiboo* first = Kiboo::instance.Get();
    ASSERT_NE(first, nullptr);
    ContestListener inFirst, inSecond;
    Closed::AddEventListener(Closed::Type::CONTEST_FORM_CLOSED, &inFirst,
                             &ContestListener::OnClosed);
    {
        Engine::World second(content.get());
        second.LoadScene("1 Home");
        second.Frame(KitTest::kFrame);
        std::vector<Kiboo*> hosts = second.FindAll<Kiboo>(true);
        ASSERT_EQ(hosts.size(), 1u) << "the second world's host is not a copy of the first's";
        EXPECT_NE(hosts[0], first);
        EXPECT_EQ(Kiboo::instance.Get(), hosts[0]) << "the world made last is current";
        EXPECT_EQ(second.FindAll<Network::Token>(true).size(), 1u) << "its own services";
        EXPECT_EQ(RestAPI::tokenService.Get(), second.FindFirst<Network::Token>(true));
        Closed::AddEventListener(Closed::Type::CONTEST_FORM_CLOSED, &inSecond,
                                 &ContestListener::OnClosed);
        // The page calls between frames: the current world hears it.
        Sys::Page::ContestFormClosed();
        EXPECT_TRUE(inFirst.seen.empty());
        EXPECT_EQ(inSecond.seen, (std::vector{Closed::Status::OK}));
        world->Frame(KitTest::kFrame);
        EXPECT_EQ(CountHosts(), 1);
    }
    EXPECT_EQ(Kiboo::instance.Get(), first);
    EXPECT_EQ(RestAPI::tokenService.Get(), world->FindFirst<Network::Token>(true));
    Sys::Page::ContestFormClosed();
    EXPECT_EQ(inFirst.seen, (std::vector{Closed::Status::OK}));
}
