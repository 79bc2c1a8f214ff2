// A waypoint: a 2D trigger area on a child of a target. When the walking
// character walks into it, the character stops there and the waypoint's
// special commands are sent (usually a navigation to the next screen). Its
// target switches the collider with its availability (IWaypoint).
//
// At creation the object takes its configuration's name; a waypoint without
// configuration says "Waypoint 'config' is undefined" and only stops the
// character.
#pragma once

#include <string_view>

#include "engine/base/math.h"
#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "game/core/commands.h"
#include "game/core/links.h"
#include "game/data/types.h"

namespace Game::Data {

class ConfigWaypoint : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigWaypoint";
    std::string name;
    std::vector<CommandSpecial> commandSpecial;
    Engine::Vector2 coordinatesPuppet;
    Type::Direction directionPuppet = Type::Direction::None;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigWaypoint::name);
        f("commandSpecial", &ConfigWaypoint::commandSpecial);
        f("coordinatesPuppet", &ConfigWaypoint::coordinatesPuppet);
        f("directionPuppet", &ConfigWaypoint::directionPuppet);
    }
};

}  // namespace Game::Data

namespace Game {

class Waypoint : public IWaypoint {
  public:
    static constexpr std::string_view kTypeName = "Game.Waypoint";

    const Data::ConfigWaypoint* config = nullptr;  // authored

    template <typename F>
    static void Fields(F& f) {
        f("config", &Waypoint::config);
    }

    void Awake() override;
    // Every collider on the waypoint's own object.
    void EnableCollider(bool enabled) override;
};

}  // namespace Game
