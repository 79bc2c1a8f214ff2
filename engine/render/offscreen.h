// A GL ES 2 context without a window, drawing into a framebuffer object:
// screenshots and rendering tests on machines without a display (Mesa's
// surfaceless EGL platform, software rasteriser). Native builds only.
#pragma once

#include <memory>
#include <string>

namespace Engine {

class OffscreenContext {
  public:
    // Null with a reason when no context can be made here.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string& error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    OffscreenContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    unsigned framebuffer_ = 0, colour_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace Engine
