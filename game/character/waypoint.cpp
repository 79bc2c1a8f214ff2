#include "game/character/waypoint.h"

#include "engine/base/log.h"
#include "engine/physics2d/physics2d.h"

namespace Game {

void Waypoint::Awake() {
    if (!config) {
        Engine::Log::Warning("Waypoint 'config' is undefined");
        return;
    }
    object().name = config->name;
}

void Waypoint::EnableCollider(bool enabled) {
    for (auto& c : object().components())
        if (auto* collider = dynamic_cast<Engine::Collider2D*>(c.get()))
            collider->enabled = enabled;
}

}  // namespace Game
