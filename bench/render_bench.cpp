// Measures, natively and off screen:
//  1. start to first drawn frame, stage by stage (StartStages): registering
//     types, opening the bundled content, loading the first screen, the GL
//     context, the renderer, the pictures decoded beside the context, the
//     first draw, finished on the GPU, and the audio device opened after it;
//  2. a screen of a few hundred sprites: draw calls, and CPU time per frame.
//
//  3. with --frame-load, in a window, as the game's window loop runs:
//     process CPU per wall second (ours and llvmpipe's threads, not the X
//     server's) on a still screen of sprites, on the game's first screen and
//     with one small animation, and the frame cost (frame, draw, swap) of 300
//     and 3000 moving sprites.
//
//   build/bench/render_bench [--content DIR] [--scene NAME] [--window]
//   xvfb-run -a build/bench/render_bench --frame-load
// With --window the first frame is drawn in a GLFW window (a display, or
// xvfb-run, is needed) instead of off screen.
#include <GLES2/gl2.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/desktop/window.h"
#include "engine/draw/image.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/offscreen.h"
#include "engine/render/preload.h"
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
        objects +=
            std::string(i ? "," : "") + R"({"name": "S", "position": [)" +
            std::to_string(-7.5 + (i % 25) * 0.6) + "," + std::to_string(-4 + (i / 25) * 0.7) +
            R"(], "rotation": )" + std::to_string(i % 360) +
            R"(, "components": [{"type": "SpriteRenderer", "sprite": "P)" +
            std::to_string(i % pictures) + R"(", "sortingOrder": )" + std::to_string(i) + "}]}";
    objects += R"(, {"name": "Camera", "components": [{"type": "Camera"}]})";
    objects +=
        R"(, {"name": "Label", "components": [{"type": "TextMesh", "text": "A busy screen", "sortingOrder": 100000}]})";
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
    std::printf(
        "sprite screen: %d sprites from %d pictures and a text: %d draw calls, %d vertices, "
        "%d texture pages; renderer CPU per frame median %.3f ms\n",
        renderer.stats().items - 1, pictures, renderer.stats().drawCalls, renderer.stats().vertices,
        renderer.stats().pages, times[kFrames / 2]);
}

// ---- frame load in a window

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Turns its object a little every frame: the one small animation.
class Spinner : public Engine::Component {
  public:
    void Update() override { object().transform.localRotation += 90 * world().time.deltaTime; }
};

// A scene of `sprites` sprites from four pictures, a camera and a line of text.
std::unique_ptr<Engine::Content> LoadScreen(int sprites) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Load"]})");
    for (int p = 0; p < 4; ++p)
        files.Add("media/P" + std::to_string(p) + ".png",
                  Engine::EncodePng(Picture(32 + p * 8, 32, static_cast<uint8_t>(60 + p * 40))));
    std::string objects;
    for (int i = 0; i < sprites; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                   R"(", "position": [)" + std::to_string(-7.5 + (i % 50) * 0.3) + "," +
                   std::to_string(-4 + (i / 50) * 0.13) +
                   R"(], "components": [{"type": "SpriteRenderer", "sprite": "P)" +
                   std::to_string(i % 4) + R"(", "sortingOrder": )" +
                   std::to_string((i * 7919) % 97) + "}]}";
    objects += R"(, {"name": "Camera", "components": [{"type": "Camera"}]})";
    objects +=
        R"(, {"name": "Label", "components": [{"type": "TextMesh", "text": "Frame load", "sortingOrder": 1000}]})";
    files.Add("scenes/Load.json", R"({"objects": [)" + objects + "]}");
    return Engine::Content::FromMemory(std::move(files));
}

struct LoadRun {
    double cpuPerSecond = 0;  // process CPU seconds per wall second
    double frameMs = 0;       // median of frame + draw + swap
    int frames = 0, drawn = 0;
};

