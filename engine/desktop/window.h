// The desktop backend: a resizable GLFW window with a GL ES 2 context, the
// mouse fed into the World's input, and frame pacing.
//
//   auto window = Window::Open(options, error);   // null: no display here
//   window->Attach(world);
//   while (!window->ShouldClose()) {
//       window->PollEvents();          // input, and world.display = the viewport
//       world.Frame(window->Pace());   // real seconds since the last frame
//       if (window->TakeExposed()) renderer.Invalidate();
//       if (renderer.Present(world, window->framebufferWidth(), ..., window->viewport()))
//           window->SwapBuffers();     // a still screen is neither drawn nor swapped
//   }
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/desktop/pointer_feed.h"
#include "engine/draw/batch.h"

struct GLFWwindow;

namespace Engine {

class World;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Adventure";
    // The mouse drives finger 0 (down, move, up) instead of the mouse, and the
    // input says it is a touch device: for trying touch behaviour on a desktop.
    bool touchEmulation = false;
    // A fixed aspect for the picture, with black strips around it; 0: the
    // picture fills the window and the camera's aspect follows it.
    float letterbox = 0;
};

class Window {
  public:
    // Null, with a reason, when no window can be opened (no display, no GL ES 2).
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Input goes to this world from now on (its platform is set accordingly).
    void Attach(World& world);
    bool ShouldClose() const;
    void Close();
    // Handles window events: pointer input, resizes (the world's display is
    // the viewport's size).
    void PollEvents();
    // Waits until the next frame is due at the world's target frame rate (0 or
    // less: the display's refresh rate, 60 when it is unknown), handling
    // window events meanwhile (a resize is seen at once: the size, viewport
    // and world's display are current when this returns), and returns the
    // real seconds since the previous call.
    float Pace();
    void SwapBuffers();
    // True once after the window system asked for the picture again (the
    // window was uncovered or its contents were lost).
    bool TakeExposed();

    int framebufferWidth() const { return fbWidth_; }
    int framebufferHeight() const { return fbHeight_; }
    Viewport viewport() const { return viewport_; }

  private:
    Window() = default;
    void UpdateSize();
    WindowGeometry geometry() const {
        return {winWidth_, winHeight_, fbWidth_, fbHeight_, viewport_};
    }
    static void OnCursor(GLFWwindow* w, double x, double y);
    static void OnButton(GLFWwindow* w, int button, int action, int mods);
    static void OnRefresh(GLFWwindow* w);
    static void OnResize(GLFWwindow* w, int width, int height);
    static void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void OnChar(GLFWwindow* w, unsigned int codepoint);

    GLFWwindow* window_ = nullptr;
    World* world_ = nullptr;
    WindowOptions options_;
    int fbWidth_ = 0, fbHeight_ = 0, winWidth_ = 0, winHeight_ = 0;
    Viewport viewport_;
    PointerFeed pointer_{false};
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_{}, due_{};
    int displayRate_ = 60;  // the primary monitor's refresh rate, frames a second
    bool exposed_ = false;
};

}  // namespace Engine
