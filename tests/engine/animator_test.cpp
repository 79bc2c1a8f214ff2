#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/core/world.h"

using namespace Engine;

namespace {

// Writes down every animation event it receives, with the frame it came in.
class EventRecorder : public Component {
  public:
    // Scene files below write only the part after the dot, "EventRecorder", just as they write
    // "Animator" for what the warnings call Engine.Animator.
    static constexpr std::string_view kTypeName = "Test.EventRecorder";
    // Holds strings of its own, because the event arrives as views that need not stay valid after
    // the handler returns.
    struct Call {
        std::string name;
        int64_t frame;
        int i;
        float f;
        std::string text;
    };
    std::vector<Call> calls;
    // The return value tells the animator whether the component has such an operation. "Unheard"
    // is turned down before it is recorded, so it appears in the log and not in `calls`.
    bool OnAnimationEvent(std::string_view name, const AnimationEventArg& arg) override {
        if (name == "Unheard") return false;
        calls.push_back({std::string(name), world().time.frameCount, arg.intParameter,
                         arg.floatParameter, std::string(arg.stringParameter)});
        // These three names change the animator while it is still going through the events of a
        // frame, which is the hard case for it. The call is recorded first, so it counts even
        // though the clip it came from is replaced or gone.
        if (name == "Jump") GetComponent<Animator>()->Play("Idle", 0, 0);
        if (name == "Halt") GetComponent<Animator>()->Play("Still", 0, 0);
        if (name == "Leave") GetComponent<Animator>()->SetController(nullptr);
        return true;
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (auto& c : calls) n += c.name == name;
        return n;
    }
};

// One object "Actor" (animator, sprite, recorder) with a child "Arm" (sprite),
// playing a controller of the pack.
class AnimatorTest : public testing::Test {
  protected:
    // Kept as a member so that a test can go on adding files after SetUp and load again. Load
    // hands a copy to the content for that reason.
    MemorySource files;

    void SetUp() override {
        Registry::Instance().Register<EventRecorder>();
        files.Add("media/open.png", "");
        files.Add("media/shut.png", "");
        Clip("Idle", R"("length": 1, "loop": true)");
        Clip("Walk", R"("length": 2, "events": [{"time": 1, "name": "Step"}])");
        Clip("Grab", R"("length": 0.5)");
        Controller(
            "Puppet",
            R"("parameters": [{"name": "State", "type": "Int"}, {"name": "Run", "type": "Bool"}],
            "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"},
                       {"name": "Grab", "clip": "Grab"}],
            "transitions": [
              {"from": "Any", "to": "Walk", "offset": 0.25,
               "conditions": [{"parameter": "State", "mode": "Equals", "value": 1}]},
              {"from": "Any", "to": "Grab", "conditions": [{"parameter": "State", "value": 2}]},
              {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "State", "value": 0}]},
              {"from": "Grab", "to": "Idle", "exitTime": 1}])");
    }
    void Clip(const std::string& name, const std::string& fields) {
        files.Add("assets/" + name + ".json", R"({"type": "AnimationClip", )" + fields + "}");
    }
    void Controller(const std::string& name, const std::string& fields) {
        files.Add("assets/" + name + ".json", R"({"type": "AnimatorController", )" + fields + "}");
    }
    // A controller of one state named after the clip.
    void Single(const std::string& clip, const std::string& fields) {
        Clip(clip, fields);
        Controller(clip + "Controller",
                   R"("states": [{"name": ")" + clip + R"(", "clip": ")" + clip + "\"}]");
    }

    void Load(const std::string& controller) {
        files.Add("build.json", R"({"scenes": ["S"]})");
        files.Add("scenes/S.json", R"({"objects": [{"name": "Actor", "components": [
            {"type": "Animator", "controller": ")" +
                                       controller + R"("},
            {"type": "SpriteRenderer"}, {"type": "EventRecorder"}],
            "children": [{"name": "Arm", "components": [{"type": "SpriteRenderer"}]}]}]})");
        world.reset();
        content = Content::FromMemory(files);
        ASSERT_TRUE(content);
        world = std::make_unique<World>(content.get());
        world->LoadScene("S");
        world->Frame(0);  // loads and awakes; no time passes
        animator = world->FindFirst<Animator>();
        recorder = world->FindFirst<EventRecorder>();
        ASSERT_NE(animator, nullptr);
        actor = &animator->object();
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) world->Frame(dt);
    }

    std::unique_ptr<Content> content;
    std::unique_ptr<World> world;
    Animator* animator = nullptr;
    EventRecorder* recorder = nullptr;
    Object* actor = nullptr;
};

