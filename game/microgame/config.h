// A micro game's configuration asset.
#pragma once

#include "engine/base/math.h"
#include "engine/core/asset.h"
#include "game/data/types.h"

namespace Game::Data {

class ConfigMicroGame : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigMicroGame";
    std::string name;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigMicroGame::name);
    }
};

}  // namespace Game::Data
