#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "game/app/content_check.h"
#include "game/core/screen.h"
#include "game/core/target.h"
#include "game/module/animation_changer.h"
#include "game/module/animation_stepper.h"
#include "tests/game/fakes.h"
#include "tests/silent_wav.h"

using namespace Game;
using namespace Testing;
using Engine::LogCapture;
using Module::AnimationChanger;
using Module::AnimationStepper;

namespace {

// Remembers the stepper it skips.
class FakeButtonSkip : public Module::IButtonSkip {
  public:
    static constexpr std::string_view kTypeName = "Test.FakeButtonSkip";
    // Each registration replaces the one before, so after the start this is the stepper that
    // registered last.
    AnimationStepper* stepper = nullptr;
    // Counts every call, which shows that the other steppers registered too although only one is
    // remembered.
    int registrations = 0;
    void SetAnimationStepper(AnimationStepper* s) override {
        stepper = s;
        ++registrations;
    }
};

// A target's module that runs a probe when stepped: it sees the world as the
// stepping target's command finds it.
class Witness : public StepCounter {
  public:
    static constexpr std::string_view kTypeName = "Test.Witness";
    std::function<void()> probe;
    void Step(bool successful) override {
        // The probe stays empty until a test sets it, and calling an empty std::function throws.
        // It runs before the base class counts the step.
        if (probe) probe();
        StepCounter::Step(successful);
    }
};

constexpr float kFrame = 1.0f / 60;

// A view with a back button and a skip button. Each target reports by creating
// an item named after the condition ("Step", "Finish"). Changer clips are
// poses; stepper clips last 0.5 s, speak line 0 at 0.1 s and end with Step_Ani.
class AnimationModuleTest : public GameFixture {
  protected:
    void SetUp() override {
        Engine::Registry::Instance().Register<FakeButtonSkip>();
        Engine::Registry::Instance().Register<Witness>();
        files.Add("media/line0.wav", SecondOfSilence());
        Asset("ConfigLevel", "Level1", R"("start": "Room")");
        Asset("ConfigScreen", "Room", R"("screen": "View")");
        Asset("ConfigCollectible", "Step");
        Asset("ConfigCollectible", "Finish");
        const std::string reports = R"("commandLocal": [
            {"condition": "Step", "command": "Create", "create": "Step"},
            {"condition": "Finish", "command": "Create", "create": "Finish"}])";
        for (const char* name : {"ChangeOnce", "ChangeLoop", "PlayOnce", "PlayLoop", "PlayAlone",
                                 "Bare", "Blank", "PlayLost", "PlayBlind", "PlayWrong", "PlayOwn"})
            Asset("ConfigTarget", name, reports);
        Asset("ConfigTarget", "Witness", R"("trigger": "None")");
        Asset("ConfigTarget", "Watched", R"("commandLocal": [
            {"condition": "Step", "command": "Step", "subject": "Witness"},
            {"condition": "Finish", "command": "Step", "subject": "Witness"}])");
        Asset("ConfigTarget", "PlayQuiet", R"("trigger": "None", )" + reports);
        for (int i = 0; i < 3; ++i) {
            std::string n = std::to_string(i);
            files.Add("assets/Pose" + n + ".json",
                      R"({"type": "AnimationClip", "loop": true, "length": 1})");
            files.Add("assets/Act" + n + ".json",
                      R"({"type": "AnimationClip", "length": 0.5, "events": [
                {"time": 0.1, "name": "SoundVoice_Ani", "int": 0}, {"time": 0.2, "name": "SoundVoice_Ani", "int": 4},
                {"time": 0.3, "name": "Marker_Ani"}, {"time": 0.5, "name": "Step_Ani"}]})");
        }
        // Its default state is none of the changer's: the first activation has to switch.
        files.Add("assets/Poses.json",
                  R"({"type": "AnimatorController", "defaultState": "Still", "states": [
            {"name": "Still"}, {"name": "Pose0", "clip": "Pose0"}, {"name": "Pose1", "clip": "Pose1"},
            {"name": "Pose2", "clip": "Pose2"}]})");
        files.Add("assets/Bow.json", R"({"type": "AnimationClip", "length": 0.5, "events": [
            {"time": 0.5, "name": "AnimationStep"}]})");
        files.Add("assets/Bows.json",
                  R"({"type": "AnimatorController", "states": [{"name": "Bow", "clip": "Bow"}]})");
        files.Add("assets/Acts.json",
                  R"({"type": "AnimatorController", "defaultState": "Rest", "states": [
            {"name": "Rest"}, {"name": "Act0", "clip": "Act0"}, {"name": "Act1", "clip": "Act1"},
            {"name": "Act2", "clip": "Act2"}]})");
        Asset("ConfigAnimationChanger", "PosesOnce",
              R"("mode": "Once", "animation": ["Pose0", "Pose1", "Pose2"])");
        Asset("ConfigAnimationChanger", "PosesLoop",
              R"("mode": "Loop", "animation": ["Pose0", "Pose1"])");
        Asset("ConfigAnimationStepper", "ActsOnce",
              R"("mode": "Once", "animation": ["Act0", "Act1", "Act2"])");
        Asset("ConfigAnimationStepper", "ActsLoop",
              R"("mode": "Loop", "animation": ["Act0", "Act1"])");
        Asset("ConfigAnimationStepper", "ActAlone", R"("mode": "Loop", "animation": ["Act0"])");
        Asset("ConfigAnimationStepper", "ActsLost",
              R"("mode": "Once", "animation": ["Act0", "Nope", "Act2"])");
        Asset("ConfigAnimationStepper", "ActsWrong",
              R"("mode": "Once", "animation": ["Pose0", "Act1"])");
        Asset("ConfigAnimationStepper", "BowOnce", R"("mode": "Once", "animation": ["Bow"])");
        Asset("ConfigAnimationChanger", "PosesSeen",
              R"("mode": "Once", "animation": ["Pose0", "Pose1"])");
    }

    // A target (config named like it) with its module and, beneath, the animated picture.
    static std::string Actor(const std::string& target, const std::string& module,
                             const std::string& controller, float x = 8) {
        return R"({"name": ")" + target + R"(", "position": [)" + Engine::ToText(x) +
               R"(, 0], "components": [{"type": "Target", "config": ")" + target +
               R"("}], "children": [{"name": "Module", "components": [)" + module +
               R"(], "children": [{"name": "Picture", "components": [
                 {"type": "Animator", "controller": ")" +
               controller + R"("},
                 {"type": "AnimationStepperHandler", "soundVoice": ["line0"]},
                 {"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]}],
                 "children": [{"name": "Shadow", "components": [{"type": "SpriteRenderer"},
                   {"type": "CircleCollider2D"}]}]}]}]},)";
    }

    void Build(const std::string& extra = "") {
        std::string objects;
        float x = -7;
        auto add = [&](const std::string& target, const std::string& module,
                       const std::string& controller) {
            objects += Actor(target, module, controller, x);
            x += 2;
        };
        add("ChangeOnce", R"({"type": "AnimationChanger", "config": "PosesOnce"})", "Poses");
        add("ChangeLoop", R"({"type": "AnimationChanger", "config": "PosesLoop"})", "Poses");
        add("PlayOnce", R"({"type": "AnimationStepper", "config": "ActsOnce"})", "Acts");
        add("PlayLoop", R"({"type": "AnimationStepper", "config": "ActsLoop"})", "Acts");
        add("PlayQuiet", R"({"type": "AnimationStepper", "config": "ActsOnce"})", "Acts");
        add("PlayAlone", R"({"type": "AnimationStepper", "config": "ActAlone"})",
            "Acts");  // starts last
        objects += extra;
        objects += R"({"name": "Back", "components": [{"type": "FakeButtonBack"}]},
                      {"name": "Skip", "components": [{"type": "FakeButtonSkip"}]})";
        Scene("Room",
              R"({"objects": [{"name": "Room", "components": [{"type": "Screen", "config": "Room"}],
            "children": [)" +
                  objects + "]}]}");
        Start();
        Reports();
        Back();
    }

    TargetBase* ModuleOf(const std::string& target) {
        return TargetNamed(target)->targetBase.Get();
    }
    AnimationStepper* Stepper(const std::string& target) {
        return dynamic_cast<AnimationStepper*>(ModuleOf(target));
    }
    Engine::Animator* AnimatorOf(const std::string& target) {
        return ModuleOf(target)->object().GetComponentInChildren<Engine::Animator>();
    }
    std::string StateOf(const std::string& target) {
        return std::string(AnimatorOf(target)->CurrentState());
    }

    // What happened since the last call.
    std::vector<std::string> Reports() {
        std::vector<std::string> out;
        auto* inventory = Find<FakeInventory>();
        // Takes the name between "Add " and the next space: a call beginning "Add Step " gives
        // "Step". Other inventory calls are passed over, but the clear below drops them too.
        for (auto& c : inventory->calls)
            if (c.rfind("Add ", 0) == 0) out.push_back(c.substr(4, c.find(' ', 4) - 4));
        inventory->calls.clear();
        return out;
    }
    std::vector<std::string> Back() {
        auto* back = Find<FakeButtonBack>();
        std::vector<std::string> out = back->calls;
        back->calls.clear();
        return out;
    }
    std::vector<std::string> Voice() {
        // Takes the lines before ClearEvents empties the record they come from.
        auto lines = Engine::Audio::Of(*world).Lines("Speaker/Voice");
        Engine::Audio::Of(*world).ClearEvents();
        std::vector<std::string> out;
        // Keeps starts and stops only, so other lines of this source do not disturb exact
        // comparisons.
        for (auto& l : lines)
            if (l.rfind("Play ", 0) == 0 || l.rfind("Stop ", 0) == 0) out.push_back(l);
        return out;
    }
    // Steps the target and runs frames until its clip has surely ended (0.5 s).
    void StepAndPlay(const std::string& target) {
        TargetNamed(target)->Step(false);
        // 32 frames of 1/60 s are about 0.53 s, past the end event at 0.5 s.
        Frames(32);
    }
};

