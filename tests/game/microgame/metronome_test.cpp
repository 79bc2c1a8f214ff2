#include "game/microgame/metronome/metronome.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/physics2d/physics2d.h"
#include "engine/tween/tween.h"
#include "game/core/screenplay.h"
#include "game/services/speaker.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
namespace M = Game::MicroGame::Metronome;

namespace {

// Travel -2..2 in steps of 0.5 gives the tempo values 0, 0.125, ..., 1; a swing
// of 0.25..1.25 s lasts the beat (0.5 s) only at 0.75, the slider at x = 1.
std::string GameJson(bool drumLoop = false, bool drums = true) {
    std::string clips = R"("click": "click", "voiceFinish": "finish")";
    if (drums) clips += R"(, "kick": "kick", "snare": "snare", "tom": "tom")";
    if (drumLoop) clips += R"(, "drumLoop": "loop")";
    return R"({"name": "Metronome", "components": [{"type": "Game.MicroGame.Metronome.Metronome",
        "rangeButton": {"min": -2, "max": 2}, "rangeWeight": {"min": -1, "max": 1},
        "rangeDuration": {"min": 0.25, "max": 1.25}, )" +
           clips + R"(}],
      "children": [
        {"name": "Pendulum", "position": [0, 1], "components": [{"type": "Game.MicroGame.Metronome.Pendulum"}],
         "children": [{"name": "Weight"}]},
        {"name": "Slider", "position": [0, -3], "components": [{"type": "Game.MicroGame.Metronome.Button"},
          {"type": "PolygonCollider2D", "points": [[-0.4, -0.4], [0.4, -0.4], [0.4, 0.4], [-0.4, 0.4]]}]}]})";
}

class MetronomeTest : public MicroGameFixture {
  protected:
    void Begin(bool drumLoop = false, bool drums = true) {
        for (const char* name : {"click", "kick", "snare", "tom", "finish"}) Clip(name);
        // The loop file is added in either mode; whether the game follows it depends on the JSON
        // naming it.
        files.Add("media/loop.wav", SilentWav(16000));  // a bar: 2 s at 8000 Hz
        StartGame(GameJson(drumLoop, drums), R"("trigger": "Auto")");
        ASSERT_NE(Game(), nullptr);
        ASSERT_NE(Slider(), nullptr);
    }
    // The three accessors look their component up on each call, so a test can go on using them
    // after Leave() and Return() without holding a pointer across the change.
    M::Metronome* Game() { return GameOf<M::Metronome>(); }
    M::Button* Slider() { return GameOf<M::Button>(); }
    M::Pendulum* Pendulum() { return GameOf<M::Pendulum>(); }
    // The lock shows as a missing collider: with none, a press finds nothing to start a drag on.
    bool SliderFree() { return Slider()->Collider(); }
    float SliderX() { return Slider()->object().WorldPosition().x; }
    // Relies on the weight being the pendulum's first child in the JSON. The position is local, so
    // the pendulum's own height of 1 does not enter into it.
    float WeightY() { return Pendulum()->object().children().front()->transform.localPosition.y; }

