#include "platform/analytics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"

TEST(Analytics, LinesAreCompactJsonInTheOrderGiven) {
    EXPECT_EQ(
        Platform::AnalyticsLine("LevelFinished", {{"Version", std::string("1.0.0")},
                                                  {"Level", int64_t{2}},
                                                  {"Seconds", 12.5},
                                                  {"Logged", true}}),
        R"({"event":"LevelFinished","values":{"Version":"1.0.0","Level":2,"Seconds":12.5,"Logged":true}})");
    // Text that is not UTF-8 is replaced rather than thrown on.
    EXPECT_EQ(Platform::AnalyticsLine("X", {{"v", std::string("a\xff")}}),
              "{\"event\":\"X\",\"values\":{\"v\":\"a\xEF\xBF\xBD\"}}");
}

TEST(Analytics, JsonLinesSinkAppendsAndReportsAnUnwritableFileOnce) {
    auto path = std::filesystem::temp_directory_path() / "kit_analytics_test.jsonl";
    std::filesystem::remove(path);
    Platform::JsonLinesSink sink(path.string());
    sink.Send("HomeOpen", {{"Version", std::string("1.0.0")}});
    sink.Send("SettingsOpen", {{"Version", std::string("1.0.0")}});
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "{\"event\":\"HomeOpen\",\"values\":{\"Version\":\"1.0.0\"}}\n"
              "{\"event\":\"SettingsOpen\",\"values\":{\"Version\":\"1.0.0\"}}\n");
    std::filesystem::remove(path);

    Engine::LogCapture log;
    Platform::JsonLinesSink broken("/nonexistent-dir/a.jsonl");
    broken.Send("A", {});
    broken.Send("B", {});
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{"Analytics file '/nonexistent-dir/a.jsonl' cannot be written"}));
}

TEST(Analytics, TheRecorderReplacesTheBuiltInSink) {
    Platform::RecordingSink recorder;
    Platform::Analytics::Use(&recorder);
    Platform::Analytics::Sink().Send("HomeOpen", {{"Version", std::string("2")}});
    Platform::Analytics::Use(nullptr);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].name, "HomeOpen");
}