TEST_F(AnimationModuleTest, ChangerOverThreeClipsInOnceModeFinishesAtTheLastAndRestoresClamped) {
    Build();
    EXPECT_EQ(StateOf("ChangeOnce"), "Pose0") << "the step's state at first activation";
    struct Press {
        std::string state, report;
        int step;
    };
    const Press presses[] = {{"Pose1", "Step", 1}, {"Pose2", "Finish", 2}, {"Pose2", "Finish", 3}};
    for (auto& p : presses) {
        TargetNamed("ChangeOnce")->Step(false);
        EXPECT_EQ(StateOf("ChangeOnce"), p.state) << "switched at once";
        EXPECT_EQ(Reports(), std::vector<std::string>{p.report});
        EXPECT_EQ(ModuleOf("ChangeOnce")->CurrentStep, p.step);
    }
    ModuleOf("ChangeOnce")
        ->SetState(Data::StateTarget("ChangeOnce", Type::Is::Yes, Type::Is::Yes, 3, ""));
    EXPECT_EQ(ModuleOf("ChangeOnce")->CurrentStep, 2);
    EXPECT_EQ(StateOf("ChangeOnce"), "Pose2");
}

TEST_F(AnimationModuleTest, ChangerOverTwoClipsInLoopModeAlternatesAndRestoresWrapped) {
    Build();
    EXPECT_EQ(StateOf("ChangeLoop"), "Pose0") << "the step's state at first activation";
    for (const char* state : {"Pose1", "Pose0", "Pose1"}) {
        TargetNamed("ChangeLoop")->Step(false);
        EXPECT_EQ(StateOf("ChangeLoop"), state);
        EXPECT_EQ(Reports(), std::vector<std::string>{"Step"});
    }
    Frames(30);
    float t = AnimatorOf("ChangeLoop")->NormalizedTime();
    ModuleOf("ChangeLoop")
        ->SetState(Data::StateTarget("ChangeLoop", Type::Is::Yes, Type::Is::Yes, 5, ""));
    EXPECT_EQ(ModuleOf("ChangeLoop")->CurrentStep, 1);
    EXPECT_EQ(StateOf("ChangeLoop"), "Pose1");
    EXPECT_EQ(AnimatorOf("ChangeLoop")->NormalizedTime(), t)
        << "the state that plays is not restarted";
}

