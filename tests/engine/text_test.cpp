#include "engine/base/text.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/core/visual.h"

using namespace Engine;

TEST(TextTest, ValuesPrintAsLogsShowThem) {
    struct Case {
        std::string got, want;
    };
    // Vectors round to two decimals and a negative that rounds away loses its sign: -0.001 gives
    // 0.00, not -0.00. An unset optional and a null asset pointer both give empty text.
    const Case cases[] = {
        {ToText(true), "True"},
        {ToText(false), "False"},
        {ToText(-12), "-12"},
        {ToText(0.5f), "0.5"},
        {ToText(3.0f), "3"},
        {ToText(0.1f), "0.1"},
        {ToText(Vector2(1.5f, -2)), "(1.50, -2.00)"},
        {ToText(Vector2(-0.001f, 0)), "(0.00, 0.00)"},
        {ToText(TextAnchor::Right), "Right"},
        {ToText(std::optional<std::string>()), ""},
        {ToText(std::optional<std::string>("")), ""},
        {ToText(static_cast<const Asset*>(nullptr)), ""},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TextTest, CompositeFormatReplacesNumberedPlaceholders) {
    EXPECT_EQ(Format("LevelID is out of range '{0}/{1}'!", 3, 3), "LevelID is out of range '3/3'!");
    EXPECT_EQ(Format("{1}{0}{1}", "a", "b"), "bab");
    EXPECT_EQ(Format("{2} {x} {", "a"), "{2} {x} {") << "unknown placeholders stay as they are";
    EXPECT_EQ(Format("no placeholders"), "no placeholders");
}

TEST(LogTest, CapturesEveryLevelInOrder) {
    LogCapture log;
    Log::Info("one");
    Log::Warning("two {0}", 2);
    Log::Error("three");
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[1].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[1].text, "two 2");
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"two 2"});
    // Both "two 2" and "three" contain a t; "one" does not.
    EXPECT_EQ(log.Count("t"), 2);
}
