// The game in the browser: one frame per animation callback of the page, the
// canvas's WebGL 1 context, mouse and touch from the canvas (the first finger
// also as the mouse), the drawing buffer's size capped, and the content
// pack preloaded into the virtual file system at /content, but for the level
// packs, which the page fetches after the first frame (web/page.js).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "apps/adventure/runner.h"
#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/camera.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/preload.h"
#include "engine/ui/ui.h"
#include "game/services/voices.h"
#include "kit/host/kiboo.h"

namespace {

constexpr const char* kCanvas = "#canvas";

// A point of the start on the page's performance timeline ("adventure: NAME"),
// which the browser test prints as stages.
void Mark(const char* name) {
    // clang-format off
    EM_ASM({
        if (typeof performance !== "undefined" && performance.mark) performance.mark("adventure: " + UTF8ToString($0));
    }, name);
    // clang-format on
}

// The page's level packs (web/page.js, adventure.packs): 0 coming, 1 here
// (its files are in /content), 2 failed (told once; the problem's length in
// bytes is kept for web_answer). Asking starts a fetch not yet made.
// clang-format off
EM_JS(int, web_pack_ask, (const char* name, int* problemLength), {
    var packs = window.adventure && window.adventure.packs;
    if (!packs) return 1;  // a page without level packs: everything was preloaded
    var answer = packs.ask(UTF8ToString(name));
    Module.webAnswer = new TextEncoder().encode(answer.problem || "");
    HEAP32[problemLength >> 2] = Module.webAnswer.length;
    return answer.state;
});
// clang-format on

// A parameter of the page's address (?name=value): its value's length in
// bytes, kept for web_answer; -1 when the address has none.
// clang-format off
EM_JS(int, web_page_param, (const char* name), {
    var value = typeof location !== "undefined" ? new URLSearchParams(location.search).get(UTF8ToString(name)) : null;
    if (value === null) return -1;
    Module.webAnswer = new TextEncoder().encode(value);
    return Module.webAnswer.length;
});
// clang-format on

// clang-format off
EM_JS(void, web_answer, (char* out, int size), {
    if (Module.webAnswer) HEAPU8.set(Module.webAnswer.subarray(0, size), out);
});
// clang-format on

std::string Answer(int length) {
    std::string text(static_cast<size_t>(length), '\0');
    web_answer(text.data(), length);
    return text;
}

std::optional<std::string> PageParam(const char* name) {
    int length = web_page_param(name);
    if (length < 0) return std::nullopt;
    return Answer(length);
}

class WebPacks : public Engine::PackSource {
  public:
    Engine::PackStatus Ask(std::string_view pack) override {
        int length = 0;
        int state = web_pack_ask(std::string(pack).c_str(), &length);
        Engine::PackStatus status;
        if (state == 0) status.state = Engine::PackStatus::State::Coming;
        if (state == 2) {
            status.state = Engine::PackStatus::State::Failed;
            status.problem = Answer(length);
        }
        return status;
    }
};

struct Session {
    WebPacks packs;
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::GLRenderer> renderer;
    std::unique_ptr<Adventure::MasterVolumeLink> volume;  // the page's mute button
    int width = 0, height = 0;                            // canvas pixels
    double cssWidth = 1, cssHeight = 1;                   // canvas size on the page
    double last = 0;
    bool firstFrameShown = false;
    bool audioOpened = false;
    bool contextLost = false;     // the game runs on; drawing waits for the context
    bool drawEveryFrame = false;  // the page's address asks for ?drawEveryFrame
    int framesDrawn = 0;          // told to the page as window.adventure.framesDrawn
    int mouseFinger = -1;         // the finger that drives the mouse, while it is down
};
Session app;

// Page coordinates within the canvas (CSS pixels from the top left) to
// drawing-buffer pixels from the bottom left, as the input expects.
Engine::Vector2 ToPixels(double x, double y) {
    return {static_cast<float>(x * app.width / app.cssWidth),
            static_cast<float>((app.cssHeight - y) * app.height / app.cssHeight)};
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    Engine::Input& input = app.world->input;
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        // Heard on the whole page, whose coordinates are not the canvas's: the
        // pointer stays where the canvas last saw it.
        if (e->button == 0) input.FeedMouseButton(false);
        return EM_FALSE;
    }
    input.FeedMouseMove(ToPixels(e->targetX, e->targetY));
    if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEDOWN) input.FeedMouseButton(true);
    return EM_FALSE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    Engine::Input& input = app.world->input;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Engine::Vector2 p = ToPixels(t.targetX, t.targetY);
        int finger = static_cast<int>(t.identifier);
        // The game reads the mouse in a browser, and kept touches make the
        // browser emulate no mouse: the first finger down is the mouse here.
        bool mouse = finger == app.mouseFinger;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                input.FeedTouchDown(finger, p);
                if (app.mouseFinger < 0) {
                    app.mouseFinger = finger;
                    input.FeedMouseMove(p);
                    input.FeedMouseButton(true);
                }
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                input.FeedTouchMove(finger, p);
                if (mouse) input.FeedMouseMove(p);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                input.FeedTouchUp(finger, p);
                if (mouse) input.FeedMouseMove(p);
                break;
            default:
                input.FeedTouchCancel(finger);
                break;
        }
        if (mouse && type != EMSCRIPTEN_EVENT_TOUCHSTART && type != EMSCRIPTEN_EVENT_TOUCHMOVE) {
            input.FeedMouseButton(false);
            app.mouseFinger = -1;
        }
    }
    return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

