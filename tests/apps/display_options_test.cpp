// The game program's window and screenshot options, with stand-in backends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/base/log.h"
#include "engine/core/world.h"
#include "game/core/screen.h"
#include "game/services/safe_frame.h"

using namespace Adventure;

namespace {

TEST(DisplayOptions, SizeTouchLetterboxAndScreenshotParse) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--screenshot", "out.png", "--size", "640x360", "--touch",
                              "--letterbox", "--draw-every-frame"},
                             o, error))
        << error;
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_TRUE(o.touch);
    EXPECT_TRUE(o.letterbox);
    EXPECT_TRUE(o.drawEveryFrame);
    Options defaults;
    EXPECT_FALSE(defaults.drawEveryFrame) << "a still screen rests unless asked";
    EXPECT_EQ(defaults.width, 1280);
    EXPECT_EQ(defaults.height, 720);

    for (std::string bad :
         {"640", "x360", "640x", "0x10", "15x15", "9000x100", "640x360x2", "axb", "-640x360"}) {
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
        if (!windowOpens)
            error = "no display to open a window on";
        else
            world.Frame(1.0f / 60);
        return windowOpens;
    };
    b.screenshot = [&calls, screenshotWorks](Engine::World& world, const Options&,
                                             std::string& error) {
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
    EXPECT_TRUE(log.Has("No window (no display to open a window on); running headless."));
    EXPECT_TRUE(log.Has("Scene '0 Startup' loaded")) << "the run went on headless";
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
    EXPECT_EQ(
        Main({"--headless", "--frames", "12", "--size", "320x180", "--screenshot", "shot.png"},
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
    for (const Case& c :
         {Case{true, "Cannot write the screenshot 'shot.png': no off-screen GL"},
          Case{false, "Cannot write the screenshot 'shot.png': this build cannot draw"}}) {
        Calls calls;
        Backends b = StandIns(calls, false, false);
        if (!c.haveBackend) b.screenshot = nullptr;
        Engine::LogCapture log;
        EXPECT_EQ(Main({"--headless", "--frames", "1", "--screenshot", "shot.png"}, b), 1);
        EXPECT_EQ(log.Texts(Engine::LogLevel::Error), std::vector<std::string>{c.error});
    }
}

TEST(DisplayOptions, TheScreenshotShowsTheSafeFramesStripsForItsAspect) {
    struct Case {
        std::string size;
        float ratio;
        Engine::Vector2 strips;  // length, thickness
        Engine::Vector3 strip0;
        float rotation0;
    };
    // The game scene's camera shows 9 units of height.
    const Case cases[] = {
        {"800x600", 0.75f, {12, 1.125f}, {0, 3.375f, 0}, 0},
        {"1000x500", 1, {9, 1}, {8, 0, 0}, -90},
        {"1280x720", 1, {9, 0}, {8, 0, 0}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Calls calls;
        Backends b = StandIns(calls, false, true);
        float ratio = 0, screenScale = 0, rotation0 = 0;
        Engine::Vector2 strips;
        Engine::Vector3 strip0;
        bool shown = false;
        b.screenshot = [&](Engine::World& world, const Options&, std::string&) {
            Game::SafeFrame* frame = Game::SafeFrame::SI;
            if (!frame || frame->strip.size() < 2) return false;
            ratio = frame->ScaleRatio;
            strips = frame->StripDimensions;
            const Engine::Object& s0 = frame->strip[0].Get()->object();
            strip0 = s0.transform.localPosition;
            rotation0 = s0.transform.localRotation;
            shown = frame->strip[0].Get()->enabled && frame->strip[1].Get()->enabled;
            if (Game::Screen* screen = world.FindFirst<Game::Screen>())
                screenScale = screen->object().transform.localScale.x;
            return true;
        };
        ASSERT_EQ(Main({"--headless", "--scene", "2 Game", "--frames", "3", "--size", c.size,
                        "--screenshot", "shot.png"},
                       b),
                  0);
        EXPECT_NEAR(ratio, c.ratio, 1e-4);
        EXPECT_NEAR(screenScale, c.ratio, 1e-4) << "the screen fits itself to the frame";
        EXPECT_NEAR(strips.x, c.strips.x, 1e-4);
        EXPECT_NEAR(strips.y, c.strips.y, 1e-4);
        EXPECT_NEAR(strip0.x, c.strip0.x, 1e-4);
        EXPECT_NEAR(strip0.y, c.strip0.y, 1e-4);
        EXPECT_EQ(rotation0, c.rotation0);
        EXPECT_TRUE(shown);
    }
}

TEST(DisplayOptions, ScriptPointsAreDesignFramePointsAtAnyAspect) {
    // The garden's lamp stands at (-4.5, 1) of the design frame; at 4:3 the
    // screen is scaled to 0.75 and the lamp with it.
    std::string path =
        (std::filesystem::temp_directory_path() / "adventure_design_points.script").string();
    {
        std::ofstream script(path);
        script << "frames 2\nexpect Scene 'L1 Garden' loaded\nclick -4.5 1\nframes 1\n"
                  "target GardenLamp\nexpect Target 'GardenLamp': available 'Yes', interactive "
                  "'Yes', step '1'\n";
    }
    for (std::string size : {"800x600", "1000x500"}) {
        SCOPED_TRACE(size);
        Calls calls;
        Engine::LogCapture log;
        EXPECT_EQ(Main({"--scene", "2 Game", "--script", path, "--size", size, "--screenshot",
                        "shot.png"},
                       StandIns(calls, false, true)),
                  0);
        EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
    }
    std::filesystem::remove(path);
}

}  // namespace