    void Pointer(float x, float y) {
        world->input.FeedMouseMove(Engine::WorldToScreen(*world, {x, y}));
    }
    // Presses the slider where it is.
    void Grab() {
        Engine::Vector3 at = Slider()->object().WorldPosition();
        Pointer(at.x, at.y);
        world->input.FeedMouseButton(true);
        Frames(1);
    }
    void MoveTo(float x, int frames = 6) {
        float y = Slider()->object().WorldPosition().y;
        float from = Slider()->coordinates.x;
        for (int i = 1; i <= frames; ++i) {
            Pointer(from + (x - from) * i / frames, y);
            Frames(1);
        }
    }
    void Release() {
        world->input.FeedMouseButton(false);
        Frames(1);
    }
    void DragTo(float x) {
        Grab();
        MoveTo(x);
        Release();
    }
    // Runs frames until the condition holds; false after `seconds`.
    template <typename F>
    bool RunUntil(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // The one-shots and plays of one clip on the game's channels since the last Sounds().
    static int Count(const std::vector<std::string>& lines, const std::string& text) {
        int n = 0;
        for (auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
    // Times of the clicks heard since the audio events were last cleared.
    std::vector<double> ClickTimes() {
        std::vector<double> out;
        for (auto& e : Engine::Audio::Of(*world).events())
            if (e.kind == Engine::AudioEvent::Kind::OneShot && e.clip == "click")
                out.push_back(e.time);
        return out;
    }
};

// The slider starts at -1.2, which is no multiple of 0.5, and the starting tempo does not come
// from it: 0.75 s belongs to the value 0.5, the slider's x = 0.
TEST_F(MetronomeTest, StartsInPlayWithTheSliderAtAFifthAndTheTempoInTheMiddle) {
    Begin();
    EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Gameplay);
    EXPECT_EQ(Host()->CurrentStep, 1) << "the Auto target started it";
    EXPECT_TRUE(SliderFree());
    EXPECT_FLOAT_EQ(SliderX(), -1.2f);
    EXPECT_FLOAT_EQ(Game()->duration, 0.75f);
    EXPECT_FLOAT_EQ(WeightY(), 0);
    EXPECT_FALSE(Game()->FollowsDrumLoop());
    EXPECT_EQ(Game()->GetStateCustom(), R"({"mode":2,"step":0})");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MetronomeTest, TheBarDrumsKickSnareKickTomSnareEveryTwoSeconds) {
    Begin();
    Sounds();
    Frames(240);  // two bars
    std::vector<std::string> drums;
    for (auto& l : Sounds())
        for (const char* d : {" kick ", " snare ", " tom "})
            if (l.find(d) != std::string::npos) drums.push_back(d);
    // The first kick sounded at creation; the rest of the first bar and the second follow.
    EXPECT_EQ(drums, (std::vector<std::string>{" snare ", " kick ", " tom ", " snare ", " kick ",
                                               " snare ", " kick ", " tom ", " snare ", " kick "}));
}

TEST_F(MetronomeTest, SliderSnapsToItsStepsAndStaysInItsTravel) {
    Begin();
    const struct {
        float pointer, placed;
    } drags[] = {{3.7f, 2}, {-9, -2}, {0.3f, 0.5f}, {0.2f, 0}, {-1.6f, -1.5f}, {1.1f, 1}};
    // The drags run on from one another, each starting where the last one left the slider. 3.7 and
    // -9 are held at the ends of the travel; 0.3 is 0.6 of a step and rounds up to 0.5, while 0.2
    // is 0.4 of a step and falls back to 0.
    for (auto& d : drags) {
        DragTo(d.pointer);
        EXPECT_FLOAT_EQ(SliderX(), d.placed) << "dragged to " << d.pointer;
        EXPECT_FLOAT_EQ(Slider()->positionX, d.placed) << "released at " << d.pointer;
    }
    // An exact half between two steps goes to the even multiple.
    const struct {
        float x, snapped;
    } halves[] = {{0.25f, 0}, {0.75f, 1}, {1.25f, 1}, {-0.25f, 0}, {-1.75f, -2}, {1.75f, 2}};
    // Calls Snap() directly, without a pointer whose conversion to the screen could shift an exact
    // half. 0.75 is 1.5 steps and goes to 2 steps, x = 1; 1.25 is 2.5 steps and goes to the same
    // 2.
    for (auto& h : halves) EXPECT_FLOAT_EQ(Slider()->Snap(h.x), h.snapped) << h.x;
}

TEST_F(MetronomeTest, TheTempoChangesOnReleaseOnlyAndMovesTheWeight) {
    Begin();
    Grab();
    MoveTo(1);
    EXPECT_FLOAT_EQ(SliderX(), 1) << "the slider follows the drag";
    EXPECT_FLOAT_EQ(Game()->duration, 0.75f) << "but the tempo waits for the release";
    Release();
    EXPECT_FLOAT_EQ(Slider()->positionNow, 0.75f);
    EXPECT_FLOAT_EQ(Game()->duration, 0.5f);
    EXPECT_FLOAT_EQ(WeightY(), -0.5f) << "1 - 0.75 of the rod";
    DragTo(2);
    EXPECT_FLOAT_EQ(Game()->duration, 0.25f);
    EXPECT_FLOAT_EQ(WeightY(), -1);
}

TEST_F(MetronomeTest, TheFirstReleaseAtTheFarLeftChangesNothing) {
    Begin();
    DragTo(-5);
    EXPECT_FLOAT_EQ(SliderX(), -2);
    EXPECT_FLOAT_EQ(Slider()->positionNow, 0);
    EXPECT_FLOAT_EQ(Game()->duration, 0.75f) << "the value 0 equals the last release's 0";
    EXPECT_FLOAT_EQ(WeightY(), 0);
    DragTo(-2);
    EXPECT_FLOAT_EQ(Game()->duration, 0.75f);
    DragTo(-1.5f);
    EXPECT_FLOAT_EQ(Game()->duration, 1.125f) << "the next position does";
}

TEST_F(MetronomeTest, TheRightTempoCountsTheMainBeatsLocksTheSliderAndFinishesOnce) {
    Begin();
    DragTo(1);
    ASSERT_FLOAT_EQ(Game()->duration, 0.5f);
    EXPECT_EQ(Game()->step, 0);
    ASSERT_TRUE(RunUntil([&] { return Game()->step == 1; }, 1.1f)) << "the next kick counts";
    EXPECT_TRUE(SliderFree());
    ASSERT_TRUE(RunUntil([&] { return Game()->step == 2; }, 1.1f));
    EXPECT_FALSE(SliderFree()) << "locked after `steps` beats";
    Sounds();
    ASSERT_TRUE(RunUntil([&] { return Game()->finish; }, 2.2f));
    EXPECT_EQ(Game()->step, 4);
    EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Gameplay) << "the bar plays out first";
    EXPECT_TRUE(Reports().empty());
    ASSERT_TRUE(RunUntil([&] { return Game()->stateCustom.mode == M::Mode::Finished; }, 2.1f));
    Frames(1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
    EXPECT_EQ(Count(Sounds(), "Play Speaker/Voice finish"), 1);
    EXPECT_EQ(Game()->GetStateCustom(), R"({"mode":3,"step":0})");
    Frames(15);
    EXPECT_FLOAT_EQ(Pendulum()->object().transform.localRotation, 0)
        << "upright after half a swing";
    Frames(600);
    EXPECT_TRUE(Reports().empty()) << "Finish is reported once";
    auto later = Sounds();
    EXPECT_EQ(Count(later, "Play Speaker/Voice finish"), 0) << "spoken once (its end may follow)";
    EXPECT_EQ(Count(later, "kick"), 0) << "the loop stopped";
    EXPECT_EQ(Count(later, "click"), 0) << "the pendulum stopped";
}

TEST_F(MetronomeTest, WithoutTheDrumClipsTheBeatStillRunsAndWins) {
    Begin(false, false);
    DragTo(1);
    // The win takes about 6 s from the start: kicks at 1, 2, 3 and 4 s, then the bar that the
    // fourth one opens.
    ASSERT_TRUE(RunUntil([&] { return !Reports().empty(); }, 8));
    EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Finished);
}

TEST_F(MetronomeTest, CountingOnlyWhileTheSwingLastsTheBeat) {
    Begin();
    DragTo(1);
    ASSERT_TRUE(RunUntil([&] { return Game()->step == 1; }, 1.1f));
    DragTo(0);  // the starting tempo again, but not the last release: it counts as a change
    EXPECT_FLOAT_EQ(Game()->duration, 0.75f);
    EXPECT_EQ(Game()->step, 0) << "the count starts again";
    // Ten seconds, or five bars: ample time to win if these beats were counted.
    Frames(600);
    EXPECT_EQ(Game()->step, 0);
    EXPECT_TRUE(Reports().empty()) << "the loop runs on without an end";
    EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Gameplay);
}

