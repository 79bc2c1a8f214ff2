#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/core/visual.h"
#include "engine/core/world.h"

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float pi = std::numbers::pi_v<float>;

TEST(EaseTest, EachCurveFollowsItsFormula) {
    struct Case {
        Ease ease;
        float (*formula)(float);
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case. Adding a capture here would not compile.
    std::vector<Case> cases = {
        {Ease::Linear, [](float t) { return t; }},
        {Ease::InSine, [](float t) { return 1 - std::cos(t * pi / 2); }},
        {Ease::OutSine, [](float t) { return std::sin(t * pi / 2); }},
        {Ease::InOutSine, [](float t) { return (1 - std::cos(pi * t)) / 2; }},
        {Ease::InCirc, [](float t) { return 1 - std::sqrt(1 - t * t); }},
        {Ease::OutCirc, [](float t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {Ease::InOutCirc,
         [](float t) {
             // The two halves meet at 0.5: there the second branch gives (1 + sqrt(1 - 1)) / 2 =
             // 0.5.
             return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                             : (1 + std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t))) / 2;
         }},
    };
    for (auto& c : cases) {
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 0), 0) << EnumName(c.ease);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 1), 1) << EnumName(c.ease);
        for (float t : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f})
            EXPECT_NEAR(Evaluate(c.ease, t), c.formula(t), 1e-6) << EnumName(c.ease) << " at " << t;
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 2), 1) << "clamped";
    }
    // A literal, (1 - sqrt(0.75)) / 2, so the same slip in the engine and in the formula above
    // cannot go unnoticed.
    EXPECT_NEAR(Evaluate(Ease::InOutCirc, 0.25f), 0.0669873f, 1e-6);
    EXPECT_EQ(kDefaultEase, Ease::OutSine);
}

class TweenTest : public testing::Test {
  protected:
    World world;
    // Members initialise from top to bottom, so the world must come first and an object before its
    // children and components. The references point at things the world owns and must not be used
    // after it destroys them.
    Scene& scene = world.CreateScene("Main");
    Object& box = scene.CreateObject("Box");
    Object& lid = box.CreateChild("Lid");
    SpriteRenderer& sprite = lid.AddComponent<SpriteRenderer>();
    AudioSource& source = box.AddComponent<AudioSource>();

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
};

TEST_F(TweenTest, MovesScalesRotatesFadesAndColoursReachTheirGoals) {
    box.transform.localPosition = {1, 0, 3};
    box.transform.localScale = {2, 2, 1};
    lid.transform.localPosition = {0, 1};
    // The box shrinks from scale 2 to 1 during the first half second while the lid is moving, so
    // the lid's local position has to follow from the world goal as its parent changes.
    Tweens::Move(lid, {5, 5}, 1);  // world: the parent's scale does not matter
    Tweens::Scale(box, 1, 0.5f).SetEase(Ease::Linear);
    Tweens::Rotate(lid, 90, 1);
    Tweens::Fade(sprite, 0.25f, 1);
    Frames(15);
    EXPECT_NEAR(box.transform.localScale.x, 1.5f, 1e-4);  // linear, a quarter second of half
    Frames(45);
    EXPECT_NEAR(lid.WorldPosition().x, 5, 1e-4);
    EXPECT_NEAR(lid.WorldPosition().y, 5, 1e-4);
    EXPECT_EQ(lid.WorldPosition().z, 3);  // depth stays
    EXPECT_EQ(box.transform.localScale, Vector3(1, 1, 1));
    EXPECT_EQ(lid.transform.localRotation, 90);
    EXPECT_EQ(sprite.color, Color(1, 1, 1, 0.25f));

    // These tweens start from what the first batch left behind: the sprite's alpha climbs from
    // 0.25 back to 1 while its other channels change.
    Tweens::ColorTo(sprite, {0, 0.5f, 1, 1}, 0.5f);
    Tweens::LocalMove(lid, {0, 0}, 0.5f);
    Tweens::Volume(source, 0.5f, 0.5f);
    Tweens::Pitch(source, 2, 0.5f);
    Frames(30);
    EXPECT_EQ(sprite.color, Color(0, 0.5f, 1, 1));
    EXPECT_EQ(lid.transform.localPosition, Vector3(0, 0, 0));
    EXPECT_EQ(source.volume, 0.5f);
    EXPECT_EQ(source.pitch, 2);
}

