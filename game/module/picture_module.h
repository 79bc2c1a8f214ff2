// The base of the modules that show one picture and take input through one
// collider on their own object: showing hides or shows the picture, input
// switches the collider.
#pragma once

#include "engine/base/ref.h"
#include "engine/core/visual.h"
#include "game/core/target_base.h"

namespace Engine {
class Collider2D;
}

namespace Game::Module {

class PictureModule : public TargetBase {
  public:
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Engine::Collider2D> collider2d;

    void Awake() override;
    void Available(bool available) override;
    void Interactive(bool interactive) override;
};

// A recorded step brought into a list of `count` entries: wrapped in Loop mode,
// held at the last entry in Once mode.
int FitStep(int step, int count, Type::Mode mode);

// Moves a step on in a list of `count` entries and says what the step reports:
// Loop mode wraps past the last entry and always reports Step; otherwise the
// count goes on and the entry before the end reports Finish.
Type::Condition AdvanceStep(int32_t& step, int count, Type::Mode mode);

}  // namespace Game::Module