TEST_F(AnimationModuleTest, StepperOverThreeClipsInOnceModeReportsWhenEachClipEnds) {
    Build();
    struct Step {
        std::string state, report;
    };
    // Unlike the changer, the stepper plays entry 0 on its first step and counts up with it. Act1
    // brings the count to 2, the last index, so Finish is reported from the second clip on and not
    // just at the third.
    const Step steps[] = {{"Act0", "Step"}, {"Act1", "Finish"}, {"Act2", "Finish"}};
    for (auto& s : steps) {
        SCOPED_TRACE(s.state);
        TargetNamed("PlayOnce")->Step(false);
        EXPECT_EQ(StateOf("PlayOnce"), s.state);
        EXPECT_EQ(AnimatorOf("PlayOnce")->NormalizedTime(), 0.0f) << "from its start";
        EXPECT_EQ(Back(), std::vector<std::string>{"Hide False"});
        // 29 frames are about 0.48 s, just short of the end event at 0.5 s; the two frames after
        // that pass it. The spare frame on either side keeps rounding in the summed time from
        // deciding the result.
        Frames(29);
        EXPECT_TRUE(Reports().empty()) << "not before the clip's end";
        Frames(2);
        EXPECT_EQ(Reports(), std::vector<std::string>{s.report});
        EXPECT_EQ(Back(), std::vector<std::string>{"Show False"});
    }
    EXPECT_EQ(ModuleOf("PlayOnce")->CurrentStep, 3);
    // The count is 3 and the entries end at index 2, so there is no clip left, and the back button
    // must not be hidden for nothing.
    TargetNamed("PlayOnce")->Step(false);
    Frames(32);
    EXPECT_TRUE(Reports().empty()) << "past the last clip a step does nothing";
    EXPECT_TRUE(Back().empty());
    EXPECT_EQ(StateOf("PlayOnce"), "Act2");
}

