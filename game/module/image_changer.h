// ImageChanger: a target whose picture changes to the next image of a list at
// each step, reporting Step, and Finish on reaching the last image (Once mode).
#pragma once

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/asset.h"
#include "game/data/types.h"
#include "game/module/picture_module.h"

namespace Game::Data {

class ConfigImageChanger : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigImageChanger";
    std::string name;
    Type::Mode mode = Type::Mode::Once;
    std::vector<const Engine::Sprite*> image;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigImageChanger::name);
        f("mode", &ConfigImageChanger::mode);
        f("image", &ConfigImageChanger::image);
    }
};

}  // namespace Game::Data

namespace Game {
class Target;
}

namespace Game::Module {

class ImageChanger : public PictureModule {
  public:
    static constexpr std::string_view kTypeName = "Game.Module.ImageChanger";

    const Data::ConfigImageChanger* config = nullptr;  // authored
    Engine::Ref<Target> target;                        // the nearest target at or above

    template <typename F>
    static void Fields(F& f) {
        f("config", &ImageChanger::config);
    }

    void Awake() override;
    void Start() override { ShowImage(); }
    void SetState(const Data::StateTarget& state) override;
    void Step(bool successful) override;

  private:
    int ImageCount() const;
    void ShowImage();
    bool Silent() const;  // its target is never started by the player: no reports
};

}  // namespace Game::Module