TEST_F(MetronomeTest, AWrongTempoRestartsThePendulumOnceAtTheNextMainBeat) {
    Begin();
    DragTo(2);  // 0.25 s swings
    // Clicks made at the old tempo would spoil the even spacing, so they are dropped first.
    Engine::Audio::Of(*world).ClearEvents();
    Frames(360);
    std::vector<double> clicks = ClickTimes();
    // Six seconds hold 24 swings of 0.25 s; asking for 20 leaves up to 1 s for the wait until the
    // next main beat.
    ASSERT_GE(clicks.size(), 20u);
    // One restart, then one click at every end of a swing: evenly spaced.
    for (size_t i = 1; i < clicks.size(); ++i)
        EXPECT_NEAR(clicks[i] - clicks[i - 1], 0.25, 1.5 / 60) << "click " << i;
    EXPECT_FALSE(Game()->retrig);
}

TEST_F(MetronomeTest, ReleasingWhereItWasLastReleasedKeepsTheCount) {
    Begin();
    DragTo(1);
    ASSERT_TRUE(RunUntil([&] { return Game()->step == 1; }, 1.1f));
    // 1.1 is 2.2 steps and snaps to x = 1, so the release gives 0.75 again and is no change: the
    // count stays and no restart is asked for.
    DragTo(1.1f);  // snaps to the same place
    EXPECT_EQ(Game()->step, 1);
    EXPECT_FALSE(Game()->retrig);
    ASSERT_TRUE(RunUntil([&] { return !Reports().empty(); }, 6));
}