// Runs the game's window loop on `world` for `seconds`, paced (as the game is)
// or as fast as it goes, after a second's warm-up (60 frames: uploads, first
// draws, the driver's shader variants) that is not counted. CPU is the whole
// process's (CLOCK_PROCESS_CPUTIME_ID): our thread and llvmpipe's rasteriser
// threads, not the X server's work of showing what was swapped.
LoadRun RunLoop(Engine::Window& window, Engine::World& world, Engine::GLRenderer& renderer,
                double seconds, bool paced) {
    LoadRun run;
    auto frame = [&](float dt) {
        world.Frame(dt);
        if (renderer.Present(world, window.framebufferWidth(), window.framebufferHeight(),
                             window.viewport()))
            window.SwapBuffers();
    };
    for (int f = 0; f < 60; ++f) {
        window.PollEvents();
        frame(paced ? window.Pace() : 1.0f / 60);
    }
    std::vector<double> times;
    int drawnBefore = renderer.framesDrawn();
    auto wall0 = Clock::now();
    double cpu0 = CpuSeconds();
    while (Ms(wall0, Clock::now()) < seconds * 1000) {
        window.PollEvents();
        float dt = paced ? window.Pace() : 1.0f / 60;
        auto a = Clock::now();
        frame(dt);
        times.push_back(Ms(a, Clock::now()));
    }
    run.cpuPerSecond = (CpuSeconds() - cpu0) / (Ms(wall0, Clock::now()) / 1000);
    run.frames = static_cast<int>(times.size());
    run.drawn = renderer.framesDrawn() - drawnBefore;
    std::sort(times.begin(), times.end());
    if (!times.empty()) run.frameMs = times[times.size() / 2];
    return run;
}

// A screen of `sprites` (and a camera), `spinning` of them turning.
// One window serves every run: the world it feeds is attached before any event is polled.
LoadRun RunWindow(Engine::Window& window, int sprites, int spinning, double seconds, bool paced,
                  std::string& error) {
    auto content = LoadScreen(sprites);
    if (!content) return {};
    Engine::GLRenderer renderer(content.get());
    if (!renderer.Init(error)) return {};
    Engine::World world(content.get());
    window.Attach(world);
    world.LoadScene("Load");
    world.Frame(1.0f / 60);
    for (int i = 0; i < spinning; ++i)
        if (Engine::Object* o = world.scenes().back()->FindPath("S" + std::to_string(i)))
            o->AddComponent<Spinner>();
    return RunLoop(window, world, renderer, seconds, paced);
}

// The bundled game's first screen, loaded as the window loads it (sound silent).
LoadRun RunFirstScreen(Engine::Window& window, const std::string& dir, double seconds,
                       std::string& error) {
    auto content = Engine::Content::Open(dir);
    if (!content) {
        error = "cannot open the content at " + dir;
        return {};
    }
    Engine::GLRenderer renderer(content.get());
    if (!renderer.Init(error)) return {};
    Engine::World world(content.get());
    window.Attach(world);
    if (!world.LoadScene(world.SceneNameAt(0))) return {};
    Adventure::RunToFirstScreen(world, 10);
    return RunLoop(window, world, renderer, seconds, true);
}

int FrameLoad(const std::string& dir) {
    std::string error;
    auto window = Engine::Window::Open({}, error);
    if (!window) {
        std::printf("frame load: no window (%s)\n", error.c_str());
        return 2;
    }
    LoadRun still = RunWindow(*window, 30, 0, 1.0, true, error);
    LoadRun spinning = RunWindow(*window, 30, 1, 1.0, true, error);
    LoadRun first = RunFirstScreen(*window, dir, 1.0, error);
    if (!error.empty()) std::printf("frame load: %s\n", error.c_str());
    std::printf(
        "window, 60 frames a second, process CPU per wall second (ours and llvmpipe's threads; the "
        "X "
        "server's not counted), after a second's warm-up: still screen of 30 sprites %.1f%% of a "
        "core "
        "(%d frames, %d drawn); the game's first screen %.1f%% (%d frames, %d drawn); one small "
        "animation "
        "%.1f%% (%d frames, %d drawn)\n",
        still.cpuPerSecond * 100, still.frames, still.drawn, first.cpuPerSecond * 100, first.frames,
        first.drawn, spinning.cpuPerSecond * 100, spinning.frames, spinning.drawn);
    for (int n : {300, 3000}) {
        LoadRun busy = RunWindow(*window, n, n, 0.5, false, error);
        std::printf("window, %d turning sprites: frame, draw and swap median %.3f ms (%d frames)\n",
                    n, busy.frameMs, busy.frames);
    }
    return 0;
}

}  // namespace