// The first frame (counted from the load frame) whose end lies at or past `t`.
int64_t FrameReaching(double t, float dt) {
    // Multiplies instead of adding up, so rounding errors do not grow with the frame count. For t
    // = 0.25 at 30 frames a second, frame 7 ends at 0.233 and frame 8 at 0.267, so the result is
    // 8.
    int64_t k = 0;
    double sum = 0;
    while (sum < t) sum = double(dt) * double(++k);
    // For t = 0 the loop does not run and k stays 0. An event at the very start fires in the first
    // frame that plays, hence at least 1.
    return std::max<int64_t>(k, 1);
}

TEST_F(AnimatorTest, EventsFireOnceEachInTheFrameThatPassesThemAtAnyFrameRate) {
    const float times[] = {0, 0.25f, 0.5f, 0.999f, 1};
    for (int hz : {30, 60, 144}) {
        SCOPED_TRACE(hz);
        Single("Wave",
               R"("length": 1, "events": [{"time": 0, "name": "A"}, {"time": 0.25, "name": "B"},
            {"time": 0.5, "name": "C", "int": 3, "float": 1.5, "text": "hi"}, {"time": 0.999, "name": "D"},
            {"time": 1, "name": "E"}])");
        Load("WaveController");
        float dt = 1.0f / static_cast<float>(hz);
        int64_t start = world->time.frameCount;
        Frames(2 * hz, dt);
        ASSERT_EQ(recorder->calls.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(recorder->calls[i].frame - start, FrameReaching(times[i], dt))
                << recorder->calls[i].name;
        EXPECT_EQ(recorder->calls[2].i, 3);
        EXPECT_EQ(recorder->calls[2].f, 1.5f);
        EXPECT_EQ(recorder->calls[2].text, "hi");
        EXPECT_EQ(animator->NormalizedTime(), 1.0f) << "a clip that does not loop stops at its end";
    }
}

TEST_F(AnimatorTest, ALongFrameFiresEveryEventItJumpsOverInOrder) {
    Single("Burst",
           R"("length": 1, "events": [{"time": 0.2, "name": "B"}, {"time": 0.1, "name": "A"},
        {"time": 0.25, "name": "C"}, {"time": 0.9, "name": "D"}])");
    Load("BurstController");
    Frames(1, 0.3f);
    std::vector<std::string> names;
    for (auto& c : recorder->calls) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"})) << "sorted by time as they load";
    Frames(3, 0.3f);
    EXPECT_EQ(recorder->Count("D"), 1);
    EXPECT_EQ(recorder->calls.size(), 4u);
}

TEST_F(AnimatorTest, ALoopingClipFiresItsEventsOnEveryLoop) {
    struct Case {
        float dt;
        int frames;
    };
    // The totals are 2.9, about 2.08, 2.7 and about 2.33 seconds. None of them falls on an event
    // time, so rounding in the float steps cannot move an event to the other side and change a
    // count.
    for (Case c : {Case{1.0f / 60, 174}, Case{1.0f / 144, 300}, Case{0.3f, 9}, Case{1.0f / 3, 7}}) {
        SCOPED_TRACE(c.dt);
        Single("Spin", R"("length": 0.5, "loop": true,
            "events": [{"time": 0, "name": "Top"}, {"time": 0.25, "name": "Half"}, {"time": 0.5, "name": "End"}])");
        Load("SpinController");
        Frames(c.frames, c.dt);
        double t = double(c.dt) * c.frames;
        // The event at 0 fires once for each loop that has begun, the event at the end once for
        // each loop completed. For 2.9 s: 2.9 / 0.5 = 5.8, so six loops have begun and five have
        // ended; Half, with (2.9 - 0.25) / 0.5 = 5.3, also comes to six.
        int loopsStarted = static_cast<int>(std::floor(t / 0.5)) + 1;
        EXPECT_EQ(recorder->Count("Top"), loopsStarted);
        EXPECT_EQ(recorder->Count("Half"), static_cast<int>(std::floor((t - 0.25) / 0.5)) + 1);
        EXPECT_EQ(recorder->Count("End"), loopsStarted - 1);
        // The time of a looping clip is not wrapped: after 2.9 s it is 5.8, where the whole part
        // counts the loops.
        EXPECT_NEAR(animator->NormalizedTime(), t / 0.5, 1e-4);
    }
}

