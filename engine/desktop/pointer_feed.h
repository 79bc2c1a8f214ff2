// Window pointer events into the World's input: coordinates from window
// units (top left origin, maybe not pixels on HiDPI screens) to viewport
// pixels from the bottom left, and the mouse as the mouse or as finger 0.
// Plain code, so that tests drive it without a window.
#pragma once

#include "engine/draw/batch.h"
#include "engine/input/input.h"

namespace Engine {

struct WindowGeometry {
    int windowWidth = 0, windowHeight = 0;  // window units
    int framebufferWidth = 0, framebufferHeight = 0;
    Viewport viewport;
};

inline Vector2 WindowToViewport(const WindowGeometry& g, double x, double y) {
    double sx = g.windowWidth > 0 ? static_cast<double>(g.framebufferWidth) / g.windowWidth : 1;
    double sy = g.windowHeight > 0 ? static_cast<double>(g.framebufferHeight) / g.windowHeight : 1;
    return {static_cast<float>(x * sx - g.viewport.x),
            static_cast<float>((g.windowHeight - y) * sy - g.viewport.y)};
}

class PointerFeed {
  public:
    // Touch emulation: the primary button drives finger 0 instead of the mouse.
    explicit PointerFeed(bool touchEmulation) : touch_(touchEmulation) {}

    Device device() const { return touch_ ? Device::Touch : Device::Desktop; }

    void Move(Input& input, Vector2 p) {
        if (!touch_)
            input.FeedMouseMove(p);
        else if (pressed_)
            input.FeedTouchMove(0, p);
    }
    void Button(Input& input, bool down, Vector2 p) {
        if (down == pressed_) return;  // repeated or lost events change nothing
        pressed_ = down;
        if (!touch_) {
            input.FeedMouseMove(p);
            input.FeedMouseButton(down);
        } else if (down) {
            input.FeedTouchDown(0, p);
        } else {
            input.FeedTouchUp(0, p);
        }
    }

  private:
    bool touch_;
    bool pressed_ = false;
};

}  // namespace Engine
