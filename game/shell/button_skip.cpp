#include "game/shell/button_skip.h"

#include "game/shell/button_back.h"

namespace Game {

void ButtonSkip::Awake() {
    Dashboard::TakeParts(*this, "ButtonSkip", config, spriteRenderer, circleCollider2D);
    userInput = std::make_unique<UserInput>(world());
}

void ButtonSkip::Update() {
    if (!config) return;  // reported at creation
    Dashboard::ShowRollover(object(), *config, spriteRenderer.Get(), *userInput);
    if (!userInput->Press(object())) return;
    Module::AnimationStepper* stepper = AnimationStepper.Get();
    if (!stepper) return;
    // Spent: the collider stays off for the rest of the scene.
    if (Engine::CircleCollider2D* collider = circleCollider2D.Get()) collider->enabled = false;
    stepper->SkipAnimation();
    Dashboard::PlaySound(*config);
}

}  // namespace Game