TEST_F(AnimatorTest, TransitionsFollowTheParametersAndStartAtTheirOffset) {
    Load("Puppet");
    EXPECT_EQ(animator->CurrentState(), "Idle") << "the first state by default";
    Frames(30);
    animator->SetInteger("State", 1);
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Walk");
    // The offset is a fraction of the clip, here 0.5 s of the 2 s. The frame that takes the
    // transition adds no time, so the value is exact; the next frame adds 1/60 s, which is 1/120
    // of the clip.
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.25f) << "taken mid-clip, it starts at its offset";
    Frames(1);
    EXPECT_NEAR(animator->NormalizedTime(), 0.25f + 1.0f / 120, 1e-6);
    // By now Walk has run from 0.5 s to about 1.02 s and passed Step at 1 s. State is still 1
    // throughout, so if the transition from Any could enter its own target, Walk would start over
    // in each frame and not get there.
    Frames(30);
    EXPECT_EQ(recorder->Count("Step"), 1) << "a transition from any state does not restart its own";
    EXPECT_EQ(animator->GetInteger("State"), 1);

    animator->SetInteger("State", 2);
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Grab");
    animator->SetInteger("State", 5);  // nothing matches: Grab runs to its exit time
    // Grab lasts 0.5 s, that is 30 frames. After 29 it still runs; within the next two it reaches
    // its end and is left. Idle stands at exactly 0 because the exit is taken in the frame after
    // the end, and that frame adds no time.
    Frames(29);
    EXPECT_EQ(animator->CurrentState(), "Grab");
    Frames(2);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
}

TEST_F(AnimatorTest, EachConditionModeHoldsOnlyOnItsSideOfTheThreshold) {
    // One transition Rest -> Taken on a parameter that starts at `value`:
    // below, at and above the threshold for the comparisons, both values of a Bool.
    struct Case {
        const char* mode;
        const char* type;
        float threshold;
        float value;
        bool taken;
    };
    const Case cases[] = {
        {"Greater", "Int", 2, 1, false},
        {"Greater", "Int", 2, 2, false},
        {"Greater", "Int", 2, 3, true},
        {"Less", "Int", 2, 1, true},
        {"Less", "Int", 2, 2, false},
        {"Less", "Int", 2, 3, false},
        {"NotEqual", "Int", 2, 1, true},
        {"NotEqual", "Int", 2, 2, false},
        {"NotEqual", "Int", 2, 3, true},
        {"Equals", "Int", 2, 1, false},
        {"Equals", "Int", 2, 2, true},
        {"Equals", "Int", 2, 3, false},
        {"Greater", "Float", 0.5f, 0.5f, false},
        {"Greater", "Float", 0.5f, 0.75f, true},
        {"Less", "Float", 0.5f, 0.25f, true},
        {"Less", "Float", 0.5f, 0.5f, false},
        {"If", "Bool", 0, 1, true},
        {"If", "Bool", 0, 0, false},
        {"IfNot", "Bool", 0, 1, false},
        {"IfNot", "Bool", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Format("{0} {1} {2}, starting at {3}", c.type, c.mode, c.threshold, c.value));
        Controller("Gate", Format(R"("parameters": [{"name": "P", "type": "{0}", "value": {1}}],
            "states": [{"name": "Rest", "clip": "Idle"}, {"name": "Taken", "clip": "Idle"}],
            "transitions": [{"from": "Rest", "to": "Taken",
                             "conditions": [{"parameter": "P", "mode": "{2}", "value": {3}}]}])",
                                  c.type, c.value, c.mode, c.threshold));
        LogCapture log;
        Load("Gate");
        Frames(2);
        EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
        EXPECT_EQ(animator->CurrentState(), c.taken ? "Taken" : "Rest");
    }
}

