// AnimationStepper: a target whose steps are performances. A step plays clip i
// of the configuration from its start, hides the view's back button and refuses
// further steps until the clip raises its end event (Step_Ani, through the
// AnimationStepperHandler on the animated object) or the player skips it; then,
// in the waiting routine, it reports (unless its Target's trigger is None),
// shows the back button again and takes steps again.
//
// The stepper's object must be a direct child of its Target's object (the
// routine reads the trigger there); the animated picture with its Animator,
// the handler and the colliders are beneath the stepper.
#pragma once

#include <vector>

#include "engine/animation/animation_assets.h"
#include "engine/animation/animator.h"
#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/asset.h"
#include "game/data/types.h"
#include "game/module/animated_module.h"

namespace Game::Data {

class ConfigAnimationStepper : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigAnimationStepper";
    std::string name;
    Type::Mode mode = Type::Mode::Once;
    std::vector<const Engine::AnimationClip*> animation;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigAnimationStepper::name);
        f("mode", &ConfigAnimationStepper::mode);
        f("animation", &ConfigAnimationStepper::animation);
    }
};

}  // namespace Game::Data

namespace Game::Module {

class AnimationStepper;

// The screen's skip button, as the stepper sees it: the stepper that activated
// last registers itself, and a press calls its SkipAnimation.
class IButtonSkip : public Engine::Component {
  public:
    virtual void SetAnimationStepper(AnimationStepper* stepper) = 0;
};

class AnimationStepper : public AnimatedModule {
  public:
    static constexpr std::string_view kTypeName = "Game.Module.AnimationStepper";

    const Data::ConfigAnimationStepper* config = nullptr;  // authored
    bool animationFinished = false;                        // the running clip ended or was skipped
    Type::Condition conditionAfterAimation = Type::Condition::Step;
    Engine::Ref<IButtonSkip> buttonSkip;
    bool allowStep = true;  // false while a clip runs

    template <typename F>
    static void Fields(F& f) {
        f("config", &AnimationStepper::config);
    }

    void Awake() override;
    void Start() override;
    // Step (clamped or wrapped by mode), visibility and input; the animator is left alone.
    void SetState(const Data::StateTarget& state) override;
    // Plays the first clip when the stepper is still at step 0.
    void AutoTrigger() override;
    // A clip that cannot play (unknown asset, no animator, no such state) is
    // reported and its step ends in the same frame, as if skipped.
    void Step(bool successful) override;

    // The skip button's press: the voice falls silent, the picture freezes, the
    // waiting routine reports in its next check.
    void SkipAnimation();
    // An animation event on the stepper's own object: the clip has ended.
    void AnimationStep() { animationFinished = true; }
    bool OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg& arg) override;

  private:
    int ClipCount() const { return config ? static_cast<int>(config->animation.size()) : 0; }
    void AfterAnimation();
};

// On the animated object: the operations that a stepper's clips call.
class AnimationStepperHandler : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Module.AnimationStepperHandler";

    std::vector<const Engine::AudioClip*> soundVoice;  // authored

    template <typename F>
    static void Fields(F& f) {
        f("soundVoice", &AnimationStepperHandler::soundVoice);
    }

    // The clip's end: the nearest stepper at or above takes it as finished.
    void Step_Ani();
    // Speaks soundVoice[id] on the Voice channel (within a level, for a known id).
    void SoundVoice_Ani(int id);
    // A marker clips may carry; does nothing.
    void Marker_Ani() {}
    bool OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg& arg) override;
};

}  // namespace Game::Module
