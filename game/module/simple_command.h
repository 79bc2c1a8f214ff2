// SimpleCommand: a target that reports Finish each time it is stepped.
#pragma once

#include "engine/ref.h"
#include "engine/visual.h"
#include "game/core/target_base.h"

namespace Engine {
class Collider2D;
}

namespace Game::Module {

class SimpleCommand : public TargetBase {
public:
    static constexpr std::string_view kTypeName = "Game.Module.SimpleCommand";

    // Its picture and touch area, on its own object.
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Engine::Collider2D> collider2d;

    void Awake() override;
    // Only visibility and input come back; the step stays 0.
    void SetState(const Data::StateTarget& state) override { ApplyVisibility(state); }
    void Available(bool available) override;
    void Interactive(bool interactive) override;
    void Step(bool) override { Command(Type::Condition::Finish); }
};

}  // namespace Game::Module
