#pragma once

#include "engine/ref.h"
#include "engine/visual.h"
#include "game/core/config.h"
#include "game/core/target_base.h"

namespace Engine {
class Collider2D;
}

namespace Game::Module {

// RemoteStepReceiver: counts steps sent from elsewhere (remote Step commands raise
// its recorded step) and shows one picture per count; a press reports whether
// the count is complete.
class RemoteStepReceiver : public TargetBase {
public:
    static constexpr std::string_view kTypeName = "Game.Module.RemoteStepReceiver";

    const Data::ConfigRemoteStepReceiver* config = nullptr;  // authored
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Engine::Collider2D> collider2d;

    template <typename F>
    static void Fields(F& f) {
        f("config", &RemoteStepReceiver::config);
    }

    void Awake() override;
    void SetState(const Data::StateTarget& state) override;
    void Available(bool available) override;
    void Interactive(bool interactive) override;
    void Step(bool successful) override;

private:
    void ShowImage();
};

}  // namespace Game::Module
