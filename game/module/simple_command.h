// SimpleCommand: a target that reports Finish each time it is stepped.
#pragma once

#include "engine/base/math.h"
#include "engine/core/asset.h"
#include "game/data/types.h"
#include "game/module/picture_module.h"

namespace Game::Data {

class ConfigSimpleCommand : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigSimpleCommand";
    std::string name;
    const Engine::Sprite* image = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigSimpleCommand::name);
        f("image", &ConfigSimpleCommand::image);
    }
};

}  // namespace Game::Data

namespace Game::Module {

class SimpleCommand : public PictureModule {
  public:
    static constexpr std::string_view kTypeName = "Game.Module.SimpleCommand";

    // Only visibility and input come back; the step stays 0.
    void SetState(const Data::StateTarget& state) override { ApplyVisibility(state); }
    void Step(bool) override { Command(Type::Condition::Finish); }
};

}  // namespace Game::Module