// Quiet, with every component and asset type known.
static void RegisterAll() {
    Engine::Log::SetConsole(false);
    Game::RegisterTypes();
#ifdef BENCH_HAS_KIT
    Tamvoro::RegisterTypes();
#endif
}

// ---- the start, stage by stage

// The start as the game's window makes it (apps/adventure/window_main.cpp):
// sound waits, the first screen loads, its pictures decode on a worker while
// the GL context is made, the first frame is drawn, then the audio device
// opens. Prints each stage; "ours" is everything but the GL context, the
// driver's shader compile and the GPU's finish.
int StartStages(Clock::time_point start, const std::string& dir, const std::string& scene,
                bool windowed) {
    auto t = [] { return Clock::now(); };
    RegisterAll();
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
        if (window) {
            window->Attach(world);
            // As the game's window does: laid out again when the window's size differs.
            if (world.display.width != 1280 || world.display.height != 720) world.Frame(1.0f / 60);
        }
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
        renderer.Draw(world, window->framebufferWidth(), window->framebufferHeight(),
                      window->viewport());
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
    double ours = Ms(start, loaded) + Ms(loaded, collected) + Ms(shaders, adopted) +
                  Ms(adopted, drawn) - renderer.stats().uploadMs;
    std::printf("start to first drawn frame (%s): %.1f ms; ours %.1f ms (budget 25)\n",
                window ? "window" : "off screen", Ms(start, shown), ours);
    std::printf(
        "  start stages, ms: types %.1f, content %.1f, first screen %.1f (%d frames), picture list "
        "%.1f, "
        "GL context %.1f [not ours], shaders %.1f [driver], waiting for the decoder %.1f (it "
        "worked %.1f "
        "beside the context on %zu pictures and %zu fonts), first draw with uploads %.1f (of which "
        "the driver's "
        "texture calls %.1f), GPU finish%s %.1f [driver]; after the frame: audio device %.1f\n",
        Ms(start, registered), Ms(registered, opened), Ms(opened, loaded), frames,
        Ms(loaded, collected), Ms(collected, contextMade), Ms(contextMade, shaders),
        Ms(shaders, adopted), preload.workMs(), preload.pictureCount(), preload.fontCount(),
        Ms(adopted, drawn), renderer.stats().uploadMs, window ? " and swap" : "", Ms(drawn, shown),
        Ms(shown, audio));
    std::printf("  first frame: %d items, %d draw calls, %d pictures on %d pages\n",
                renderer.stats().items, renderer.stats().drawCalls, renderer.stats().pictures,
                renderer.stats().pages);
    return 0;
}

int main(int argc, char** argv) {
    auto start = Clock::now();
    std::string dir = ADVENTURE_CONTENT_DIR, scene;
    bool windowed = false, frameLoad = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--window") windowed = true;
        if (a == "--frame-load") frameLoad = true;
        if (a == "--content" && i + 1 < argc) dir = argv[++i];
        if (a == "--scene" && i + 1 < argc) scene = argv[++i];
    }
    if (frameLoad) {
        RegisterAll();
        return FrameLoad(dir);
    }
    if (int failed = StartStages(start, dir, scene, windowed)) return failed;
    SpriteScreen(300, 6);
    return 0;
}