TEST_F(AnimationModuleTest, StepperOverTwoClipsInLoopModeAlternatesAndRestoresWrapped) {
    Build();
    for (const char* state : {"Act0", "Act1", "Act0"}) {
        TargetNamed("PlayLoop")->Step(false);
        EXPECT_EQ(StateOf("PlayLoop"), state);
        Frames(32);
        EXPECT_EQ(Reports(), std::vector<std::string>{"Step"});
    }
    auto* stepper = Stepper("PlayLoop");
    // 5 % 2 = 1 sets the next entry to Act1, while the animator goes on showing Act0, the clip
    // played last.
    stepper->SetState(Data::StateTarget("PlayLoop", Type::Is::Yes, Type::Is::Yes, 5, ""));
    EXPECT_EQ(stepper->CurrentStep, 1);
    EXPECT_EQ(StateOf("PlayLoop"), "Act0") << "restoring leaves the animator alone";
}

// The command goes out while the old state still shows: whoever it reaches sees
// the picture as it was.
TEST_F(AnimationModuleTest, TheChangersCommandIsIssuedBeforeTheAnimatorSwitches) {
    // PosesSeen has two poses, so the first step shows Pose1 and the second has nowhere further to
    // go.
    Build(Actor("Watched", R"({"type": "AnimationChanger", "config": "PosesSeen"})", "Poses") +
          R"({"name": "Witness", "components": [{"type": "Target", "config": "Witness"}],
              "children": [{"name": "Module", "components": [{"type": "Witness"}]}]},)");
    auto* witness = dynamic_cast<Witness*>(ModuleOf("Witness"));
    ASSERT_NE(witness, nullptr);
    std::vector<std::string> seen;
    // Called from within Watched's own Step, through the command that steps the Witness.
    witness->probe = [&] { seen.push_back(StateOf("Watched")); };
    TargetNamed("Watched")->Step(false);
    TargetNamed("Watched")->Step(false);
    // The first entry is the telling one: Pose0 still shows when the command arrives, although
    // that press ends in Pose1. At the second press Pose1 is the last pose and shows before and
    // after.
    EXPECT_EQ(seen, (std::vector<std::string>{"Pose0", "Pose1"}));
    EXPECT_EQ(StateOf("Watched"), "Pose1");
}

// Each step plays its clip from the start, also when the same clip played last.
TEST_F(AnimationModuleTest, AStepperReplaysTheSameClipFromItsStart) {
    Build();
    // ActAlone loops over a single clip, so at the second step the animator already is in Act0
    // with its time run out. Only a real restart brings the time back to 0.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TargetNamed("PlayAlone")->Step(false);
        EXPECT_EQ(StateOf("PlayAlone"), "Act0");
        EXPECT_EQ(AnimatorOf("PlayAlone")->NormalizedTime(), 0.0f);
        Frames(32);
        EXPECT_EQ(Reports(), std::vector<std::string>{"Step"});
        EXPECT_EQ(Back(), (std::vector<std::string>{"Hide False", "Show False"}));
    }
}