// Keys of the page: typed characters as text (KeyboardEvent.key holds the
// character the layout gives, "ě" on a Czech keyboard), editing keys as keys.
// Taken from the page only while a UI field is focused, so that the browser's
// own keys (Tab, shortcuts) work everywhere else.
EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
    Engine::UiSystem* ui = Engine::UiSystem::Find(*app.world);
    if (!ui || !ui->focused() || e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    static constexpr std::pair<const char*, Engine::Key> kNamed[] = {
        {"Backspace", Engine::Key::Backspace},
        {"Delete", Engine::Key::Delete},
        {"Enter", Engine::Key::Enter},
        {"Tab", Engine::Key::Tab},
        {"Escape", Engine::Key::Escape},
        {"ArrowLeft", Engine::Key::Left},
        {"ArrowRight", Engine::Key::Right},
        {"ArrowUp", Engine::Key::Up},
        {"ArrowDown", Engine::Key::Down},
        {"Home", Engine::Key::Home},
        {"End", Engine::Key::End}};
    std::string_view key(e->key);
    for (auto& [name, k] : kNamed)
        if (key == name) {
            app.world->input.FeedKey(k);
            return EM_TRUE;
        }
    size_t i = 0;
    uint32_t cp = key.empty() ? 0 : Engine::NextCodepoint(key, i);
    if (key.empty() || i != key.size()) return EM_FALSE;  // "Shift", "Dead", ...: not a character
    app.world->input.FeedText(static_cast<char32_t>(cp));
    return EM_TRUE;
}

// Past these the eye sees no sharper picture, while the fill rate (and a
// phone's battery) pays for every pixel: docs/rendering.md.
constexpr double kMaxPixelRatio = 2;
constexpr double kMaxPixels = 1920.0 * 1080.0;

// The drawing buffer follows the canvas's size on the page at the device's
// pixel ratio, capped by kMaxPixelRatio and then by kMaxPixels.
void FollowCanvasSize() {
    emscripten_get_element_css_size(kCanvas, &app.cssWidth, &app.cssHeight);
    if (app.cssWidth < 1) app.cssWidth = 1;
    if (app.cssHeight < 1) app.cssHeight = 1;
    double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    double pixels = app.cssWidth * app.cssHeight * ratio * ratio;
    if (pixels > kMaxPixels) ratio *= std::sqrt(kMaxPixels / pixels);
    int w = std::max(1, static_cast<int>(app.cssWidth * ratio + 0.5));
    int h = std::max(1, static_cast<int>(app.cssHeight * ratio + 0.5));
    if (w != app.width || h != app.height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        app.width = w;
        app.height = h;
        if (app.world) app.world->display = {w, h};
    }
}

// A new renderer on the canvas's current context; false, reported, when it cannot draw.
bool MakeRenderer() {
    app.renderer = std::make_unique<Engine::GLRenderer>(app.content.get());
    app.renderer->SetDrawEveryFrame(app.drawEveryFrame);
    std::string error;
    if (app.renderer->Init(error)) return true;
    Engine::Log::Error("Cannot draw: {0}", error);
    app.renderer.reset();
    return false;
}

// The browser may take the GPU away (a driver reset, too many tabs). Keeping
// the event's default off lets it give a fresh context back; everything the
// renderer holds is gone then, so a new one uploads the pictures again.
EM_BOOL OnContextLost(int, const void*, void*) {
    app.contextLost = true;
    Engine::Log::Warning("The WebGL context was lost: drawing waits until the browser restores it");
    return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void*) {
    app.contextLost = false;
    if (app.renderer) app.renderer->ForgetContext();  // its GL names died with the old context
    if (MakeRenderer()) Engine::Log::Info("The WebGL context was restored: drawing again");
    return EM_TRUE;
}

// The page's address may set the spoken lines for this run (and keep them):
// ?lang=en, ?subtitles=1.
void PageSettings(Game::Voices& voices) {
    const std::pair<const char*, const char*> kParams[] = {
        {"lang", Game::Voices::kLanguageKey}, {"subtitles", Game::Voices::kSubtitlesKey}};
    for (auto [param, key] : kParams)
        if (std::optional<std::string> value = PageParam(param))
            voices.Give(key, *value, std::string("?") + param);
}