TEST_F(AnimatorTest, PlayKeepsARunningStateUnlessAskedForATime) {
    Load("Puppet");
    Frames(30);
    EXPECT_TRUE(animator->Play("Idle"));
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-5) << "already playing: it goes on";
    EXPECT_TRUE(animator->Play("Idle", 0, 0));
    EXPECT_EQ(animator->NormalizedTime(), 0.0f);
    EXPECT_TRUE(animator->Play("Walk"));
    EXPECT_TRUE(animator->IsInState("Walk"));
    EXPECT_EQ(animator->NormalizedTime(), 0.0f) << "another state starts at its beginning";
    LogCapture log;
    EXPECT_FALSE(animator->Play("Fly"));
    EXPECT_FALSE(animator->Play("Fly"));
    animator->SetInteger("Mood", 1);
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "Actor (Engine.Animator): the controller 'Puppet' has no state 'Fly'",
                  "Actor (Engine.Animator): no animator parameter 'Mood'"}));
    EXPECT_TRUE(animator->IsInState("Walk"));
    LogCapture layers;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(animator->Play("Walk", 2));
    animator->SetInteger("Mood", 2);
    EXPECT_EQ(layers.Warnings(),
              std::vector<std::string>{
                  "Actor (Engine.Animator): has only layer 0; layer 2 is used as 0"});
}

TEST_F(AnimatorTest, SpeedZeroFreezesThePictureTheTimeAndTheEvents) {
    Single("Slide", R"("length": 1, "events": [{"time": 0.5, "name": "Half"}],
        "tracks": [{"property": "Position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [6, 0]}]}])");
    Load("SlideController");
    Frames(15);
    // Stopped at 0.25 s, before the event at 0.5 s. The 60 frames that follow are as long as the
    // whole clip, so time leaking through would both move the object and fire Half.
    animator->speed = 0;
    float x = actor->transform.localPosition.x;
    float t = animator->NormalizedTime();
    Frames(60);
    EXPECT_EQ(actor->transform.localPosition.x, x);
    EXPECT_EQ(animator->NormalizedTime(), t);
    EXPECT_EQ(recorder->Count("Half"), 0);
    animator->speed = 2;
    // Eight frames at double speed are 16/60 s, about 0.27 s. Added to the 0.25 s from before the
    // stop this gives about 0.52, just past the event, so the time was continued and not
    // restarted.
    Frames(8);
    EXPECT_EQ(recorder->Count("Half"), 1);
    EXPECT_NEAR(animator->NormalizedTime(), 0.25f + 16.0f / 60, 1e-5);
}

TEST_F(AnimatorTest, TracksStepOrBlendBetweenTheirKeys) {
    Single("Show", R"("length": 1, "tracks": [
        {"property": "Position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [2, 4]}]},
        {"property": "Position", "path": "Arm", "interpolation": "Step",
         "keys": [{"time": 1, "value": [9, 9]}, {"time": 0, "value": [1, 1]}]},
        {"property": "Scale", "keys": [{"time": 0.5, "value": [1, 1]}, {"time": 1, "value": [3, 2]}]},
        {"property": "Rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]},
        {"property": "Alpha", "interpolation": "Step", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0.2}]},
        {"property": "Color", "path": "Arm", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0.5, 0]}]},
        {"property": "Sprite", "path": "Arm", "interpolation": "Linear",
         "keys": [{"time": 0, "sprite": "shut"}, {"time": 0.5, "sprite": "open"}]}])");
    Load("ShowController");
    Object* arm = actor->FindChild("Arm");
    auto* actorSprite = actor->GetComponent<SpriteRenderer>();
    auto* armSprite = arm->GetComponent<SpriteRenderer>();
    struct Case {
        float at;
        Vector3 position, armPosition;
        Vector3 scale;
        float rotation, alpha;
        Color armColor;
        const char* sprite;
    };
    // At 0.75 the scale is halfway between its keys at 0.5 and 1, hence 2 and 1.5; before 0.5 it
    // holds its first key. The Arm's position keys are listed backwards and have to be sorted, and
    // as they step, (9, 9) appears only at 1.0. Keys with two numbers leave z at 0 for a position
    // and at 1 for a scale.
    const Case cases[] = {
        {0.0f, {0, 0, 0}, {1, 1, 0}, {1, 1, 1}, 0, 1, {0, 0, 0, 1}, "shut"},
        {0.25f, {0.5f, 1, 0}, {1, 1, 0}, {1, 1, 1}, 22.5f, 1, {0.25f, 0.125f, 0, 1}, "shut"},
        {0.75f, {1.5f, 3, 0}, {1, 1, 0}, {2, 1.5f, 1}, 67.5f, 0.2f, {0.75f, 0.375f, 0, 1}, "open"},
        {1.0f, {2, 4, 0}, {9, 9, 0}, {3, 2, 1}, 90, 0.2f, {1, 0.5f, 0, 1}, "open"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.at);
        // The clip is one second long, so the fraction passed to Play equals the time in seconds.
        // No frame runs between this and the checks, so Play itself has to apply the tracks.
        animator->Play("Show", 0, c.at);  // the picture follows at once
        EXPECT_EQ(actor->transform.localPosition, c.position);
        EXPECT_EQ(arm->transform.localPosition, c.armPosition) << "Step holds the key before";
        EXPECT_EQ(actor->transform.localScale, c.scale) << "before the first key: the first key";
        EXPECT_FLOAT_EQ(actor->transform.localRotation, c.rotation);
        EXPECT_FLOAT_EQ(actorSprite->color.a, c.alpha);
        EXPECT_NEAR(armSprite->color.r, c.armColor.r, 1e-6);
        EXPECT_NEAR(armSprite->color.g, c.armColor.g, 1e-6);
        EXPECT_EQ(armSprite->color.a, 1.0f) << "[r, g, b] keeps alpha";
        // Stops the test here, as the next line reads through the pointer.
        ASSERT_NE(armSprite->sprite, nullptr);
        // The Sprite track asks for Linear in the file, yet at 0.25 it still shows the first
        // picture, as there is nothing between two pictures.
        EXPECT_EQ(armSprite->sprite->assetName, c.sprite) << "pictures always step";
    }
}