// A clip that cannot play never ends: the step is reported and ends at once
// instead of leaving the player without a back button.
TEST_F(AnimationModuleTest, AStepperClipThatCannotPlayEndsTheStepAtOnce) {
    LogCapture load;
    Build(
        Actor("PlayLost", R"({"type": "AnimationStepper", "config": "ActsLost"})", "Acts") +
        Actor("PlayWrong", R"({"type": "AnimationStepper", "config": "ActsWrong"})", "Acts") +
        R"({"name": "PlayBlind", "components": [{"type": "Target", "config": "PlayBlind"}], "children": [
               {"name": "Module", "components": [{"type": "AnimationStepper", "config": "ActsOnce"}]}]},)");
    struct Case {
        std::string target;
        int step;  // the entry that cannot play
        std::string report;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"PlayLost",
         1,
         "Finish",
         {"AnimationStepper 'Room/PlayLost/Module' cannot play animation[1] of 'ActsLost'; the "
          "step ends at once"}},
        {"PlayWrong",
         0,
         "Finish",
         {"Picture (Engine.Animator): the controller 'Acts' has no state 'Pose0'",
          "AnimationStepper 'Room/PlayWrong/Module' cannot play animation[0] of 'ActsWrong'; the "
          "step ends at once"}},
        {"PlayBlind",
         0,
         "Step",
         {"AnimationStepper 'Room/PlayBlind/Module' cannot play animation[0] of 'ActsOnce'; the "
          "step ends at once"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto* stepper = Stepper(c.target);
        ASSERT_NE(stepper, nullptr);
        stepper->SetState(Data::StateTarget(c.target, Type::Is::Yes, Type::Is::Yes, c.step, ""));
        LogCapture log;
        TargetNamed(c.target)->Step(false);
        EXPECT_EQ(log.Warnings(), c.warnings);
        EXPECT_EQ(Reports(), std::vector<std::string>{c.report}) << "in the same frame";
        EXPECT_EQ(Back(), (std::vector<std::string>{"Hide False", "Show False"}));
        EXPECT_TRUE(stepper->allowStep);
        EXPECT_FALSE(stepper->animationFinished);
        EXPECT_EQ(stepper->CurrentStep, c.step + 1) << "the level goes on";
    }
    // The next entry of the first plays as usual.
    StepAndPlay("PlayLost");
    EXPECT_EQ(StateOf("PlayLost"), "Act2");
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
}

TEST_F(AnimationModuleTest, TheSkipButtonSkipsTheStepperThatActivatedLast) {
    Build();
    auto* skip = Find<FakeButtonSkip>();
    // PlayOnce, PlayLoop, PlayQuiet and PlayAlone have steppers; the two other standard targets
    // are changers.
    EXPECT_EQ(skip->registrations, 4) << "every stepper registers";
    ASSERT_EQ(skip->stepper, Stepper("PlayAlone"));
    EXPECT_EQ(Stepper("PlayOnce")->buttonSkip.Get(), skip);
    TargetNamed("PlayOnce")->Step(false);
    TargetNamed("PlayAlone")->Step(false);
    // Five frames are about 0.08 s, so both clips are in mid-play when the skip comes.
    Frames(5);
    skip->stepper->SkipAnimation();  // the press
    Frames(1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Step"}) << "only the skipped one";
    EXPECT_FALSE(Stepper("PlayOnce")->allowStep) << "the other one plays on";
    // A skip freezes the picture by setting its animator's speed to 0, and must touch no animator
    // but its own.
    EXPECT_EQ(AnimatorOf("PlayAlone")->speed, 0.0f);
    EXPECT_EQ(AnimatorOf("PlayOnce")->speed, 1.0f);
}

// An animator on the stepper's own object ends the clip through AnimationStep.
TEST_F(AnimationModuleTest, AnAnimationStepEventOnTheSteppersOwnObjectEndsTheClip) {
    LogCapture log;
    Build(
        R"({"name": "PlayOwn", "components": [{"type": "Target", "config": "PlayOwn"}], "children": [
               {"name": "Module", "components": [{"type": "AnimationStepper", "config": "BowOnce"},
                 {"type": "Animator", "controller": "Bows"}, {"type": "SpriteRenderer"}]}]},)");
    TargetNamed("PlayOwn")->Step(false);
    EXPECT_EQ(StateOf("PlayOwn"), "Bow");
    Frames(29);
    EXPECT_TRUE(Reports().empty()) << "not before the clip's end";
    Frames(2);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
    EXPECT_EQ(Back(), (std::vector<std::string>{"Hide False", "Show False"}));
    EXPECT_TRUE(log.Warnings().empty()) << "the stepper takes the event";
}

