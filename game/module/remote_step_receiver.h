#pragma once

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/asset.h"
#include "game/data/types.h"
#include "game/module/picture_module.h"

namespace Game::Data {

class ConfigRemoteStepReceiver : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigRemoteStepReceiver";
    std::string name;
    int32_t steps = 0;
    std::vector<const Engine::Sprite*> image;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigRemoteStepReceiver::name);
        f("steps", &ConfigRemoteStepReceiver::steps);
        f("image", &ConfigRemoteStepReceiver::image);
    }
};

}  // namespace Game::Data

namespace Game {
class Target;
}

namespace Game::Module {

// RemoteStepReceiver: counts steps sent from elsewhere (remote Step commands raise
// its recorded step) and shows one picture per count; a press reports whether
// the count is complete.
class RemoteStepReceiver : public PictureModule {
  public:
    static constexpr std::string_view kTypeName = "Game.Module.RemoteStepReceiver";

    const Data::ConfigRemoteStepReceiver* config = nullptr;  // authored
    Engine::Ref<Target> target;                              // the nearest target at or above

    template <typename F>
    static void Fields(F& f) {
        f("config", &RemoteStepReceiver::config);
    }

    void Awake() override;
    void SetState(const Data::StateTarget& state) override;
    void Step(bool successful) override;

  private:
    void ShowImage();
};

}  // namespace Game::Module
