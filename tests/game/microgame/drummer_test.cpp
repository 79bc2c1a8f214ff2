#include "game/microgame/drummer/drummer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
namespace D = Game::MicroGame::Drummer;

namespace {

// A face with both eyelids closed at their eyes' line, a mouth and a drum
// below it. The upper lid opens upwards by 0.5, the lower one down by 0.25.
std::string GameJson(int bpm, int strokes, const std::string& more = "") {
    return R"({"name": "Drummer", "components": [{"type": "Game.MicroGame.Drummer.Drummer",
        "bpm": )" +
           std::to_string(bpm) + R"(, "strokes": )" + std::to_string(strokes) + R"(,
        "eyelidTopMax": 0.5, "eyelidBottomMax": -0.25, "mouthSmile": "mouth-smile",
        "drum": "drum", "voiceFinished": "yawn-over")" +
           more + R"(}],
      "children": [
        {"name": "Face", "position": [0, 1], "children": [
          {"name": "LidTop", "position": [0.3, 0], "components": [
            {"type": "Game.MicroGame.Drummer.Eyelid", "location": "Top"}, {"type": "SpriteRenderer"}]},
          {"name": "LidBottom", "position": [0.3, 0], "components": [
            {"type": "Game.MicroGame.Drummer.Eyelid", "location": "Bottom"}, {"type": "SpriteRenderer"}]},
          {"name": "Mouth", "position": [0, -0.6], "components": [
            {"type": "Game.MicroGame.Drummer.Mouth"}, {"type": "SpriteRenderer", "sprite": "mouth-sleepy"}]}]},
        {"name": "Drum", "position": [0, -2.5], "components": [{"type": "Game.MicroGame.Drummer.Button"},
          {"type": "PolygonCollider2D", "points": [[-0.8, -0.6], [0.8, -0.6], [0.8, 0.6], [-0.8, 0.6]]}]}]})";
}

class DrummerTest : public MicroGameFixture {
  protected:
    void Begin(int bpm = 30, int strokes = 10, const std::string& more = "") {
        Clip("drum");
        Clip("yawn-over");
        Asset("Sprite", "mouth-sleepy", R"("texture": "mouth-sleepy")");
        Asset("Sprite", "mouth-smile", R"("texture": "mouth-smile")");
        // The clips and sprites are registered before the scene that names them is built. The Auto
        // target puts the game in play without a press.
        StartGame(GameJson(bpm, strokes, more), R"("trigger": "Auto")");
        // A failed ASSERT returns from Begin alone; the test that called it runs on.
        ASSERT_NE(Game(), nullptr);
        // Sounds() hands over the lines logged so far and empties the log, so tests start counting
        // from silence.
        Sounds();
    }
    D::Drummer* Game() { return GameOf<D::Drummer>(); }
    D::Button* Drum() { return GameOf<D::Button>(); }
    float TopY() { return Game()->eyelidTop->transform.localPosition.y; }
    float BottomY() { return Game()->eyelidBottom->transform.localPosition.y; }
    // Tests compare this by address with AssetNamed, which tells exactly which asset is shown.
    const Engine::Sprite* MouthSprite() {
        return Game()->mouth->GetComponent<Engine::SpriteRenderer>()->sprite;
    }