TEST_F(AnimationModuleTest, APressDuringARunningClipIsIgnoredAndTheBackButtonStaysHidden) {
    Build();
    TargetNamed("PlayOnce")->Step(false);
    // Ten frames put the clip at a third of its length, so a restart would be visible in its time.
    Frames(10);
    float t = AnimatorOf("PlayOnce")->NormalizedTime();
    TargetNamed("PlayOnce")->Step(false);
    // The second press is neither counted nor saved up for later.
    EXPECT_EQ(ModuleOf("PlayOnce")->CurrentStep, 1);
    EXPECT_EQ(StateOf("PlayOnce"), "Act0");
    EXPECT_EQ(AnimatorOf("PlayOnce")->NormalizedTime(), t) << "not restarted";
    EXPECT_EQ(Back(), std::vector<std::string>{"Hide False"});
    Frames(10);
    EXPECT_TRUE(Back().empty()) << "still hidden";
    // Makes 32 frames since the first press, which is past the clip's 30. Had the second press
    // restarted it, the end would come only at frame 40 and the report below would be missing.
    Frames(12);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Step"}) << "one report for the one clip";
    EXPECT_EQ(Back(), std::vector<std::string>{"Show False"});
}

TEST_F(AnimationModuleTest,
       TheClipSpeaksThroughTheHandlerAndASkipSilencesFreezesAndReportsNextFrame) {
    Build();
    auto* skip = Find<FakeButtonSkip>();
    ASSERT_NE(skip->stepper, nullptr) << "a stepper registered itself";
    Voice();
    TargetNamed("PlayOnce")->Step(false);
    Frames(15);
    EXPECT_EQ(Voice(),
              std::vector<std::string>{"Play Speaker/Voice line0 loop=False volume=1 pitch=1"})
        << "id 0 speaks; id 4 is past the list and plays nothing";
    Stepper("PlayOnce")->SkipAnimation();
    EXPECT_EQ(Voice(), std::vector<std::string>{"Stop Speaker/Voice line0"});
    EXPECT_TRUE(Reports().empty());
    float t = AnimatorOf("PlayOnce")->NormalizedTime();
    Frames(1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Step"}) << "the next frame reports";
    EXPECT_EQ(Back(), (std::vector<std::string>{"Hide False", "Show False"}));
    Frames(30);
    EXPECT_EQ(AnimatorOf("PlayOnce")->NormalizedTime(), t) << "the picture stays frozen";
    EXPECT_TRUE(Reports().empty()) << "the frozen clip never reaches its end event";

    TargetNamed("PlayOnce")->Step(false);
    Frames(15);
    EXPECT_NEAR(AnimatorOf("PlayOnce")->NormalizedTime(), 15.0f / 30, 1e-5)
        << "the next clip at normal speed";
}

TEST_F(AnimationModuleTest, ASkipWhileIdleLetsTheNextStepReportAtOnce) {
    Build();
    Stepper("PlayOnce")->SkipAnimation();
    EXPECT_TRUE(Stepper("PlayOnce")->animationFinished);
    TargetNamed("PlayOnce")->Step(false);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Step"})
        << "in the same frame as the clip starts";
    EXPECT_EQ(Back(), (std::vector<std::string>{"Hide False", "Show False"}));
    EXPECT_TRUE(Stepper("PlayOnce")->allowStep);
    EXPECT_EQ(AnimatorOf("PlayOnce")->speed, 1.0f);
    Frames(32);
    EXPECT_TRUE(Reports().empty()) << "the clip's own end finds the step already reported";
}

TEST_F(AnimationModuleTest, AStepperOnANoneTargetNeverReportsButStillHidesAndShowsTheBackButton) {
    Build();
    StepAndPlay("PlayQuiet");
    StepAndPlay("PlayQuiet");
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Back(),
              (std::vector<std::string>{"Hide False", "Show False", "Hide False", "Show False"}));
    EXPECT_EQ(ModuleOf("PlayQuiet")->CurrentStep, 2);
}

