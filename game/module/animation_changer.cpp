#include "game/module/animation_changer.h"

#include "engine/base/log.h"
#include "game/module/picture_module.h"

namespace Game::Module {

void AnimationChanger::Awake() {
    if (!config)
        Engine::Log::Warning("Config of AnimationChanger '{0}' is undefined!", object().name);
    AnimatedModule::Awake();
}

void AnimationChanger::Start() {
    if (ClipCount() > 0) ShowStep();
}

void AnimationChanger::ShowStep() {
    if (CurrentStep < 0 || CurrentStep >= ClipCount()) return;
    const Engine::AnimationClip* clip = config->animation[static_cast<size_t>(CurrentStep)];
    if (Engine::Animator* a = animator.Get(); a && clip) a->Play(clip->assetName);
}

void AnimationChanger::SetState(const Data::StateTarget& state) {
    if (!config) return;  // reported at creation; inert
    CurrentStep = FitStep(state.step, ClipCount(), config->mode);
    ApplyVisibility(state);
    ShowStep();
}

void AnimationChanger::Step(bool) {
    if (!config) return;  // reported at creation; inert
    int n = ClipCount();
    // Once mode counts on past the last clip (a restore clamps it); the picture stays.
    Command(AdvanceStep(CurrentStep, n, config->mode));
    ShowStep();
}

}  // namespace Game::Module