TEST_F(AnimatorTest, AHandlerThatSwitchesStateEndsThePassAndUnheardEventsAreReportedOnce) {
    Single("Hop", R"("length": 0.5, "loop": true, "events": [{"time": 0.1, "name": "Unheard"},
        {"time": 0.2, "name": "Jump"}, {"time": 0.3, "name": "Late"}])");
    Controller("HopIdle",
               R"("states": [{"name": "Hop", "clip": "Hop"}, {"name": "Idle", "clip": "Idle"}])");
    LogCapture log;
    Load("HopIdle");
    Frames(1, 0.3f);
    EXPECT_EQ(recorder->Count("Jump"), 1);
    EXPECT_EQ(recorder->Count("Late"), 0) << "the state changed under it";
    EXPECT_EQ(animator->CurrentState(), "Idle");
    animator->Play("Hop", 0, 0);
    Frames(2, 0.3f);
    Single(
        "Exit",
        R"("length": 1, "events": [{"time": 0.1, "name": "Leave"}, {"time": 0.2, "name": "Unheard"}])");
    Load("ExitController");
    Frames(20);
    EXPECT_EQ(animator->CurrentState(), "") << "the controller went away under its own event";
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "Actor (Engine.Animator): the event 'Unheard' of clip 'Hop' calls an "
                  "operation that no component of the object has"});
}

// A handler at the loop's end that switches the state: the new state starts at
// its own beginning, not one loop on, so its exit time is still ahead.
TEST_F(AnimatorTest, AHandlerThatSwitchesStateAtTheLoopsEndLeavesTheNewStateAtItsStart) {
    Clip("Tick", R"("length": 0.5, "loop": true, "events": [{"time": 0.5, "name": "Halt"}])");
    Controller("TickStill",
               R"("states": [{"name": "Tick", "clip": "Tick"}, {"name": "Still", "clip": "Idle"}],
        "transitions": [{"from": "Still", "to": "Tick", "exitTime": 1}])");
    Load("TickStill");
    Frames(2, 0.3f);
    EXPECT_EQ(recorder->Count("Halt"), 1);
    EXPECT_EQ(animator->CurrentState(), "Still");
    EXPECT_EQ(animator->NormalizedTime(), 0.0f);
    Frames(1, 0.3f);
    EXPECT_EQ(animator->CurrentState(), "Still") << "its exit time lies a whole loop ahead";
    EXPECT_NEAR(animator->NormalizedTime(), 0.3f, 1e-6);
}

