#include "platform/analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/log.h"

TEST(Analytics, LinesAreCompactJsonInTheOrderGiven) {
    EXPECT_EQ(
        Sys::AnalyticsLine("LevelFinished", {{"Version", std::string("1.0.0")},
                                             {"Level", int64_t{2}},
                                             {"Seconds", 12.5},
                                             {"Logged", true}}),
        R"({"event":"LevelFinished","values":{"Version":"1.0.0","Level":2,"Seconds":12.5,"Logged":true}})");
    // Text that is not UTF-8 is replaced rather than thrown on.
    EXPECT_EQ(Sys::AnalyticsLine("X", {{"v", std::string("a\xff")}}),
              "{\"event\":\"X\",\"values\":{\"v\":\"a\xEF\xBF\xBD\"}}");
}

// The file's folder is made at the first event (a first run has no data
// folder yet); a file that still cannot be written is reported once.
TEST(Analytics, JsonLinesSinkMakesItsFolderAppendsAndReportsAnUnwritableFileOnce) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("kit_analytics_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path path = root / "data" / "adventure" / "analytics.jsonl";
    Sys::JsonLinesSink sink(path.string());
    sink.Send("HomeOpen", {{"Version", std::string("1.0.0")}});
    sink.Send("SettingsOpen", {{"Version", std::string("1.0.0")}});
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "{\"event\":\"HomeOpen\",\"values\":{\"Version\":\"1.0.0\"}}\n"
              "{\"event\":\"SettingsOpen\",\"values\":{\"Version\":\"1.0.0\"}}\n");
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all)
        << "private to the user, as the preferences' folder";

    Engine::LogCapture log;
    std::ofstream(root / "file") << "not a folder";
    const std::string unwritable = (root / "file" / "a.jsonl").string();
    Sys::JsonLinesSink broken(unwritable);
    broken.Send("A", {});
    broken.Send("B", {});
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"Analytics file '" + unwritable + "' cannot be written"}));
    fs::remove_all(root);
}

// The built-in sink's file lies in the data folder, beside the preferences.
TEST(Analytics, TheBuiltInSinkWritesInTheFolderItIsGiven) {
    Sys::Analytics::UseFolder("/data/device/");
    EXPECT_EQ(Sys::Analytics::BuiltInPath(), "/data/device/analytics.jsonl");
    Sys::Analytics::UseFolder("relative");
    EXPECT_EQ(Sys::Analytics::BuiltInPath(), "relative/analytics.jsonl");
    Sys::Analytics::UseNone();
    EXPECT_EQ(Sys::Analytics::BuiltInPath(), "");
    Sys::RecordingSink recorder;
    Sys::Analytics::Use(&recorder);
    Engine::LogCapture log;
    Sys::Analytics::Sink().Send("HomeOpen", {});
    Sys::Analytics::Use(nullptr);
    Sys::Analytics::Sink().Send("Dropped", {});
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_TRUE(log.Warnings().empty()) << "the unit tests' sink drops without a word";
}

TEST(Analytics, TheRecorderReplacesTheBuiltInSink) {
    Sys::RecordingSink recorder;
    Sys::Analytics::Use(&recorder);
    Sys::Analytics::Sink().Send("HomeOpen", {{"Version", std::string("2")}});
    Sys::Analytics::Use(nullptr);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].name, "HomeOpen");
}
