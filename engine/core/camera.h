// The orthographic 2D camera, and the display it draws to.
#pragma once

#include <vector>

#include "engine/base/math.h"
#include "engine/core/object.h"
#include "engine/core/world_local.h"

namespace Engine {

class World;

// The size of what is drawn, in pixels; set by the backend (window, canvas).
struct Display {
    int width = 1600;
    int height = 900;
    float aspect() const { return height > 0 ? static_cast<float>(width) / height : 1.0f; }
};

// Looks at its object's position; shows `orthographicSize` world units above
// and below the centre, and as much sideways as the display's aspect allows.
class Camera : public Component {
  public:
    static constexpr std::string_view kTypeName = "Engine.Camera";
    Camera();
    ~Camera() override;
    float orthographicSize = 4.5f;  // half the visible height: the 16 x 9 frame at 16:9
    Color background{0, 0, 0, 1};

    template <typename F>
    static void Fields(F& f) {
        f("orthographicSize", &Camera::orthographicSize);
        f("background", &Camera::background);
    }

    float aspect() const;
    Vector2 ScreenToWorld(Vector2 pixels) const;
    Vector2 WorldToScreen(Vector2 world) const;

    // The first enabled camera in the loaded scenes (tree order: scenes in
    // load order, objects depth first, an object's components before its
    // children), on an object active in the hierarchy; or null. It looks only
    // at the cameras that exist, never through the whole tree, so the redraw
    // check and the draw ask for it every frame at no cost.
    static Camera* Main(const World& world);

  private:
    friend class World;
    // The cameras of a world, in the order they were made. A camera joins the
    // list of the world running when it is made (the world of the object it is
    // made on, or that builds it: world_local.h).
    static std::vector<Camera*>& Existing(const World& world);
    static inline WorldLocal<std::vector<Camera*>> existing_;
    WorldSlots* listedIn_ = nullptr;  // whose list holds it
};

// Through the main camera; without one, through a camera at the origin that
// shows the 16 x 9 design frame.
Vector2 ScreenToWorld(const World& world, Vector2 pixels);
Vector2 WorldToScreen(const World& world, Vector2 worldPoint);

}  // namespace Engine