    // A press and a release on the drum: two frames.
    void Tap() {
        // The drum's place goes from world to screen coordinates, the form the mouse input takes.
        // The button is held over one frame, so press and release fall in different frames.
        Engine::Vector3 at = Drum()->object().WorldPosition();
        world->input.FeedMouseMove(Engine::WorldToScreen(*world, {at.x, at.y}));
        world->input.FeedMouseButton(true);
        Frames(1);
        world->input.FeedMouseButton(false);
        Frames(1);
    }
    // Runs to the end of the window that is running (one tap in it, so the end
    // shows as the count going back to 0), from which Window() counts.
    void Sync() {
        // The tap makes counter 1, so its return to 0 marks the frame in which a window ended. One
        // tap is a bad window, but progress is still 0 at this point and stays there. The loop
        // gives up after 600 frames, which is five windows at 30 bpm.
        Tap();
        for (int i = 0; i < 600 && Game()->counter != 0; ++i) Frames(1);
        ASSERT_EQ(Game()->counter, 0);
        windowEnd = world->time.time;
    }
    // One whole window: `taps` taps a third of a second into it, then its end.
    void Window(int taps) {
        // At 30 bpm a window has 120 frames. These 20 and two for each tap leave room even for
        // nine taps, 38 frames in all.
        Frames(20);
        for (int i = 0; i < taps; ++i) Tap();
        // Counted from the previous window's end, not from now: frames a test runs between windows
        // come out of the next one, and the number of taps doesn't shift the timing.
        double due = windowEnd + Game()->WindowSeconds();
        while (world->time.time < due) Frames(1);
        windowEnd = world->time.time;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& text) {
        int n = 0;
        // Each find adds 0 or 1, so this counts the lines that hold the text, not its occurrences.
        for (auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }

    // Back to no world, for the next case of a table.
    void Reset() {
        // GoogleTest runs SetUp once per test, not once per table row, so a loop that calls Begin
        // again has to clear the earlier world, files and scene list itself.
        world.reset();
        content.reset();
        files = Engine::MemorySource();
        scenes = {"Game"};
        screenplay = nullptr;
    }

    // World time at which the last window ended, set by Sync and moved on by Window. It fits one
    // run of the timer: after a return to the scene, Sync has to set it again.
    double windowEnd = 0;
};

TEST_F(DrummerTest, StartsInPlayWithTheEyesClosedAndTheDrumLive) {
    Begin();
    EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Gameplay);
    EXPECT_EQ(Host()->CurrentStep, 1) << "the Auto target started it";
    EXPECT_TRUE(Drum()->Collider());
    EXPECT_FLOAT_EQ(TopY(), 0);
    EXPECT_FLOAT_EQ(BottomY(), 0);
    EXPECT_EQ(Game()->progress, 0);
    EXPECT_EQ(MouthSprite(), AssetNamed<Engine::Sprite>("mouth-sleepy"));
    // The timer is already running, so part of the first window is over before a test can tap.
    // Tests that count windows therefore call Sync first.
    EXPECT_TRUE(Game()->IsInvoking("Timer")) << "the first window runs from creation";
    EXPECT_EQ(Game()->GetStateCustom(), R"({"mode":2,"step":0})");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DrummerTest, FindsTheLastEyelidOfEachKindInSceneOrder) {
    Begin(30, 10, "");
    // The extra lid becomes the face's last child, so a second InitParts meets it after LidTop and
    // it takes that place. The bottom lid has no rival and stays the same.
    Engine::Object& face = *Game()->eyelidTop->parent();
    Engine::Object& extra = face.CreateChild("LidTop2");
    extra.AddComponent<D::Eyelid>().location = D::Eyelid::Location::Top;
    Game()->InitParts();
    EXPECT_EQ(Game()->eyelidTop.Get(), &extra);
    EXPECT_EQ(Game()->eyelidBottom->name, "LidBottom");
}

TEST_F(DrummerTest, TwoToFiveTapsAreAGoodWindowAnyOtherCountABadOne) {
    Begin(30, 10);
    Sync();
    const struct {
        int taps;
        float progress;  // from 1
    } cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {5, 2}, {6, 0}, {9, 0}};
    for (auto& c : cases) {
        Game()->progress = 1;
        Sounds();
        Window(c.taps);
        EXPECT_EQ(Game()->progress, c.progress) << c.taps << " taps";
        EXPECT_EQ(Game()->counter, 0) << "a new window counts from 0";
        EXPECT_EQ(Count(Sounds(), "Play Speaker/MicroGame drum loop=False volume=1 pitch=1"),
                  c.taps)
            << "each tap plays the drum from its start";
    }
    EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Gameplay);
}