void Frame() {
    // Making the audio context costs tens of milliseconds: it waits until the
    // first frame is on the page (the sounds asked for meanwhile start then).
    if (app.firstFrameShown && !app.audioOpened) {
        app.audioOpened = true;
        Engine::OpenPendingAudioDevice(*app.world);
        Mark("audio");
    }
    double now = emscripten_get_now();
    float dt = static_cast<float>((now - app.last) / 1000.0);
    app.last = now;
    FollowCanvasSize();
    app.world->Frame(dt);
    // The page (and its tests) see that the game runs on while nothing is drawn.
    // clang-format off
    EM_ASM({
        if (typeof window !== "undefined" && window.adventure) window.adventure.frames = $0;
    }, static_cast<int>(app.world->time.frameCount));
    // clang-format on
    if (app.contextLost || !app.renderer) return;
    // A frame that shows nothing new is not drawn: the page goes on showing the
    // canvas's last picture (a drawing buffer left alone is not presented again).
    if (!app.renderer->Present(*app.world, app.width, app.height, {0, 0, app.width, app.height}))
        return;
    // clang-format off
    EM_ASM({
        if (typeof window !== "undefined" && window.adventure) window.adventure.framesDrawn = $0;
    }, ++app.framesDrawn);
    // clang-format on
    // The first screen is up once a frame shows its camera's view (its first
    // frame may show nothing else: a logo fading in is drawn when it shows).
    if (!app.firstFrameShown &&
        (app.renderer->stats().items > 0 || Engine::Camera::Main(*app.world))) {
        app.firstFrameShown = true;
        Mark("first frame");
        // The page (and its tests) learn that the first screen is up.
        // clang-format off
        EM_ASM({
            if (typeof document !== "undefined") document.body.dataset.firstFrame = "shown";
        });
        // clang-format on
        Engine::Log::Info("First frame drawn: {0} items, {1} draw calls",
                          app.renderer->stats().items, app.renderer->stats().drawCalls);
    }
}

}  // namespace

int main() {
    Mark("main");
    Adventure::RegisterAll();
    Mark("types");
    app.content =
        std::make_unique<Engine::Content>(std::make_unique<Engine::DirectorySource>("/content"));
    app.content->SetPacks(&app.packs);
    if (!app.content->Load()) return 1;  // reported in the log
    Mark("content");
    // The canvas takes its size before the context is made, so that the
    // drawing buffer is not made twice.
    FollowCanvasSize();
    // The first screen loads, and its pictures decode and its fonts bake, before
    // the WebGL context is asked for: the browser starts its GPU side meanwhile,
    // so that asking for the context later waits the less.
    app.world = std::make_unique<Engine::World>(app.content.get());
    app.world->input.device = Engine::Device::Browser;
    Tamvoro::Kiboo::BuildPlatform = Tamvoro::Kiboo::TargetPlatform::WEBGL;
    // The browser keeps it suspended until the first tap; the page resumes it.
    // It is made after the first frame (see Frame).
    Engine::InstallAudio(*app.world, Engine::AudioOutput::DeviceAfterFirstFrame);
    app.volume = std::make_unique<Adventure::MasterVolumeLink>(*app.world);
    PageSettings(Game::Voices::Install(*app.world));
    Engine::Random::Seed(static_cast<uint64_t>(emscripten_get_now()));
    app.world->display = {app.width, app.height};
    // ?scene=NAME: the first scene instead of build index 0, as the game program's --scene.
    std::string first = PageParam("scene").value_or("");
    if (!first.empty() && !app.world->IsSceneInBuild(first)) {
        Engine::Log::Warning(
            "The page asks for the scene '{0}', which is not in the build; the game starts as "
            "usual",
            first);
        first.clear();
    }
    if (first.empty()) first = app.world->SceneNameAt(0);
    if (!app.world->LoadScene(first)) return 1;  // reported in the log
    app.world->Frame(0);  // lays the first screen out: its draw list names what it shows
    Engine::FramePreload preload;
    preload.Start(*app.world, Engine::DefaultFontPath());
    Mark("world and scene");
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // The renderer is plain WebGL 1; enabling every extension the browser has
    // costs a call each.
    attributes.enableExtensionsByDefault = EM_FALSE;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;  // 2D in list order: no depth buffer to make
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0 ||
        emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        Engine::Log::Error("This browser cannot give the game a WebGL context");
        return 1;
    }
    Mark("webgl context");
    app.drawEveryFrame = PageParam("drawEveryFrame").has_value();
    if (!MakeRenderer()) return 1;
    app.renderer->Adopt(preload);
    Mark("renderer");
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_TRUE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_TRUE, OnContextRestored);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    // Up and move on the whole page, so a press released outside the canvas still ends.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    app.last = emscripten_get_now();
    Mark("started");
    // Everything the first screen shows is here: it is drawn now rather than
    // at the browser's next animation frame, which would add up to a frame's wait.
    Frame();
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
