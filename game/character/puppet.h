// The walking character's view: its configuration, animator and collider, on a
// child of a place's screen object. Its controller is the Puppeteer.
#pragma once

#include <string_view>

#include "engine/object.h"
#include "game/core/config.h"

namespace Game {

class Puppet : public Engine::Component {
public:
    static constexpr std::string_view kTypeName = "Game.Puppet";

    const Data::ConfigPuppet* config = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("config", &Puppet::config);
    }
};

}  // namespace Game
