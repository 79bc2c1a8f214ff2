// The game program's window and screenshot options, with stand-in backends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/log.h"

using namespace Adventure;

namespace {

TEST(DisplayOptions, SizeTouchLetterboxAndScreenshotParse) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--screenshot", "out.png", "--size", "640x360", "--touch", "--letterbox"}, o, error))
        << error;
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_TRUE(o.touch);
    EXPECT_TRUE(o.letterbox);
    Options defaults;
    EXPECT_EQ(defaults.width, 1280);
    EXPECT_EQ(defaults.height, 720);

    for (std::string bad : {"640", "x360", "640x", "0x10", "15x15", "9000x100", "640x360x2", "axb", "-640x360"}) {
        Options other;
        EXPECT_FALSE(ParseOptions({"--size", bad}, other, error)) << bad;
        EXPECT_EQ(error, "--size needs WIDTHxHEIGHT in pixels (16 to 8192), not '" + bad + "'");
    }
    Options other;
    EXPECT_FALSE(ParseOptions({"--screenshot"}, other, error));
    EXPECT_EQ(error, "--screenshot needs a value");
}

struct Calls {
    int window = 0, screenshot = 0;
    int displayWidth = 0;
    int64_t frame = -1;
};

Backends StandIns(Calls& calls, bool windowOpens, bool screenshotWorks) {
    Backends b;
    b.window = [&calls, windowOpens](Engine::World& world, const Options&, std::string& error) {
        ++calls.window;
        if (!windowOpens) error = "no display to open a window on";
        else world.Frame(1.0f / 60);
        return windowOpens;
    };
    b.screenshot = [&calls, screenshotWorks](Engine::World& world, const Options&, std::string& error) {
        ++calls.screenshot;
        calls.displayWidth = world.display.width;
        calls.frame = world.time.frameCount;
        if (!screenshotWorks) error = "no off-screen GL";
        return screenshotWorks;
    };
    return b;
}

TEST(DisplayOptions, WithoutADisplayTheGameSaysSoAndRunsHeadless) {
    Calls calls;
    Engine::LogCapture log;
    EXPECT_EQ(Main({"--frames", "3"}, StandIns(calls, false, true)), 0);
    EXPECT_EQ(calls.window, 1);
    EXPECT_TRUE(log.Has("No window (no display to open a window on); running headless.")) ;
    EXPECT_TRUE(log.Has("Scene '2 Game' loaded")) << "the run went on headless";
}

TEST(DisplayOptions, WithAWindowTheWindowPlays) {
    Calls calls;
    Engine::LogCapture log;
    EXPECT_EQ(Main({"--frames", "3"}, StandIns(calls, true, true)), 0);
    EXPECT_EQ(calls.window, 1);
    EXPECT_FALSE(log.Has("running headless"));
}

TEST(DisplayOptions, HeadlessScriptsAndScreenshotsNeverOpenTheWindow) {
    Calls calls;
    EXPECT_EQ(Main({"--headless", "--frames", "2"}, StandIns(calls, true, true)), 0);
    EXPECT_EQ(Main({"--frames", "2", "--screenshot", "x.png"}, StandIns(calls, true, true)), 0);
    EXPECT_EQ(calls.window, 0);
}

TEST(DisplayOptions, TheScreenshotIsOfTheLastFrameAtTheAskedSize) {
    Calls calls;
    Engine::LogCapture log;
    EXPECT_EQ(Main({"--headless", "--frames", "12", "--size", "320x180", "--screenshot", "shot.png"},
                   StandIns(calls, false, true)),
              0);
    EXPECT_EQ(calls.screenshot, 1);
    EXPECT_EQ(calls.frame, 12);
    EXPECT_EQ(calls.displayWidth, 320) << "the camera saw the screenshot's aspect all along";
    EXPECT_TRUE(log.Has("Screenshot of frame 12 written to shot.png"));
}

TEST(DisplayOptions, AScreenshotThatCannotBeTakenFailsTheRun) {
    struct Case {
        bool haveBackend;
        std::string error;
    };
    for (const Case& c : {Case{true, "Cannot write the screenshot 'shot.png': no off-screen GL"},
                          Case{false, "Cannot write the screenshot 'shot.png': this build cannot draw"}}) {
        Calls calls;
        Backends b = StandIns(calls, false, false);
        if (!c.haveBackend) b.screenshot = nullptr;
        Engine::LogCapture log;
        EXPECT_EQ(Main({"--headless", "--frames", "1", "--screenshot", "shot.png"}, b), 1);
        EXPECT_EQ(log.Texts(Engine::LogLevel::Error), std::vector<std::string>{c.error});
    }
}

}  // namespace
