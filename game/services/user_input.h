// The pointer reader every interactive component owns: is the pointer over
// me, was I pressed this frame, am I dragged, was empty ground pressed.
//
// Mouse platforms (browser, desktop) read the mouse and its primary button;
// touch platforms read only the first touch. Positions go from screen pixels
// to world units through the main camera, and "over me" is a point query
// against the 2D colliders: only colliders on the asking object itself count,
// not those of its children. Every reader asks about the same point, so they
// share one query (Physics2D::OverlapPointAllShared); what a reader's update
// changed is still seen by the readers that ask after it.
#pragma once

#include "engine/base/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Game {

// Marks the components whose colliders hide the ground from PressNoColliders:
// collectibles, target modules and the inventory inherit it beside Component.
class GroundPressBlocker {
  public:
    virtual ~GroundPressBlocker() = default;
};

class UserInput {
  public:
    explicit UserInput(const Engine::World& world) : world_(&world) {}

    // From the frame a drag began on the asking object until the pointer is released.
    bool dragNow = false;

    bool Rollover(const Engine::Object& target);
    bool Press(const Engine::Object& target);
    // Writes the pointer's world position; returns dragNow after this frame's update.
    bool Drag(const Engine::Object& target, Engine::Vector2& coordinates);
    bool PressNoColliders(Engine::Vector2& coordinates);
    // Writes the world point of `coordinatesScreen` (pixels); false when the first
    // collider there belongs to a GroundPressBlocker.
    bool NoColliders(Engine::Vector2& coordinates, Engine::Vector2 coordinatesScreen);
    // A collider on `target` itself contains the world point.
    bool DetectCollision(const Engine::Object& target, Engine::Vector2 coordinates);
    bool IsMobile() const;

  private:
    Engine::Vector2 ToWorld(Engine::Vector2 pixels) const;
    const Engine::World* world_;
};

}  // namespace Game