TEST_F(TweenTest, PerAxisMovesLeaveTheOtherAxis) {
    // The box has no parent, so its world and local positions agree and a world move can be
    // checked through localPosition. The lid is checked in local space only, which keeps its
    // numbers free of the box's motion.
    box.transform.localPosition = {1, 2};
    Tweens::MoveX(box, 4, 0.5f);
    Tweens::LocalMoveY(lid, -1, 0.5f);
    Frames(30);
    EXPECT_EQ(box.transform.localPosition, Vector3(4, 2, 0));
    Tweens::MoveY(box, 0, 0.5f);
    Tweens::LocalMoveX(lid, 3, 0.5f);
    Frames(30);
    EXPECT_EQ(box.transform.localPosition, Vector3(4, 0, 0));
    EXPECT_EQ(lid.transform.localPosition, Vector3(3, -1, 0));
}

TEST_F(TweenTest, DefaultEasingAndDelayTakeTheStartValueWhenBeginning) {
    std::vector<float> seen;
    // The delay takes the first 30 frames. At frame 60 the tween has run half of its second, where
    // the default OutSine gives sin(pi / 4) = 0.707, so x is 2 + 8 * 0.707 = 7.66. A start value
    // of 0 stored at creation would give 7.07 instead.
    Tweens::MoveX(box, 10, 1).SetDelay(0.5f);
    Frames(20);
    EXPECT_EQ(box.transform.localPosition.x, 0);
    box.transform.localPosition.x = 2;  // moved during the delay: the tween starts from here
    Frames(40);
    EXPECT_NEAR(box.transform.localPosition.x, 2 + 8 * std::sin(pi / 4), 1e-4);
    Frames(30);
    EXPECT_EQ(box.transform.localPosition.x, 10);
}

TEST_F(TweenTest, CompletionCallbacksRunOnceAtTheEnd) {
    int done = 0;
    Tween t = Tweens::Rotate(box, 45, 0.5f).OnComplete([&] { ++done; });
    // Half a second is 30 frames, so the tween must still be active after 29 and be finished, with
    // its callback run, after one more.
    Frames(29);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(t.IsActive());
    Frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.IsActive());
    Frames(30);
    EXPECT_EQ(done, 1);
    t.SetEase(Ease::Linear).Kill(true);  // a finished tween's handle does nothing
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        LoopType type;
        int count;
        std::vector<float> atQuarterSeconds;  // x after each quarter second
    };
    // A sample taken right on the end of a run that is not the last reads as the start of the next
    // one. Restart therefore shows 0 at half a second, while Yoyo shows 1 and turns back. A yoyo
    // of two runs finishes where it began, at 0; one of three finishes at 1.
    std::vector<Case> cases = {
        {LoopType::Restart, 2, {0.5f, 0, 0.5f, 1, 1}},
        {LoopType::Yoyo, 2, {0.5f, 1, 0.5f, 0, 0}},
        {LoopType::Yoyo, 3, {0.5f, 1, 0.5f, 0, 0.5f, 1, 1}},
        {LoopType::Restart, -1, {0.5f, 0, 0.5f, 0, 0.5f, 0, 0.5f}},
    };
    for (auto& c : cases) {
        Object& o = scene.CreateObject("Looper");
        int done = 0;
        Tween t = Tweens::LocalMoveX(o, 1, 0.5f).SetEase(Ease::Linear).SetLoops(c.count, c.type);
        t.OnComplete([&] { ++done; });
        for (size_t i = 0; i < c.atQuarterSeconds.size(); ++i) {
            Frames(15);
            EXPECT_NEAR(o.transform.localPosition.x, c.atQuarterSeconds[i], 1e-4)
                << EnumName(c.type) << " x" << c.count << " after " << (i + 1) << " quarters";
        }
        // A negative count means endless: the tween stays active and its completion callback does
        // not run.
        EXPECT_EQ(done, c.count < 0 ? 0 : 1);
        EXPECT_EQ(t.IsActive(), c.count < 0);
        // Ends the endless case before its object goes. For the others the handle is already
        // finished and Kill changes nothing.
        t.Kill();
        world.Destroy(o);
    }
}

