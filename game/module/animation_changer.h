// AnimationChanger: a target whose steps are states of its animator. Entering
// step i switches the animator to the state named after clip i of the
// configuration at once, and the step's report (Step, or Finish from the last
// clip on in Once mode) goes out before the picture switches.
//
// The module sits on a child of its Target; the animated picture, its Animator
// and its colliders are beneath the module (the first Animator found is used).
#pragma once

#include "engine/animator.h"
#include "engine/ref.h"
#include "game/core/config.h"
#include "game/core/target_base.h"

namespace Game::Module {

class AnimationChanger : public TargetBase {
public:
    static constexpr std::string_view kTypeName = "Game.Module.AnimationChanger";

    const Data::ConfigAnimationChanger* config = nullptr;  // authored
    Engine::Ref<Engine::Animator> animator;                // the first on the module or beneath

    template <typename F>
    static void Fields(F& f) {
        f("config", &AnimationChanger::config);
    }

    void Awake() override;
    void Start() override;
    // The first collider on the module or beneath it, and that collider's object.
    Engine::Collider2D* Collider() const override;
    const Engine::Object* Transform() const override;
    // Step (clamped or wrapped by mode), visibility, input, and the step's state.
    void SetState(const Data::StateTarget& state) override;
    // Every picture and every collider of the module and its children.
    void Available(bool available) override;
    void Interactive(bool interactive) override;
    void Step(bool successful) override;

private:
    int ClipCount() const { return config ? static_cast<int>(config->animation.size()) : 0; }
    // The state of clip CurrentStep, without restarting it when it already plays.
    void ShowStep();
};

}  // namespace Game::Module