TEST_F(MetronomeTest, ADragInProgressWhenTheSliderLocksStillChangesTheTempo) {
    Begin();
    DragTo(1);
    ASSERT_TRUE(RunUntil([&] { return Game()->step == 1; }, 1.1f));
    // Holds the slider across the second counted beat. Losing the collider prevents a new press
    // but does not end a drag already under way, so the release below still sets the tempo.
    Grab();
    ASSERT_TRUE(RunUntil([&] { return !SliderFree(); }, 1.1f)) << "locked while held";
    EXPECT_EQ(Game()->step, 2);
    MoveTo(0);
    Release();
    EXPECT_FLOAT_EQ(Game()->duration, 0.75f);
    EXPECT_EQ(Game()->step, 0) << "the count is reset";
    DragTo(1);  // a new drag cannot begin on a locked slider
    EXPECT_FLOAT_EQ(SliderX(), 0);
    EXPECT_FLOAT_EQ(Game()->duration, 0.75f);
    Frames(600);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MetronomeTest, LeavingMidGameComesBackAtTheStartingTempo) {
    Begin();
    DragTo(1);
    ASSERT_TRUE(RunUntil([&] { return Game()->step == 1; }, 1.1f));
    Leave();
    // The one beat counted so far is not in the saved string, so the count has to start from 0 on
    // return.
    EXPECT_EQ(SavedCustom(), R"({"mode":2,"step":0})");
    Return();
    EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Gameplay);
    EXPECT_FLOAT_EQ(Game()->duration, 0.75f);
    EXPECT_FLOAT_EQ(SliderX(), -1.2f);
    EXPECT_TRUE(SliderFree());
    EXPECT_EQ(Game()->step, 0);
}

TEST_F(MetronomeTest, ARestoredFinishedGameLocksItsSliderWithoutSpeakingOrReportingAgain) {
    Begin();
    DragTo(1);
    ASSERT_TRUE(RunUntil([&] { return !Reports().empty(); }, 8));
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":3,"step":0})");
    // Discards the first closing line, so that any Speaker/Voice entry found later would come from
    // the restored game.
    Sounds();
    Return();
    EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Finished);
    EXPECT_FALSE(SliderFree());
    Frames(300);
    auto sounds = Sounds();
    EXPECT_EQ(Count(sounds, "Speaker/Voice"), 0) << "no closing line again";
    EXPECT_GT(Count(sounds, "kick"), 0) << "the loop plays on at the starting tempo";
    EXPECT_FLOAT_EQ(Game()->duration, 0.75f);
    EXPECT_TRUE(Reports().empty());
    DragTo(1);
    EXPECT_FLOAT_EQ(SliderX(), -1.2f) << "the slider cannot be dragged";
}