TEST_F(TweenTest, TimelinesRunPartsInOrderWithCallbacks) {
    std::vector<std::string> log;
    Timeline t = Tweens::Sequence(box);
    t.Append(Tweens::LocalMoveX(box, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
         log.push_back("moved");
     }))
        .Join(Tweens::Fade(sprite, 0, 0.25f).SetEase(Ease::Linear))
        .AppendCallback([&] { log.push_back("half"); })
        .AppendInterval(0.25f)
        .Append(Tweens::LocalMoveY(box, 2, 0.5f).SetEase(Ease::Linear))
        .InsertCallback(0.1f, [&] { log.push_back("early"); })
        .OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(t.Duration(), 1.25f);
    Frames(15);
    EXPECT_NEAR(box.transform.localPosition.x, 0.5f, 1e-4);
    EXPECT_NEAR(sprite.color.a, 0, 1e-4);  // the joined fade ran beside the move
    EXPECT_EQ(log, std::vector<std::string>{"early"});
    Frames(15);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "moved", "half"}));
    Frames(15);  // the interval: nothing moves
    EXPECT_NEAR(box.transform.localPosition.y, 0, 1e-4);
    Frames(15);
    EXPECT_NEAR(box.transform.localPosition.y, 1, 1e-4);
    Frames(15);
    EXPECT_EQ(box.transform.localPosition, Vector3(1, 2, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"early", "moved", "half", "done"}));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, ACallbackExactlyOnAFrameBoundaryFiresOnce) {
    int calls = 0;
    Timeline t = Tweens::Sequence(box);
    t.InsertCallback(0.5f, [&] { ++calls; }).AppendInterval(0.5f);
    // Quarter seconds add up exactly: the second frame ends on the callback's time.
    for (int frame = 1; frame <= 4; ++frame) {
        world.Frame(0.25f);
        // The second frame ends at 0.5 s and the third starts there. Counting that moment in both
        // would call twice, in neither not at all, so the loop goes on checking after the hit.
        EXPECT_EQ(calls, frame >= 2 ? 1 : 0) << "after frame " << frame;
    }
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, LoopingTimelinesRestartTheirPartsAndCallbacks) {
    int ticks = 0;
    Timeline t = Tweens::Sequence(box);
    // The callback sits at time 0 of a half-second run. Frame 45 is 0.75 s, halfway through the
    // second run, hence x = 0.5 and two ticks; after 105 frames all three runs, 1.5 s in total,
    // are over.
    t.AppendCallback([&] { ++ticks; })
        .Append(Tweens::LocalMoveX(box, 1, 0.5f).SetEase(Ease::Linear))
        .SetLoops(3);
    Frames(15);
    EXPECT_EQ(ticks, 1);
    Frames(30);  // into the second run: back at the start, called again
    EXPECT_NEAR(box.transform.localPosition.x, 0.5f, 1e-4);
    EXPECT_EQ(ticks, 2);
    Frames(60);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(box.transform.localPosition.x, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, StepCompletionsComeAtTheEndOfEveryRun) {
    world.time.maximumDeltaTime = 10;  // long frames as they come
    struct Case {
        int count;
        LoopType type;
        std::vector<float> frames;  // frame times
        std::vector<std::string> calls;
    };
    // A run lasts 0.5 s; a yoyo's run is one way.
    std::vector<Case> cases = {
        {-1, LoopType::Yoyo, {0.25f, 0.25f, 0.25f, 0.25f, 0.5f}, {"step", "step", "step"}},
        {-1, LoopType::Yoyo, {1.6f}, {"step", "step", "step"}},  // a long frame passes three ends
        {2, LoopType::Restart, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {"step", "step", "done"}},
        {1, LoopType::Restart, {2.0f}, {"step", "done"}},
    };
    for (auto& c : cases) {
        Object& o = scene.CreateObject("Swing");
        std::vector<std::string> calls;
        Tweens::Rotate(o, 30, 0.5f)
            .SetEase(Ease::Linear)
            .SetLoops(c.count, c.type)
            .OnStepComplete([&] { calls.push_back("step"); })
            .OnComplete([&] { calls.push_back("done"); });
        for (float f : c.frames) world.Frame(f);
        EXPECT_EQ(calls, c.calls) << c.count << " runs, " << EnumName(c.type) << ", "
                                  << c.frames.size() << " frames";
        Tweens::Kill(o);
        world.Destroy(o);
    }
}

TEST_F(TweenTest, AStepCallbackThatKillsItsTweenEndsIt) {
    world.time.maximumDeltaTime = 10;
    int steps = 0;
    Tween t = Tweens::Rotate(box, 30, 0.5f).SetLoops(-1, LoopType::Yoyo);
    t.OnStepComplete([&] {
        ++steps;
        Tweens::Kill(box);
    });
    // Two seconds hold four run ends. The first callback kills the tween, so the remaining three
    // must be dropped within the same frame.
    world.Frame(2.0f);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, ATimelineKilledByItsOwnCallbackFiresNothingMoreThatFrame) {
    std::vector<std::string> calls;
    world.time.maximumDeltaTime = 10;
    Timeline t = Tweens::Sequence(box);
    t.InsertCallback(0, [&] { calls.push_back("start"); })
        .InsertCallback(1,
                        [&] {
                            calls.push_back("end");
                            Tweens::Kill(box);
                        })
        .InsertCallback(1, [&] { calls.push_back("after"); })
        .SetLoops(-1);
    world.Frame(0.5f);
    world.Frame(0.75f);  // over the end and into the next run
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "end"}));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillStopsEveryTweenOfATargetWithOrWithoutCompleting) {
    int done = 0;
    Tweens::LocalMoveX(box, 4, 1).OnComplete([&] { ++done; });
    Tweens::Rotate(box, 90, 1).OnComplete([&] { ++done; });
    Tweens::Volume(source, 0, 1).OnComplete([&] { ++done; });  // another target
    Frames(30);
    // The volume tween belongs to the AudioSource and not to the object that carries it, so it is
    // neither counted here nor stopped by the kill below.
    EXPECT_EQ(Tweens::Count(box), 2);
    float x = box.transform.localPosition.x;
    EXPECT_EQ(Tweens::Kill(box), 2);
    Frames(30);
    EXPECT_EQ(box.transform.localPosition.x, x);  // stays where it was
    EXPECT_EQ(done, 1);                           // only the volume tween finished
    EXPECT_EQ(Tweens::Count(box), 0);

    Tweens::LocalMoveX(box, 4, 1).OnComplete([&] { ++done; });
    Tweens::Rotate(box, 0, 1).SetLoops(-1, LoopType::Yoyo);
    Frames(10);
    // The endless rotation counts as killed too, but it has no callback, so done rises by one
    // only, from the move.
    EXPECT_EQ(Tweens::Kill(box, true), 2);
    EXPECT_EQ(box.transform.localPosition.x, 4);  // jumped to the end, then called back
    EXPECT_EQ(done, 2);
    EXPECT_EQ(Tweens::Kill(box, true), 0);
}