TEST_F(DrummerTest, ThreeTapsEveryTwoSecondsFinishAfterTwentySeconds) {
    Begin(30, 10);
    Sync();
    double start = windowEnd;
    for (int w = 1; w <= 9; ++w) {
        Window(3);
        EXPECT_EQ(Game()->progress, w);
    }
    // Nine good windows are one short of the ten strokes; the extra frame would let a report that
    // came too early show up.
    Frames(1);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Gameplay);
    Window(3);
    EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Finished);
    // Ten windows of 60 / 30 = 2 s make 20 s. The tolerance is one frame, since the end of a
    // window is seen only at a frame.
    EXPECT_NEAR(windowEnd - start, 20, 1.0 / 60);
    // The mode changes at the window's end; one more frame gives the report time to arrive.
    Frames(1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
}

TEST_F(DrummerTest, ASingleTapWindowCostsTwoWindows) {
    Begin(30, 10);
    Sync();
    double start = windowEnd;
    for (int w = 0; w < 3; ++w) Window(3);
    Window(1);
    EXPECT_EQ(Game()->progress, 2) << "one step back";
    int windows = 4;
    // Three good windows and a bad one leave progress at 2, so eight more are needed: 4 + 8 = 12
    // windows, or 24 s. The limit of 20 ends the loop if the game never finishes.
    while (Game()->stateCustom.mode == D::Mode::Gameplay && windows < 20) {
        Window(3);
        ++windows;
    }
    EXPECT_EQ(windows, 12) << "ten good windows, one bad and one to regain it";
    EXPECT_NEAR(windowEnd - start, 24, 1.0 / 60);
    Frames(1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
}

TEST_F(DrummerTest, TheCountNeverGoesBelowZeroAndTheNextGoodWindowMakesItOne) {
    Begin(30, 10);
    Sync();
    for (int w = 0; w < 3; ++w) {
        // 0, 7 and 0 taps are bad windows of both kinds, too few and too many. If they built up a
        // debt, the good window after them couldn't bring progress to 1.
        Window(w == 1 ? 7 : 0);
        EXPECT_EQ(Game()->progress, 0);
        EXPECT_FLOAT_EQ(TopY(), 0) << "the eyes stay closed";
    }
    Window(4);
    EXPECT_EQ(Game()->progress, 1);
}

TEST_F(DrummerTest, TheWindowIsTheWholeQuotientOfSixtyByTheTempo) {
    Begin();
    // Integer division drops the rest: 60 / 45 is 1 and 60 / 61 is 0. Zero and negative tempos
    // give 0 as well, so no negative length comes out. WindowSeconds works from the current bpm,
    // so one live game serves all rows.
    const struct {
        int bpm, seconds;
    } cases[] = {{1, 60}, {20, 3}, {30, 2}, {45, 1}, {60, 1}, {61, 0}, {120, 0}, {0, 0}, {-30, 0}};
    for (auto& c : cases) {
        Game()->bpm = c.bpm;
        EXPECT_EQ(Game()->WindowSeconds(), c.seconds) << c.bpm;
    }
}

TEST_F(DrummerTest, AboveSixtyBpmTheEyesNeverOpen) {
    // 60 / 61 is already 0, so a window lasts one frame. Presses come every other frame, so a
    // window holds one at most, short of the two that a good one needs.
    for (int bpm : {61, 120}) {
        // Capturing starts before Begin because the warning is logged while the game is created.
        LogCapture log;
        Begin(bpm, 2);
        EXPECT_TRUE(log.Has("Drummer 'Room/Game/Module/Drummer': bpm " + std::to_string(bpm) +
                            " makes every window a single frame; the eyes can never open"))
            << bpm;
        // As fast as a pointer can tap: a press every other frame, for five seconds.
        for (int i = 0; i < 150; ++i) Tap();
        EXPECT_EQ(Game()->progress, 0) << bpm;
        EXPECT_FLOAT_EQ(TopY(), 0) << bpm;
        EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Gameplay) << bpm;
        EXPECT_TRUE(Reports().empty()) << bpm;
        Reset();
    }
}

