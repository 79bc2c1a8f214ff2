// Measures, natively and off screen:
//  1. start to first drawn frame, stage by stage (StartStages): registering
//     types, opening the bundled content, loading the first screen, the GL
//     context, the renderer, the pictures decoded beside the context, the
//     first draw, finished on the GPU, and the audio device opened after it;
//  2. a screen of a few hundred sprites: draw calls, and CPU time per frame.
//
//   build/bench/render_bench [--content DIR] [--scene NAME] [--window]
// With --window the first frame is drawn in a GLFW window (a display, or
// xvfb-run, is needed) instead of off screen.
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/audio.h"
#include "engine/content.h"
#include "engine/desktop/window.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/offscreen.h"
#include "engine/render/preload.h"
#include "engine/world.h"
#include "game/core/screen.h"
#include "game/register.h"
#if __has_include("kit/register.h")
#include "kit/register.h"
#define BENCH_HAS_KIT 1
#endif

using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

Engine::Image Picture(int w, int h, uint8_t shade) {
    Engine::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w) * h * 4, shade);
    return image;
}

void SpriteScreen(int sprites, int pictures) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Busy"]})");
    for (int p = 0; p < pictures; ++p)
        files.Add("media/P" + std::to_string(p) + ".png",
                  Engine::EncodePng(Picture(96 + p * 8, 96, static_cast<uint8_t>(40 + p * 30))));
    std::string objects;
    for (int i = 0; i < sprites; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "S", "position": [)" +
                   std::to_string(-7.5 + (i % 25) * 0.6) + "," + std::to_string(-4 + (i / 25) * 0.7) +
                   R"(], "rotation": )" + std::to_string(i % 360) +
                   R"(, "components": [{"type": "SpriteRenderer", "sprite": "P)" +
                   std::to_string(i % pictures) + R"(", "sortingOrder": )" + std::to_string(i) + "}]}";
    objects += R"(, {"name": "Label", "components": [{"type": "TextMesh", "text": "A busy screen", "sortingOrder": 100000}]})";
    files.Add("scenes/Busy.json", R"({"objects": [)" + objects + "]}");
    auto content = Engine::Content::FromMemory(std::move(files));
    std::string error;
    auto context = Engine::OffscreenContext::Create(1280, 720, error);
    if (!content || !context) {
        std::printf("sprite screen: cannot run (%s)\n", error.c_str());
        return;
    }
    Engine::GLRenderer renderer(content.get());
    if (!renderer.Init(error)) return;
    Engine::World world(content.get());
    world.display = {1280, 720};
    world.LoadScene("Busy");
    world.Frame(1.0f / 60);
    Engine::Viewport vp{0, 0, 1280, 720};
    renderer.Draw(world, 1280, 720, vp);  // uploads happen here, once
    glFinish();
    constexpr int kFrames = 200;
    std::vector<double> times;
    for (int f = 0; f < kFrames; ++f) {
        world.Frame(1.0f / 60);
        auto a = Clock::now();
        renderer.Draw(world, 1280, 720, vp);
        times.push_back(Ms(a, Clock::now()));
        glFinish();
    }
    std::sort(times.begin(), times.end());
    std::printf("sprite screen: %d sprites from %d pictures and a text: %d draw calls, %d vertices, "
                "%d texture pages; renderer CPU per frame median %.3f ms\n",
                renderer.stats().items - 1, pictures, renderer.stats().drawCalls, renderer.stats().vertices,
                renderer.stats().pages, times[kFrames / 2]);
}

}  // namespace

// ---- the start, stage by stage