TEST_F(AnimationModuleTest, RestoringAnUnavailableModuleHidesAndLocksEverythingBeneathIt) {
    Build();
    for (const char* name : {"PlayOnce", "ChangeOnce"}) {
        SCOPED_TRACE(name);
        TargetBase* module = ModuleOf(name);
        module->SetState(Data::StateTarget(name, Type::Is::No, Type::Is::Yes, 1, ""));
        for (auto* r : module->object().GetComponentsInChildren<Engine::SpriteRenderer>(true))
            EXPECT_FALSE(r->enabled) << r->object().name;
        for (auto* c : module->object().GetComponentsInChildren<Engine::Collider2D>(true))
            EXPECT_FALSE(c->enabled) << c->object().name;
        EXPECT_EQ(module->Transform(), module->object().FindChild("Picture"));
        module->SetState(Data::StateTarget(name, Type::Is::Yes, Type::Is::No, 1, ""));
        EXPECT_TRUE(module->object()
                        .FindPath("Picture/Shadow")
                        ->GetComponent<Engine::SpriteRenderer>()
                        ->enabled);
        EXPECT_FALSE(module->object()
                         .FindPath("Picture/Shadow")
                         ->GetComponent<Engine::Collider2D>()
                         ->enabled);
    }
}

TEST_F(AnimationModuleTest, AnAutomaticStepperPlaysItsFirstClipOnlyAtStepZero) {
    Build();
    auto* stepper = Stepper("PlayLoop");
    // At step 1 the first clip counts as already seen, so the automatic start must leave both the
    // animator and the back button alone.
    stepper->SetState(Data::StateTarget("PlayLoop", Type::Is::Yes, Type::Is::Yes, 1, ""));
    stepper->AutoTrigger();
    EXPECT_EQ(StateOf("PlayLoop"), "Rest");
    EXPECT_TRUE(Back().empty());
    // Back at step 0 the same call plays entry 0 and counts it, which shows that the step made the
    // difference above.
    stepper->SetState(Data::StateTarget("PlayLoop", Type::Is::Yes, Type::Is::Yes, 0, ""));
    stepper->AutoTrigger();
    EXPECT_EQ(StateOf("PlayLoop"), "Act0");
    EXPECT_EQ(stepper->CurrentStep, 1);
}

TEST_F(AnimationModuleTest, ModulesWithoutConfigurationAreReportedAndStayInert) {
    LogCapture log;
    Build(R"({"name": "Bare", "components": [{"type": "Target", "config": "Bare"}], "children": [
               {"name": "Nothing", "components": [{"type": "AnimationStepper"}, {"type": "BoxCollider2D"}]}]},
             {"name": "Lost", "components": [{"type": "Target", "config": "Blank"}], "children": [
               {"name": "Blank", "components": [{"type": "AnimationChanger"}]}]},)");
    std::vector<std::string> warnings = log.Warnings();
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "Config of AnimationStepper 'Nothing' is undefined!"),
              warnings.end());
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "Config of AnimationChanger 'Blank' is undefined!"),
              warnings.end());
    TargetNamed("Bare")->Step(false);
    ModuleOf("Bare")->AutoTrigger();
    ModuleOf("Bare")->SetState(Data::StateTarget("Bare", Type::Is::Yes, Type::Is::Yes, 2, ""));
    Frames(2);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Back().empty());
    EXPECT_EQ(ModuleOf("Bare")->CurrentStep, 0);
    Engine::Animator* other = AnimatorOf("ChangeOnce");
    ASSERT_NE(TargetNamed("Blank"), nullptr);
    TargetNamed("Blank")->Step(false);
    ModuleOf("Blank")->AutoTrigger();
    ModuleOf("Blank")->SetState(Data::StateTarget("Blank", Type::Is::No, Type::Is::No, 2, ""));
    Frames(2);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(ModuleOf("Blank")->CurrentStep, 0);
    EXPECT_EQ(other->CurrentState(), "Pose0") << "nothing of the others changes";
}

// Outside a level (no Screenplay) voice events play nothing, and a handler
// without a stepper above ignores the end event.
TEST(AnimationStepperHandlerTest, OutsideALevelEventsDoNothing) {
    Engine::World world;
    Engine::Object& o = world.CreateScene("S").CreateObject("Lonely");
    auto clip = Engine::AudioClip::Silent("line", 1);
    auto& handler = o.AddComponent<Module::AnimationStepperHandler>();
    // Gives the handler a line it could play, so the silence below is not due to an empty list.
    handler.soundVoice = {clip.get()};
    world.Frame(kFrame);
    // Clears what the first frame may have recorded, so that the final check sees the three events
    // alone.
    Engine::Audio::Of(world).ClearEvents();
    Engine::AnimationEventArg arg;
    for (const char* name : {"SoundVoice_Ani", "Step_Ani", "Marker_Ani"})
        EXPECT_TRUE(handler.OnAnimationEvent(name, arg)) << name << " is one of its operations";
    // An unknown name is answered with false, while the names above give true even though nothing
    // comes of them here.
    EXPECT_FALSE(handler.OnAnimationEvent("Ani_Step", arg));
    EXPECT_TRUE(Engine::Audio::Of(world).Lines().empty());
}

}  // namespace