TEST_F(DrummerTest, NoTempoAndNoStrokesWarnButDoNotBreak) {
    LogCapture log;
    Begin(0, 0);
    EXPECT_TRUE(
        log.Has("Drummer 'Room/Game/Module/Drummer': bpm 0 makes every window a single frame; "
                "the eyes can never open"));
    EXPECT_TRUE(
        log.Has("Drummer 'Room/Game/Module/Drummer': strokes 0 is less than 1; it plays as 1"));
    for (int i = 0; i < 30; ++i) Tap();
    EXPECT_FLOAT_EQ(TopY(), 0);
    EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Gameplay);
}

// Fewer than one stroke would finish on a bad window (0) or at the first
// window of all (below 0): it plays as one good window.
TEST_F(DrummerTest, StrokesBelowOnePlayAsOne) {
    for (int strokes : {0, -2}) {
        LogCapture log;
        Begin(30, strokes);
        Sync();
        Window(0);
        Window(1);
        EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Gameplay) << strokes;
        EXPECT_TRUE(Reports().empty()) << strokes;
        Window(3);
        EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Finished) << strokes;
        Reset();
    }
}

TEST_F(DrummerTest, EyelidsMoveToTheirShareOfTheTravelOverTheOpeningDuration) {
    Begin(30, 4, R"(, "openingDuration": 0.5)");
    Sync();
    Window(3);   // f = 1/4
    Frames(15);  // half of the move
    EXPECT_GT(TopY(), 0);
    EXPECT_LT(TopY(), 0.125f);
    EXPECT_LT(BottomY(), 0);
    EXPECT_GT(BottomY(), -0.0625f);
    Frames(20);
    EXPECT_FLOAT_EQ(TopY(), 0.125f);
    EXPECT_FLOAT_EQ(BottomY(), -0.0625f);
    EXPECT_FLOAT_EQ(Game()->eyelidTop->transform.localPosition.x, 0.3f) << "x stays";
    Window(2);
    Frames(40);
    EXPECT_FLOAT_EQ(TopY(), 0.25f);
    Window(1);  // back a step
    Frames(40);
    EXPECT_FLOAT_EQ(TopY(), 0.125f);
    EXPECT_FLOAT_EQ(BottomY(), -0.0625f);
}

TEST_F(DrummerTest, FullyAwakeItSmilesSpeaksReportsOnceAndStopsItsWindows) {
    Begin(30, 2);
    Sync();
    Window(3);
    // Emptied before the last window, so the voice line counted below comes from finishing.
    Sounds();
    Window(5);
    EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Finished);
    EXPECT_EQ(MouthSprite(), AssetNamed<Engine::Sprite>("mouth-smile"));
    EXPECT_EQ(Count(Sounds(), "Play Speaker/Voice yawn-over"), 1);
    EXPECT_FALSE(Drum()->Collider());
    EXPECT_FALSE(Game()->IsInvoking("Timer")) << "no further windows";
    Frames(30);
    EXPECT_FLOAT_EQ(TopY(), 0.5f);
    EXPECT_FLOAT_EQ(BottomY(), -0.25f);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
    EXPECT_EQ(Game()->GetStateCustom(), R"({"mode":3,"step":0})");
    // The click is still sent, but with the collider off it has nothing to hit.
    Tap();
    EXPECT_EQ(Game()->counter, 0) << "the drum cannot be hit";
    // Ten seconds, five windows' worth, in which a timer left running could report again.
    Frames(600);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Count(Sounds(), "Play Speaker/Voice"), 0);
}

TEST_F(DrummerTest, LeavingMidGameComesBackWithTheEyesClosedAndTheDrumLive) {
    Begin(30, 3);
    Sync();
    Window(3);
    Window(3);
    Leave();
    // Two of the three strokes are done, yet the string holds just mode and step.
    EXPECT_EQ(SavedCustom(), R"({"mode":2,"step":0})");
    Return();
    EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Gameplay);
    EXPECT_EQ(Game()->progress, 0) << "the opening is not saved";
    EXPECT_FLOAT_EQ(TopY(), 0);
    EXPECT_TRUE(Drum()->Collider());
    // The restored game runs a new timer, so windowEnd is out of date until Sync sets it.
    Sync();
    for (int w = 0; w < 3; ++w) Window(3);
    Frames(1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
}

