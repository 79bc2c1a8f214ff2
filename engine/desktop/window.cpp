#include "engine/desktop/window.h"

#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/world.h"

namespace Engine {

namespace {
int openWindows = 0;  // GLFW is initialised while any window is open
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (openWindows == 0 && !glfwInit()) {
        error = "no display to open a window on";
        return nullptr;
    }
    ++openWindows;
    std::unique_ptr<Window> w(new Window);
    w->options_ = options;
    w->pointer_ = PointerFeed(options.touchEmulation);
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    w->window_ = glfwCreateWindow(std::max(options.width, 64), std::max(options.height, 64),
                                  options.title.c_str(), nullptr, nullptr);
    if (!w->window_) {
        error = "cannot open a window with a GL ES 2 context";
        return nullptr;  // the destructor balances the count
    }
    glfwSetWindowUserPointer(w->window_, w.get());
    glfwMakeContextCurrent(w->window_);
    // Pacing is ours (Pace), so that the target frame rate holds on any display.
    glfwSwapInterval(0);
    glfwSetCursorPosCallback(w->window_, &Window::OnCursor);
    glfwSetMouseButtonCallback(w->window_, &Window::OnButton);
    glfwSetWindowRefreshCallback(w->window_, &Window::OnRefresh);
    // Text comes as characters (the keyboard layout applied), editing keys as keys.
    glfwSetKeyCallback(w->window_, &Window::OnKey);
    glfwSetCharCallback(w->window_, &Window::OnChar);
    // A resize is taken at once, also while Pace waits, so that the pointer
    // events after it are mapped with the new geometry.
    glfwSetFramebufferSizeCallback(w->window_, &Window::OnResize);
    glfwSetWindowSizeCallback(w->window_, &Window::OnResize);
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor))
            if (mode->refreshRate > 0) w->displayRate_ = mode->refreshRate;
    w->UpdateSize();
    w->last_ = w->due_ = Clock::now();
    return w;
}

Window::~Window() {
    if (window_) glfwDestroyWindow(window_);
    if (--openWindows == 0) glfwTerminate();
}

void Window::Attach(World& world) {
    world_ = &world;
    world.input.device = pointer_.device();
    UpdateSize();
}

bool Window::ShouldClose() const { return glfwWindowShouldClose(window_); }
void Window::Close() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

void Window::PollEvents() {
    glfwPollEvents();
    UpdateSize();
}

void Window::UpdateSize() {
    glfwGetFramebufferSize(window_, &fbWidth_, &fbHeight_);
    glfwGetWindowSize(window_, &winWidth_, &winHeight_);
    viewport_ = FitViewport(fbWidth_, fbHeight_, options_.letterbox);
    // A minimised window keeps the last size, so that the camera stays sane.
    if (world_ && viewport_.width > 0 && viewport_.height > 0) {
        world_->display.width = viewport_.width;
        world_->display.height = viewport_.height;
    }
}

void Window::OnCursor(GLFWwindow* glfw, double x, double y) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(glfw));
    if (!self || !self->world_) return;
    self->pointer_.Move(self->world_->input, WindowToViewport(self->geometry(), x, y));
}

void Window::OnButton(GLFWwindow* glfw, int button, int action, int) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(glfw));
    if (!self || !self->world_ || button != GLFW_MOUSE_BUTTON_LEFT) return;
    double x = 0, y = 0;
    glfwGetCursorPos(glfw, &x, &y);
    self->pointer_.Button(self->world_->input, action == GLFW_PRESS,
                          WindowToViewport(self->geometry(), x, y));
}

void Window::OnKey(GLFWwindow* glfw, int key, int, int action, int) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(glfw));
    if (!self || !self->world_ || (action != GLFW_PRESS && action != GLFW_REPEAT)) return;
    Key k;
    switch (key) {
        case GLFW_KEY_BACKSPACE:
            k = Key::Backspace;
            break;
        case GLFW_KEY_DELETE:
            k = Key::Delete;
            break;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            k = Key::Enter;
            break;
        case GLFW_KEY_TAB:
            k = Key::Tab;
            break;
        case GLFW_KEY_ESCAPE:
            k = Key::Escape;
            break;
        case GLFW_KEY_LEFT:
            k = Key::Left;
            break;
        case GLFW_KEY_RIGHT:
            k = Key::Right;
            break;
        case GLFW_KEY_UP:
            k = Key::Up;
            break;
        case GLFW_KEY_DOWN:
            k = Key::Down;
            break;
        case GLFW_KEY_HOME:
            k = Key::Home;
            break;
        case GLFW_KEY_END:
            k = Key::End;
            break;
        default:
            return;
    }
    self->world_->input.FeedKey(k);
}

void Window::OnChar(GLFWwindow* glfw, unsigned int codepoint) {
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(glfw));
    if (self && self->world_) self->world_->input.FeedText(static_cast<char32_t>(codepoint));
}

void Window::OnResize(GLFWwindow* glfw, int, int) {
    if (auto* self = static_cast<Window*>(glfwGetWindowUserPointer(glfw))) self->UpdateSize();
}

void Window::OnRefresh(GLFWwindow* glfw) {
    if (auto* self = static_cast<Window*>(glfwGetWindowUserPointer(glfw))) self->exposed_ = true;
}

bool Window::TakeExposed() { return std::exchange(exposed_, false); }

float Window::Pace() {
    int rate = world_ ? world_->time.targetFrameRate : 60;
    // No rate of its own: the display's (swaps do not wait for it, as pacing is ours).
    if (rate <= 0) rate = displayRate_;
    auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    due_ += period;
    auto now = Clock::now();
    if (due_ < now - period) due_ = now;  // fell behind: do not race to catch up
    // Events are handled as they come while waiting; the World samples them next frame.
    for (; now < due_; now = Clock::now())
        glfwWaitEventsTimeout(std::chrono::duration<double>(due_ - now).count());
    now = Clock::now();
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return dt;
}

void Window::SwapBuffers() { glfwSwapBuffers(window_); }

}  // namespace Engine