// A frame longer than the loop cap skips events, but its loops still count.
TEST_F(AnimatorTest, AFrameOfMoreLoopsThanTheCapStillCountsThemAll) {
    Clip("Whirl", R"("length": 0.25, "loop": true, "events": [{"time": 0.1, "name": "Turn"}])");
    Controller("Whirls", R"("states": [{"name": "Whirl", "clip": "Whirl", "speed": 400}])");
    Load("Whirls");
    // At speed 400 this frame covers 100 s, which is 400 loops of 0.25 s. Events are fired for 64
    // of them, which bounds the work in one frame, while the time still counts them all.
    Frames(1, 0.25f);  // 100 s of the clip
    EXPECT_NEAR(animator->NormalizedTime(), 400.0f, 1e-3);
    EXPECT_EQ(recorder->Count("Turn"), 64) << "the loops past the cap are skipped";
    // Half a loop more: 0.125 s of the clip, divided by the speed. It passes Turn at 0.1 once, so
    // events work normally again right after the skipped loops.
    Frames(1, 0.125f / 400);
    EXPECT_NEAR(animator->NormalizedTime(), 400.5f, 1e-3);
    EXPECT_EQ(recorder->Count("Turn"), 65);
}

// Broken files: one warning naming the file and the field each, and the rest plays.
TEST_F(AnimatorTest, BrokenClipsAndControllersAreReportedNeverFatal) {
    Clip("Bad", R"("length": 0, "loop": "yes", "tracks": [
        {"property": "Size"},
        {"property": "Position", "keys": [{"time": 0, "value": 5}, {"time": 1, "value": [1, 2]}]},
        {"property": "Alpha", "path": "Leg", "keys": [{"time": 0, "value": "half"}, {"time": 0.5, "value": 1}]},
        {"property": "Color", "path": "Arm", "keys": [{"time": 0, "value": [1, 1, 1, 1, 1]}]},
        {"property": "Scale", "keys": [{"time": 0, "value": [0, 1e39]}]},
        {"property": "Rotation", "keys": [{"time": 0, "value": -1e39}]}],
        "events": [{"time": 0.5}, {"time": 3, "name": "Never"}, "x"])");
    Controller("Broken",
               R"("defaultState": "Sleep", "parameters": [{"name": "State"}, {"name": "State"}],
        "states": [{"name": "Bad", "clip": "Bad"}, {"name": "Lost", "clip": "Nope"}, {"name": "Bad"}],
        "transitions": [{"from": "Bad", "to": "Opn", "exitTime": 1},
                        {"from": "Nowhere", "to": "Lost", "exitTime": 1},
                        {"to": "Lost", "conditions": [{"parameter": "State", "mode": "If"}]},
                        {"to": "Lost", "conditions": [{"parameter": "Mood", "value": 1}]},
                        {"from": "Lost", "to": "Bad"}])");
    LogCapture log;
    Load("Broken");
    const AnimationClip* bad = content->assets().Get<AnimationClip>("Bad");
    ASSERT_NE(bad, nullptr) << (log.Warnings().empty() ? "" : log.Warnings()[0]);
    int clipProblems = CheckClip(*bad);
    Frames(120);
    animator->SetInteger("State", 1);
    Frames(10);
    std::vector<std::string> w = log.Warnings();
    auto has = [&](const std::string& text) {
        for (auto& line : w)
            if (line == text) return true;
        return false;
    };
    const char* expected[] = {
        "assets/Bad.json: asset 'Bad', field 'loop': expected true or false, found \"yes\"",
        "assets/Bad.json: asset 'Bad', field 'tracks[0].property': unknown AnimationProperty value "
        "\"Size\" "
        "(expected one of Sprite, Position, Scale, Rotation, Color, Alpha)",
        "assets/Bad.json: asset 'Bad', field 'tracks[1].keys[0].value': a Position key needs [x, "
        "y] or "
        "[x, y, z]; the key is left out",
        "assets/Bad.json: asset 'Bad', field 'tracks[2].keys[0].value': expected a number or an "
        "array of 1 "
        "to 4 numbers, found \"half\"",
        "assets/Bad.json: asset 'Bad', field 'tracks[3].keys[0].value': expected a number or an "
        "array of 1 "
        "to 4 numbers, found [1,1,1,1,1]",
        "assets/Bad.json: asset 'Bad', field 'tracks[4].keys[0].value': expected a number or an "
        "array of 1 "
        "to 4 numbers from -3.4e+38 to 3.4e+38, found [0,1e+39]",
        "assets/Bad.json: asset 'Bad', field 'tracks[5].keys[0].value': expected a number or an "
        "array of 1 "
        "to 4 numbers from -3.4e+38 to 3.4e+38, found -1e+39",
        "assets/Bad.json: asset 'Bad', field 'events[0].name': an event needs the name of the "
        "operation it "
        "calls; the event is left out",
        "assets/Bad.json: asset 'Bad', field 'events[2]': expected an object, found \"x\"",
        "assets/Bad.json: asset 'Bad', field 'length': a clip must last longer than 0 seconds, not "
        "0",
        "assets/Bad.json: asset 'Bad', field 'events': the event 'Never' at 3 s lies outside the "
        "clip (0 to "
        "0 s) and never fires",
        "assets/Broken.json: asset 'Broken', field 'states[1].clip': unknown asset 'Nope'",
        "assets/Broken.json: asset 'Broken', field 'states[2].name': the state name 'Bad' is used "
        "twice; the "
        "first one counts",
        "assets/Broken.json: asset 'Broken', field 'parameters[1].name': the parameter name "
        "'State' is used "
        "twice; the first one counts",
        "assets/Broken.json: asset 'Broken', field 'defaultState': unknown state 'Sleep'; the "
        "first state is used",
        "assets/Broken.json: asset 'Broken', field 'transitions[0].to': unknown state 'Opn'; the "
        "transition "
        "is left out",
        "assets/Broken.json: asset 'Broken', field 'transitions[1].from': unknown state 'Nowhere'; "
        "the "
        "transition is left out",
        "assets/Broken.json: asset 'Broken', field 'transitions[2].conditions[0].mode': If does "
        "not suit the "
        "Int parameter 'State'; the transition is left out",
        "assets/Broken.json: asset 'Broken', field 'transitions[3].conditions[0].parameter': "
        "unknown "
        "parameter 'Mood'; the transition is left out",
        "assets/Broken.json: asset 'Broken', field 'transitions[4]': a transition needs a "
        "condition or an "
        "exit time; it is left out",
        "Actor (Engine.Animator): state 'Bad', clip 'Bad', tracks[2].path 'Leg' names no object "
        "beneath "
        "'Actor'; the track is left out",
    };
    for (const char* e : expected) EXPECT_TRUE(has(e)) << e;
    EXPECT_EQ(clipProblems, 2);
    EXPECT_EQ(w.size(), std::size(expected)) << "one warning per problem";
    EXPECT_EQ(animator->CurrentState(), "Bad");
    EXPECT_EQ(actor->transform.localPosition, Vector3(1, 2, 0)) << "the good key still plays";
    EXPECT_EQ(actor->FindChild("Arm")->GetComponent<SpriteRenderer>()->color, Color())
        << "no keys left";
}

