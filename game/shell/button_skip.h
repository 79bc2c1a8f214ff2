// ButtonSkip: the dashboard button that cuts short the running stepper
// animation. The stepper that activated last registers itself
// (SetAnimationStepper); one press disables the button's collider for the rest
// of the scene, skips that stepper's animation and plays soundButton. Without a
// registered (or still living) stepper a press does nothing. Picture by
// rollover and reporting of missing parts as for ButtonBack (button_back.h).
#pragma once

#include <memory>

#include "engine/base/ref.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "game/module/animation_stepper.h"
#include "game/services/user_input.h"
#include "game/shell/button_dashboard.h"

namespace Game {

class ButtonSkip : public Module::IButtonSkip {
  public:
    static constexpr std::string_view kTypeName = "Game.ButtonSkip";

    const Data::ConfigButtonDashboard* config = nullptr;  // authored
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Engine::CircleCollider2D> circleCollider2D;
    std::unique_ptr<UserInput> userInput;
    Engine::Ref<Module::AnimationStepper> AnimationStepper;  // set by the stepper

    template <typename F>
    static void Fields(F& f) {
        f("config", &ButtonSkip::config);
    }

    void Awake() override;
    void Update() override;
    void SetAnimationStepper(Module::AnimationStepper* stepper) override {
        AnimationStepper = stepper;
    }
};

}  // namespace Game
