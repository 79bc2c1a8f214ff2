#include "engine/core/camera.h"

#include "engine/core/world.h"

namespace Engine {

namespace {
Vector2 ToWorld(const Display& d, Vector2 centre, float size, Vector2 px) {
    float h = size * 2, w = h * d.aspect();
    return {centre.x + (px.x / d.width - 0.5f) * w, centre.y + (px.y / d.height - 0.5f) * h};
}
Vector2 ToScreen(const Display& d, Vector2 centre, float size, Vector2 p) {
    float h = size * 2, w = h * d.aspect();
    return {((p.x - centre.x) / w + 0.5f) * d.width, ((p.y - centre.y) / h + 0.5f) * d.height};
}
constexpr float kDesignHalfHeight = 4.5f;
}  // namespace

float Camera::aspect() const { return world().display.aspect(); }

Vector2 Camera::ScreenToWorld(Vector2 pixels) const {
    return ToWorld(world().display, object().WorldPosition().xy(), orthographicSize, pixels);
}

Vector2 Camera::WorldToScreen(Vector2 p) const {
    return ToScreen(world().display, object().WorldPosition().xy(), orthographicSize, p);
}

std::vector<Camera*>& Camera::Existing(const World& world) { return existing_.In(world); }

Camera::Camera() : listedIn_(&WorldSlots::Running()) { existing_.In(*listedIn_).push_back(this); }

Camera::~Camera() {
    // A camera on no object may outlive the world it was listed in.
    if (WorldSlots::Alive(listedIn_)) std::erase(existing_.In(*listedIn_), this);
}

Camera* Camera::Main(const World& world) { return world.MainCamera(); }

Vector2 ScreenToWorld(const World& world, Vector2 pixels) {
    if (Camera* c = Camera::Main(world)) return c->ScreenToWorld(pixels);
    return ToWorld(world.display, {}, kDesignHalfHeight, pixels);
}

Vector2 WorldToScreen(const World& world, Vector2 p) {
    if (Camera* c = Camera::Main(world)) return c->WorldToScreen(p);
    return ToScreen(world.display, {}, kDesignHalfHeight, p);
}

}  // namespace Engine