// The start as the game's window makes it (apps/adventure/window_main.cpp):
// sound waits, the first screen loads, its pictures decode on a worker while
// the GL context is made, the first frame is drawn, then the audio device
// opens. Prints each stage; "ours" is everything but the GL context, the
// driver's shader compile and the GPU's finish.
int StartStages(Clock::time_point start, const std::string& dir, const std::string& scene, bool windowed) {
    auto t = [] { return Clock::now(); };
    Engine::Log::SetConsole(false);
    Game::RegisterTypes();
#ifdef BENCH_HAS_KIT
    Tamvoro::RegisterTypes();
#endif
    auto registered = t();
    auto content = Engine::Content::Open(dir);
    if (!content) {
        std::printf("cannot open the content at %s\n", dir.c_str());
        return 2;
    }
    auto opened = t();
    Engine::World world(content.get());
    world.display = {1280, 720};
    Engine::InstallAudio(world, Engine::AudioOutput::DeviceAfterFirstFrame);
    if (!world.LoadScene(scene.empty() ? world.SceneNameAt(0) : scene)) return 2;
    int frames = Adventure::RunToFirstScreen(world, 10);
    auto loaded = t();
    Engine::FramePreload preload;
    preload.Start(world, Engine::DefaultFontPath());
    auto collected = t();
    std::string error;
    std::unique_ptr<Engine::OffscreenContext> context;
    std::unique_ptr<Engine::Window> window;
    if (windowed) {
        window = Engine::Window::Open({}, error);
        if (window) window->Attach(world);
    } else {
        context = Engine::OffscreenContext::Create(1280, 720, error);
    }
    if (!context && !window) {
        std::printf("no GL context: %s\n", error.c_str());
        return 2;
    }
    auto contextMade = t();
    Engine::GLRenderer renderer(content.get());
    if (!renderer.Init(error)) {
        std::printf("renderer: %s\n", error.c_str());
        return 2;
    }
    auto shaders = t();
    renderer.Adopt(preload);
    auto adopted = t();
    if (window)
        renderer.Draw(world, window->framebufferWidth(), window->framebufferHeight(), window->viewport());
    else
        renderer.Draw(world, 1280, 720, {0, 0, 1280, 720});
    auto drawn = t();
    glFinish();
    if (window) window->SwapBuffers();
    auto shown = t();
    Engine::OpenPendingAudioDevice(world);
    auto audio = t();
    // The first draw's texture calls are the driver's copy of the pixels; the
    // draw calls there include the driver's compile of the shader's variant,
    // which cannot be told apart, so it counts as ours.
    double ours = Ms(start, loaded) + Ms(loaded, collected) + Ms(shaders, adopted) + Ms(adopted, drawn) -
                  renderer.stats().uploadMs;
    std::printf("start to first drawn frame (%s): %.1f ms; ours %.1f ms (budget 25)\n", window ? "window" : "off screen",
                Ms(start, shown), ours);
    std::printf("  start stages, ms: types %.1f, content %.1f, first screen %.1f (%d frames), picture list %.1f, "
                "GL context %.1f [not ours], shaders %.1f [driver], waiting for the decoder %.1f (it worked %.1f "
                "beside the context on %zu pictures and %zu fonts), first draw with uploads %.1f (of which the driver's "
                "texture calls %.1f), GPU finish%s %.1f [driver]; after the frame: audio device %.1f\n",
                Ms(start, registered), Ms(registered, opened), Ms(opened, loaded), frames, Ms(loaded, collected),
                Ms(collected, contextMade), Ms(contextMade, shaders), Ms(shaders, adopted), preload.workMs(),
                preload.pictureCount(), preload.fontCount(), Ms(adopted, drawn), renderer.stats().uploadMs,
                window ? " and swap" : "",
                Ms(drawn, shown), Ms(shown, audio));
    std::printf("  first frame: %d items, %d draw calls, %d pictures on %d pages\n", renderer.stats().items,
                renderer.stats().drawCalls, renderer.stats().pictures, renderer.stats().pages);
    return 0;
}

int main(int argc, char** argv) {
    auto start = Clock::now();
    std::string dir = ADVENTURE_CONTENT_DIR, scene;
    bool windowed = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--window") windowed = true;
        if (a == "--content" && i + 1 < argc) dir = argv[++i];
        if (a == "--scene" && i + 1 < argc) scene = argv[++i];
    }
    if (int failed = StartStages(start, dir, scene, windowed)) return failed;
    SpriteScreen(300, 6);
    return 0;
}
