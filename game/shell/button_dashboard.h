// The dashboard buttons' configuration (the back and skip buttons): their
// pictures and their sound.
#pragma once

#include "engine/base/math.h"
#include "engine/core/asset.h"
#include "game/data/types.h"

namespace Game::Data {

class ConfigButtonDashboard : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigButtonDashboard";
    std::string name;
    const Engine::Sprite* imageDefault = nullptr;
    const Engine::Sprite* imageRollover = nullptr;
    const Engine::AudioClip* soundButton = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigButtonDashboard::name);
        f("imageDefault", &ConfigButtonDashboard::imageDefault);
        f("imageRollover", &ConfigButtonDashboard::imageRollover);
        f("soundButton", &ConfigButtonDashboard::soundButton);
    }
};

}  // namespace Game::Data
