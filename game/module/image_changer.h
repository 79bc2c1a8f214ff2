// ImageChanger: a target whose picture changes to the next image of a list at
// each step, reporting Step, and Finish on reaching the last image (Once mode).
#pragma once

#include "engine/ref.h"
#include "engine/visual.h"
#include "game/core/config.h"
#include "game/core/target_base.h"

namespace Engine {
class Collider2D;
}

namespace Game {
class Target;
}

namespace Game::Module {

class ImageChanger : public TargetBase {
public:
    static constexpr std::string_view kTypeName = "Game.Module.ImageChanger";

    const Data::ConfigImageChanger* config = nullptr;  // authored
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Engine::Collider2D> collider2d;
    Engine::Ref<Target> target;  // the nearest target at or above

    template <typename F>
    static void Fields(F& f) {
        f("config", &ImageChanger::config);
    }

    void Awake() override;
    void Start() override { ShowImage(); }
    void SetState(const Data::StateTarget& state) override;
    void Available(bool available) override;
    void Interactive(bool interactive) override;
    void Step(bool successful) override;

private:
    int ImageCount() const;
    void ShowImage();
    bool Silent() const;  // its target is never started by the player: no reports
};

}  // namespace Game::Module
