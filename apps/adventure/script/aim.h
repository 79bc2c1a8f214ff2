// Where the pointer commands press: points of the design frame and objects
// found by name.
#pragma once

#include <string>

#include "engine/base/math.h"
#include "engine/core/world.h"

namespace Engine {
class Collider2D;
}

namespace Adventure {

// A point of the 16 x 9 design frame in world units.
Engine::Vector2 DesignToWorld(double x, double y);
// The first object of that name whose collider takes part in queries, or null.
Engine::Collider2D* LiveCollider(const Engine::World& world, const std::string& name);
// The first object of that name with a UI rect laid out this frame, or null.
const Engine::Object* LiveWidget(const Engine::World& world, const std::string& name);
// Where `tap NAME` presses, in pixels: the live collider's centre, else the
// UI rect's; false when there is neither.
bool AimPoint(Engine::World& world, const std::string& name, Engine::Vector2& px);
bool OnScreen(const Engine::World& world, Engine::Vector2 px);

}  // namespace Adventure
