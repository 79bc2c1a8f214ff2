#include "game/module/animation_stepper.h"

#include "engine/base/log.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "game/core/screenplay.h"
#include "game/core/target.h"
#include "game/module/picture_module.h"
#include "game/services/speaker.h"

namespace Game::Module {

// ---- AnimationStepper

void AnimationStepper::Awake() {
    if (!config)
        Engine::Log::Warning("Config of AnimationStepper '{0}' is undefined!", object().name);
    AnimatedModule::Awake();
}

void AnimationStepper::Start() {
    // With several steppers on a screen, the one that starts last is skipped.
    if (IButtonSkip* button = world().FindFirst<IButtonSkip>()) {
        buttonSkip = button;
        button->SetAnimationStepper(this);
    }
}

void AnimationStepper::SetState(const Data::StateTarget& state) {
    if (!config) return;  // reported at creation; inert
    CurrentStep = FitStep(state.step, ClipCount(), config->mode);
    ApplyVisibility(state);
}

void AnimationStepper::AutoTrigger() {
    if (config && CurrentStep == 0) Step(true);
}

void AnimationStepper::Step(bool) {
    if (!config || !allowStep) return;  // inert, or a clip is running
    int n = ClipCount();
    if (CurrentStep < 0 || CurrentStep >= n) return;
    const Engine::AnimationClip* clip = config->animation[static_cast<size_t>(CurrentStep)];
    Engine::Animator* a = animator.Get();
    if (!a || !clip || !a->Play(clip->assetName, 0, 0)) {
        // No clip would ever end this step: it ends at once, so the player is not trapped.
        Engine::Log::Warning(
            "AnimationStepper '{0}' cannot play animation[{1}] of '{2}'; the step ends at once",
            object().Path(), CurrentStep, config->name);
        animationFinished = true;
    }
    conditionAfterAimation = AdvanceStep(CurrentStep, n, config->mode);
    Back(Type::ButtonDashboard::Hide, false);
    allowStep = false;
    // The first check runs now: a skip made while idle lets this step report at once.
    StartRoutine(Engine::Routine().WaitUntil([this] { return animationFinished; }).Do([this] {
        AfterAnimation();
    }));
    if (a) a->speed = 1;  // undoes the freeze of an earlier skip
}

void AnimationStepper::AfterAnimation() {
    const Engine::Object* parent = object().parent();
    const Target* target = parent ? parent->GetComponent<Target>() : nullptr;
    // With no parent, Target or config the step still reports.
    bool silent = target && target->config && target->config->trigger == Type::Trigger::None;
    // allowStep is still false, so a Step call made while the command runs is refused.
    if (!silent) Command(conditionAfterAimation);
    Back(Type::ButtonDashboard::Show, false);
    allowStep = true;
    animationFinished = false;
}

void AnimationStepper::SkipAnimation() {
    if (Speaker* speaker = Screenplay::TheSpeaker()) speaker->Stop(Type::Mix::Voice);
    // At speed 0 the clip cannot reach its end event, so the flag below ends the step instead.
    if (Engine::Animator* a = animator.Get()) a->speed = 0;
    animationFinished = true;
}

bool AnimationStepper::OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg&) {
    if (name != "AnimationStep") return false;
    AnimationStep();
    return true;
}

// ---- AnimationStepperHandler

void AnimationStepperHandler::Step_Ani() {
    if (AnimationStepper* stepper = GetComponentInParent<AnimationStepper>())
        stepper->animationFinished = true;
}

void AnimationStepperHandler::SoundVoice_Ani(int id) {
    // With 3 lines, ids 0 to 2 speak; -1 or 3 is ignored.
    if (id < 0 || id >= static_cast<int>(soundVoice.size())) return;
    if (Speaker* speaker = Screenplay::TheSpeaker())
        speaker->Play(Type::Mix::Voice, soundVoice[static_cast<size_t>(id)], false, 1, 1);
}

bool AnimationStepperHandler::OnAnimationEvent(std::string_view name,
                                               const Engine::AnimationEventArg& arg) {
    if (name == "Step_Ani")
        Step_Ani();
    else if (name == "SoundVoice_Ani")
        SoundVoice_Ani(arg.intParameter);
    else if (name == "Marker_Ani")
        Marker_Ani();
    else
        return false;
    return true;
}

}  // namespace Game::Module