TEST_F(AnimatorTest, TheContentCheckNamesTrackPathsThatDoNotExist) {
    Single(
        "Reach",
        R"("tracks": [{"property": "Rotation", "path": "Arm/Hand", "keys": [{"time": 0, "value": 1}]},
        {"property": "Sprite", "path": "Arm", "keys": [{"time": 0, "sprite": "open"}]},
        {"property": "Alpha", "keys": [{"time": 0, "value": 1}]}])");
    Load("ReachController");
    LogCapture log;
    EXPECT_EQ(CheckAnimator(*animator, "scenes/S.json: object 'Actor', component Animator"), 1);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "scenes/S.json: object 'Actor', component Animator, field 'controller': "
                  "state 'Reach', clip 'Reach', tracks[0].path 'Arm/Hand' names no object "
                  "beneath 'Actor'"});
}

TEST_F(AnimatorTest, AControllerGivenLaterIsBoundOnItsNextUse) {
    Controller(
        "Hands",
        R"("defaultState": "Grab", "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Grab", "clip": "Grab"}])");
    Load("Puppet");
    Frames(10);
    animator->controller = content->assets().Get<AnimatorController>("Hands");
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Grab") << "its default state, from the start";
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 2.0f / 60) << "and it plays";
    animator->SetController(nullptr);
    EXPECT_EQ(animator->CurrentState(), "");
    Frames(3);
    EXPECT_FALSE(animator->Play("Grab"));
}

// Uses no fixture, so neither a world nor content is involved. The types are looked up by the
// short names that scene and asset files use.
TEST(AnimatorSystemTest, RegisteredWithTheEngineTypes) {
    for (const char* name : {"Animator", "AnimationClip", "AnimatorController"})
        EXPECT_NE(Registry::Instance().Find(name), nullptr) << name;
}

}  // namespace