namespace {

// What `adventure --check` says about animation, as it runs it: every asset
// loaded, each build scene built (not started), then the checks.
TEST(AnimationContentCheckTest, ClipsControllersPathsStatesAndStepperEndsAreChecked) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Room"]})");
    files.Add("assets/Wave.json", R"({"type": "AnimationClip", "length": 1, "events": [
        {"time": 1, "name": "Step_Ani"}, {"time": 2, "name": "Marker_Ani"}],
        "tracks": [{"property": "Rotation", "path": "Hand", "keys": [{"time": 0, "value": 0}]}]})");
    files.Add("assets/Nod.json", R"({"type": "AnimationClip", "length": 0.5})");
    files.Add("assets/Moves.json", R"({"type": "AnimatorController",
        "states": [{"name": "Wave", "clip": "Wave"}, {"name": "Nod", "clip": "Nod"}],
        "transitions": [{"from": "Wave", "to": "Nap", "exitTime": 1}]})");
    files.Add(
        "assets/Acts.json",
        R"({"type": "ConfigAnimationStepper", "name": "Acts", "animation": ["Wave", "Nod"]})");
    files.Add(
        "assets/Poses.json",
        R"({"type": "ConfigAnimationChanger", "name": "Poses", "animation": ["Nod", "Wave", "Spin"]})");
    files.Add("assets/Spin.json", R"({"type": "AnimationClip", "loop": true})");
    files.Add("assets/Lost.json",
              R"({"type": "ConfigAnimationChanger", "name": "Lost", "animation": ["Nod"]})");
    files.Add("scenes/Room.json", R"({"objects": [{"name": "Room", "children": [
        {"name": "Actor", "components": [{"type": "AnimationStepper", "config": "Acts"}], "children": [
          {"name": "Body", "components": [{"type": "Animator", "controller": "Moves"}, {"type": "SpriteRenderer"}]}]},
        {"name": "Door", "components": [{"type": "AnimationChanger", "config": "Poses"},
          {"type": "Animator", "controller": "Moves"}], "children": [{"name": "Hand"}]},
        {"name": "Empty", "components": [{"type": "AnimationChanger", "config": "Lost"}]}]}]})");
    auto content = Engine::Content::FromMemory(files);
    ASSERT_TRUE(content);
    LogCapture log;
    content->assets().LoadAll();
    Engine::World world(content.get());
    Engine::Scene& scene = world.CreateScene("check");
    ASSERT_TRUE(content->BuildScene("Room", scene));
    int inScene = CheckSceneAnimation(scene, "scenes/Room.json");
    int inAssets = CheckAnimationAssets(*content);
    EXPECT_EQ(inScene, 3);
    EXPECT_EQ(inAssets, 3);
    std::vector<std::string> warnings = log.Warnings();
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(
        warnings,
        (std::vector<std::string>{
            "assets/Acts.json: animation[1] names the clip 'Nod', which never calls Step_Ani: the "
            "stepper "
            "would wait until skipped",
            "assets/Moves.json: asset 'Moves', field 'transitions[0].to': unknown state 'Nap'; the "
            "transition is left out",
            "assets/Wave.json: asset 'Wave', field 'events': the event 'Marker_Ani' at 2 s lies "
            "outside "
            "the clip (0 to 1 s) and never fires",
            "scenes/Room.json: object 'Room/Actor/Body', component Animator, field 'controller': "
            "state "
            "'Wave', clip 'Wave', tracks[0].path 'Hand' names no object beneath 'Body'",
            "scenes/Room.json: object 'Room/Door', component AnimationChanger, field 'config': "
            "animation[2] names the clip 'Spin', but the controller 'Moves' of its animator has no "
            "state of "
            "that name",
            "scenes/Room.json: object 'Room/Empty', component AnimationChanger, field 'config': "
            "there is "
            "no Animator on it or beneath it",
        }));
    // The Door's own animator finds its Hand, and the stepper's states exist: nothing said about
    // them.
}

}  // namespace