TEST_F(DrummerTest, ARestoredFinishedDrummerStaysAsleepAndSilentWithItsDrumOff) {
    Begin(30, 2);
    Sync();
    Window(3);
    Window(3);
    Frames(1);
    ASSERT_EQ(Reports(), std::vector<std::string>{"Finish"});
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":3,"step":0})");
    Sounds();
    Return();
    // Restoring takes up the mode and switches the drum off, but plays none of the ending again:
    // no open eyes, smile, voice or report.
    EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Finished);
    EXPECT_FALSE(Drum()->Collider());
    EXPECT_TRUE(Game()->IsInvoking("Timer")) << "the windows started at creation run on";
    EXPECT_EQ(MouthSprite(), AssetNamed<Engine::Sprite>("mouth-sleepy"));
    for (int i = 0; i < 300; ++i) Tap();  // ten seconds of taps that cannot land
    // The timer still ends windows, five in these 600 frames, but each has a count of 0 and can't
    // raise progress, so the ending isn't reached a second time.
    EXPECT_EQ(Game()->counter, 0);
    EXPECT_EQ(Game()->progress, 0);
    EXPECT_FLOAT_EQ(TopY(), 0);
    EXPECT_FLOAT_EQ(BottomY(), 0);
    EXPECT_EQ(Count(Sounds(), "Speaker/Voice"), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DrummerTest, BadSavedStringsAreReportedAndTheGameStartsAfresh) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"boom", "not JSON"},
        {"[2]", "not a JSON object"},
        {"\"mode\"", "not a JSON object"},
        {R"({"mode":"2"})", "'mode' is not a whole number"},
        {R"({"mode":2.5})", "'mode' is not a whole number"},
        {R"({"mode":4})", "'mode' is 4, not a mode of this game"},
        {R"({"mode":-1})", "'mode' is -1, not a mode of this game"},
        {R"({"mode":99999999999})", "'mode' is out of range"},
        {R"({"mode":1,"step":0})",
         "'mode' is 1, but the game is saved only in play (2) or finished (3)"},
        {R"({"step":0})", "'mode' is 0, but the game is saved only in play (2) or finished (3)"},
        {R"({"mode":3,"step":true})", "'step' is not a whole number"},
        {R"({"mode":3,"step":[0]})", "'step' is not a whole number"},
    };
    Begin();
    for (auto& c : cases) {
        Leave();
        Saved("Room")->stateTarget.Find("Game")->stateCustom = std::string(c.text);
        LogCapture log;
        Return();
        EXPECT_TRUE(log.Has(std::string("MicroGame 'Game' cannot restore its saved state (") +
                            c.problem + "); it starts afresh"))
            << c.text;
        EXPECT_EQ(Game()->stateCustom.mode, D::Mode::Gameplay) << c.text;
        EXPECT_TRUE(Drum()->Collider()) << c.text;
    }
    // Other orders and extra members restore the same game; an empty string leaves it as created.
    const struct {
        const char* text;
        D::Mode mode;
    } good[] = {{R"({"step":0,"tempo":9,"mode":3})", D::Mode::Finished}, {"", D::Mode::Gameplay}};
    for (auto& g : good) {
        Leave();
        Saved("Room")->stateTarget.Find("Game")->stateCustom = std::string(g.text);
        LogCapture log;
        Return();
        EXPECT_FALSE(log.Has("cannot restore")) << g.text;
        EXPECT_EQ(Game()->stateCustom.mode, g.mode) << g.text;
        EXPECT_EQ(Drum()->Collider(), g.mode == D::Mode::Gameplay) << g.text;
    }
}

}  // namespace
