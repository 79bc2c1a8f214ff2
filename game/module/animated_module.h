// The base of the modules whose picture is animated: the module sits on a child
// of its Target, and the animated picture with its Animator and its colliders
// lies beneath it. Showing switches every picture beneath the module, input
// every collider; pointer tests use the first collider.
#pragma once

#include "engine/animation/animator.h"
#include "engine/base/ref.h"
#include "game/core/target_base.h"

namespace Game::Module {

class AnimatedModule : public TargetBase {
  public:
    Engine::Ref<Engine::Animator> animator;  // the first on the module or beneath

    void Awake() override;  // finds the animator
    // The first collider on the module or beneath it (Transform is its object).
    Engine::Collider2D* Collider() const override;
    // Every picture and every collider of the module and its children.
    void Available(bool available) override;
    void Interactive(bool interactive) override;
};

}  // namespace Game::Module
