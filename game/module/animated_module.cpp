#include "game/module/animated_module.h"

#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"

namespace Game::Module {

void AnimatedModule::Awake() { animator = object().GetComponentInChildren<Engine::Animator>(true); }

Engine::Collider2D* AnimatedModule::Collider() const {
    return object().GetComponentInChildren<Engine::Collider2D>(true);
}

void AnimatedModule::Available(bool available) {
    for (auto* r : object().GetComponentsInChildren<Engine::SpriteRenderer>(true))
        r->enabled = available;
}

void AnimatedModule::Interactive(bool interactive) {
    for (auto* c : object().GetComponentsInChildren<Engine::Collider2D>(true))
        c->enabled = interactive;
}

}  // namespace Game::Module