TEST_F(TweenTest, TweensOfADestroyedObjectStopSilently) {
    int done = 0;
    Tweens::Fade(sprite, 0, 1).OnComplete([&] { ++done; });
    Tween move = Tweens::LocalMoveX(lid, 3, 1).OnComplete([&] { ++done; });
    Timeline t = Tweens::Sequence(box);
    t.Append(Tweens::Rotate(box, 10, 1)).OnComplete([&] { ++done; });
    Frames(10);
    // Destroying the box takes the lid and its sprite along, so the targets are gone at three
    // levels: a component, a child and the timeline's own object. The 120 frames that follow
    // outlast all of these tweens, so a late completion would show up in done.
    world.Destroy(box);
    Frames(120);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, GameTimeDrivesTweens) {
    Tweens::LocalMoveX(box, 1, 1).SetEase(Ease::Linear);
    world.time.timeScale = 0;
    Frames(60);
    EXPECT_EQ(box.transform.localPosition.x, 0);
    world.time.timeScale = 2;
    // 15 frames at double speed are half a second of game time. The 60 frames at scale 0 must not
    // have used up any of the tween's second.
    Frames(15);
    EXPECT_NEAR(box.transform.localPosition.x, 0.5f, 1e-4);
}

TEST_F(TweenTest, ZeroDurationsAndValueTweens) {
    std::vector<float> values;
    Tweens::LocalMoveX(box, 7, 0);
    Tweens::Value(source, 10, 20, 0.05f, [&](float v) {
        values.push_back(v);
    }).SetEase(Ease::Linear);
    Frames(3);
    EXPECT_EQ(box.transform.localPosition.x, 7);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 10 + 10 * (1.0f / 3), 1e-3);
    EXPECT_EQ(values[2], 20);
}

TEST_F(TweenTest, PartsAlreadyInATimelineCannotJoinAnother) {
    Tween move = Tweens::LocalMoveX(box, 1, 1);
    Timeline a = Tweens::Sequence(box), b = Tweens::Sequence(box);
    a.Append(move);
    LogCapture log;
    b.Append(move);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "A tween that already runs in a timeline or has ended cannot join another"});
    EXPECT_FLOAT_EQ(a.Duration(), 1);
    EXPECT_FLOAT_EQ(b.Duration(), 0);
}

}  // namespace
