#include "game/services/user_input.h"

#include "engine/core/camera.h"
#include "engine/input/input.h"
#include "engine/physics2d/physics2d.h"

namespace Game {

using Engine::TouchPhase;
using Engine::Vector2;

bool UserInput::IsMobile() const { return world_->input.device == Engine::Device::Touch; }

Vector2 UserInput::ToWorld(Vector2 pixels) const { return Engine::ScreenToWorld(*world_, pixels); }

// Every reader of the pointer asks about the same point: one query serves them
// all, tested again where a collider changed since (engine/physics2d/physics2d.h).
bool UserInput::DetectCollision(const Engine::Object& target, Vector2 coordinates) {
    for (Engine::Collider2D* c : Engine::Physics2D::OverlapPointAllShared(*world_, coordinates))
        if (&c->object() == &target) return true;
    return false;
}

bool UserInput::Rollover(const Engine::Object& target) {
    const Engine::Input& in = world_->input;
    if (!IsMobile()) return DetectCollision(target, ToWorld(in.mousePosition()));
    if (in.touchCount() == 0) return false;
    const Engine::Touch& t = in.GetTouch(0);
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Canceled) return false;
    return DetectCollision(target, ToWorld(t.position));
}

bool UserInput::Press(const Engine::Object& target) {
    const Engine::Input& in = world_->input;
    if (in.pointerCaptured()) return false;  // the press is the UI's
    if (!IsMobile())
        return in.GetMouseButtonDown() && DetectCollision(target, ToWorld(in.mousePosition()));
    if (in.touchCount() == 0) return false;
    const Engine::Touch& t = in.GetTouch(0);
    return t.phase == TouchPhase::Began && DetectCollision(target, ToWorld(t.position));
}

bool UserInput::Drag(const Engine::Object& target, Vector2& coordinates) {
    const Engine::Input& in = world_->input;
    if (in.pointerCaptured()) return dragNow = false;
    if (!IsMobile()) {
        coordinates = ToWorld(in.mousePosition());
        if (in.GetMouseButtonDown())
            dragNow = DetectCollision(target, coordinates);
        else if (in.GetMouseButtonUp())
            dragNow = false;
        return dragNow;
    }
    if (in.touchCount() == 0) return dragNow;  // the last coordinates stay
    const Engine::Touch& t = in.GetTouch(0);
    coordinates = ToWorld(t.position);
    if (t.phase == TouchPhase::Began)
        dragNow = DetectCollision(target, coordinates);
    else if (t.phase == TouchPhase::Ended)
        dragNow = false;
    return dragNow;
}

bool UserInput::PressNoColliders(Vector2& coordinates) {
    const Engine::Input& in = world_->input;
    if (in.pointerCaptured()) return false;
    if (!IsMobile()) {
        if (!in.GetMouseButtonDown()) return false;
        return NoColliders(coordinates, in.mousePosition());
    }
    // A held finger asks every frame, so that the walker follows it.
    if (in.touchCount() == 0) return false;
    return NoColliders(coordinates, in.GetTouch(0).position);
}

bool UserInput::NoColliders(Vector2& coordinates, Vector2 coordinatesScreen) {
    coordinates = ToWorld(coordinatesScreen);
    const std::vector<Engine::Collider2D*>& hits =
        Engine::Physics2D::OverlapPointAllShared(*world_, coordinates);
    if (hits.empty()) return true;
    const Engine::Collider2D* hit = hits.front();
    for (auto& c : hit->object().components())
        if (dynamic_cast<const GroundPressBlocker*>(c.get())) return false;
    return true;
}

}  // namespace Game
