#include "apps/adventure/window_main.h"

#include "engine/audio.h"
#include "engine/desktop/window.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/offscreen.h"
#include "engine/world.h"

namespace Adventure {

namespace {

bool PlayInWindow(Engine::World& world, const Options& options, std::string& error) {
    Engine::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.touchEmulation = options.touch;
    wo.letterbox = options.letterbox ? 16.0f / 9 : 0;
    auto window = Engine::Window::Open(wo, error);
    if (!window) return false;
    Engine::GLRenderer renderer(world.content());
    if (!renderer.Init(error)) return false;
    renderer.SetDrawEveryFrame(options.drawEveryFrame);
    window->Attach(world);
    Engine::InstallAudio(world, Engine::AudioOutput::Device);
    Engine::Log::Info("Window open: {0} x {1}{2}", window->framebufferWidth(), window->framebufferHeight(),
                      options.touch ? " (the mouse acts as a finger)" : "");
    for (int frame = 0; !window->ShouldClose() && (options.frames < 0 || frame < options.frames); ++frame) {
        window->PollEvents();
        world.Frame(window->Pace());
        // A frame that shows nothing new is neither drawn nor swapped: the
        // window keeps its picture and the loop rests until the next frame.
        if (window->TakeExposed()) renderer.Invalidate();
        if (renderer.Present(world, window->framebufferWidth(), window->framebufferHeight(), window->viewport()))
            window->SwapBuffers();
    }
    return true;
}

}  // namespace

bool DrawToPng(Engine::World& world, int width, int height, const std::string& path, std::string& error) {
    auto context = Engine::OffscreenContext::Create(width, height, error);
    if (!context) return false;
    Engine::GLRenderer renderer(world.content());
    if (!renderer.Init(error)) return false;
    Engine::Viewport vp{0, 0, width, height};
    renderer.Draw(world, width, height, vp);
    return Engine::WritePng(path, renderer.ReadPixels(vp), error);
}

Backends DesktopBackends() {
    Backends b;
    b.window = PlayInWindow;
    b.screenshot = [](Engine::World& world, const Options& o, std::string& error) {
        return DrawToPng(world, o.width, o.height, o.screenshot, error);
    };
    return b;
}

}  // namespace Adventure
