#include "apps/adventure/window_main.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/core/world.h"
#include "engine/desktop/window.h"
#include "engine/draw/image.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/offscreen.h"

namespace Adventure {

namespace {

bool PlayInWindow(Engine::World& world, const Options& options, std::string& error) {
    // The start, in the order that keeps the first frame waiting least: sound
    // waits (the device opens after the first frame, and what the game plays
    // meanwhile then starts on it); the first screen loads; its pictures decode
    // and its fonts bake on a worker while the window and GL context are made.
    Engine::InstallAudio(world, Engine::AudioOutput::DeviceAfterFirstFrame);
    world.display = {options.width, options.height};
    int frame = RunToFirstScreen(world, options.frames < 0 ? 10 : std::min(options.frames, 10));
    Engine::FramePreload preload;
    preload.Start(world, Engine::DefaultFontPath());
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
    renderer.Adopt(preload);
    const Engine::Display loadedAt = world.display;
    window->Attach(world);
    Engine::Log::Info("Window open: {0} x {1}{2}", window->framebufferWidth(),
                      window->framebufferHeight(),
                      options.touch ? " (the mouse acts as a finger)" : "");
    // The screen loaded at the size asked for; the window's viewport may differ
    // (HiDPI, a window manager's size, --letterbox): one more frame lays it out
    // for the real aspect (the safe frame's strips) before anything is shown.
    if (frame > 0 &&
        (world.display.width != loadedAt.width || world.display.height != loadedAt.height) &&
        (options.frames < 0 || frame < options.frames)) {
        world.Frame(1.0f / 60);
        ++frame;
    }
    // The frame the loading ended with is drawn at once; pacing starts after it.
    if (frame > 0 && renderer.Present(world, window->framebufferWidth(),
                                      window->framebufferHeight(), window->viewport()))
        window->SwapBuffers();
    Engine::OpenPendingAudioDevice(world);
    for (; !window->ShouldClose() && (options.frames < 0 || frame < options.frames); ++frame) {
        window->PollEvents();
        world.Frame(window->Pace());
        // A frame that shows nothing new is neither drawn nor swapped: the
        // window keeps its picture and the loop rests until the next frame.
        if (window->TakeExposed()) renderer.Invalidate();
        if (renderer.Present(world, window->framebufferWidth(), window->framebufferHeight(),
                             window->viewport()))
            window->SwapBuffers();
    }
    return true;
}

}  // namespace

bool DrawToPng(Engine::World& world, int width, int height, const std::string& path,
               std::string& error) {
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