TEST_F(MetronomeTest, BadSavedStringsAreReportedAndTheGameStartsAfresh) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"tick", "not JSON"},
        {"[3]", "not a JSON object"},
        {R"({"mode":"3"})", "'mode' is not a whole number"},
        {R"({"mode":4})", "'mode' is 4, not a mode of this game"},
        {R"({"mode":-1})", "'mode' is -1, not a mode of this game"},
        {R"({"mode":1,"step":0})",
         "'mode' is 1, but the game is saved only in play (2) or finished (3)"},
        {R"({"mode":0})", "'mode' is 0, but the game is saved only in play (2) or finished (3)"},
        {R"({"mode":3,"step":0.5})", "'step' is not a whole number"},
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
        EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Gameplay) << c.text;
        EXPECT_TRUE(SliderFree()) << c.text;
    }
    // Other orders and extra members restore the same game.
    Leave();
    Saved("Room")->stateTarget.Find("Game")->stateCustom =
        std::string(R"({"step":0,"tempo":9,"mode":3})");
    Return();
    EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Finished);
    EXPECT_FALSE(SliderFree());
}

// ---- following the drum loop as it is heard

TEST_F(MetronomeTest, TheDrumLoopClipCarriesTheDrumsAndTheBeatFollowsItsPlayPosition) {
    Begin(true);
    ASSERT_TRUE(Game()->FollowsDrumLoop());
    Frames(240);
    auto sounds = Sounds();
    // One Play over two bars: the track repeats the clip itself and the game does not start it
    // again.
    EXPECT_EQ(Count(sounds, "Play Speaker/MicroGame loop loop=True volume=1 pitch=1"), 1);
    EXPECT_EQ(Count(sounds, "kick") + Count(sounds, "snare") + Count(sounds, "tom"), 0)
        << "no separate drums";
    EXPECT_GT(Count(sounds, "click"), 0);
    DragTo(1);
    ASSERT_TRUE(RunUntil([&] { return !Reports().empty(); }, 8));
    EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Finished);
    EXPECT_FALSE(Game()->FollowsDrumLoop());
    sounds = Sounds();
    EXPECT_EQ(Count(sounds, "Stop Speaker/MicroGame loop"), 1) << "the loop stopped";
    EXPECT_EQ(Count(sounds, "Play Speaker/Voice finish"), 1);
}

TEST_F(MetronomeTest, TheCountKeepsStepWithTheLoopThroughLongFrames) {
    Begin(true);
    // Raises the limit on a frame's time step so that frames of 0.3 and 0.45 s count in full.
    world->time.maximumDeltaTime = 1;  // long frames as they come
    DragTo(1);
    Game::Track* track = Game::Screenplay::TheSpeaker()->track(Game::Type::Mix::MicroGame);
    // Frames of 0.3 and 0.45 s pass the kicks at 0 and 1 s of the bar; every
    // one counts, however the frames fall (the bar with the fourth plays out,
    // counting on). A frame reads where the loop was heard at the end of the
    // frame before.
    int kicksHeard = 0;
    float last = track->Time();
    for (int i = 0; i < 40 && Reports().empty(); ++i) {
        world->Frame(i % 3 == 0 ? 0.3f : 0.45f);
        // Once the game stops following the loop, the track's position no longer says anything
        // about the beat.
        if (!Game()->FollowsDrumLoop()) break;
        // Compared before this frame's own movement is added, as the game still works from the
        // position at the end of the previous frame.
        EXPECT_EQ(Game()->step, kicksHeard) << "frame " << i << " after " << last;
        float now = track->Time();
        // A position lower than the last means the loop wrapped past the kick at 0; the other term
        // catches the kick at 1 s. From 0.9 a frame of 0.3 s reaches 1.2 and adds one; from 1.8 a
        // frame of 0.45 s wraps to 0.25 and adds one. Frames are shorter than the 1 s between
        // kicks, so no frame can pass two.
        kicksHeard += (now < last) + (last < 1.0f && 1.0f <= now);
        last = now;
    }
    EXPECT_GE(kicksHeard, 4);
    EXPECT_EQ(Game()->stateCustom.mode, M::Mode::Finished);
}

TEST_F(MetronomeTest, LeavingStopsTheDrumLoop) {
    Begin(true);
    Sounds();
    Leave();
    EXPECT_GE(Count(Sounds(), "Stop Speaker/MicroGame loop"), 1);
    Game::Track* track = Game::Screenplay::TheSpeaker()->track(Game::Type::Mix::MicroGame);
    // The track is looked up through the speaker, which is still reachable after the room is left;
    // an empty clip shows the loop was let go as well as stopped.
    EXPECT_EQ(track->Clip, nullptr);
}

}  // namespace
