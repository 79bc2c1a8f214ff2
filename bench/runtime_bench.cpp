// Headless costs of the adventure runtime on the bundled content:
//   - CPU per frame on the busiest screen (every screen of the pack is tried);
//   - a screen swap: unloading the current sub-scene and loading the next one;
//   - 200 animated objects: the animation system's share of a frame, and the
//     whole frame of a scene holding only them;
//   - screens of 30, 300 and 3000 still sprites and a camera: the whole frame,
//     draw list and the window's redraw check included (what a still frame
//     costs when nothing is drawn);
//   - the pointer on the garden with the inventory open: point queries per
//     frame (on average and at most), colliders tested, and the whole frame,
//     with the mouse still, moving, clicking on nothing, carrying an item, and
//     a finger moving.
// Every frame timed here also asks the redraw check, as the window loop does.
// Prints one line per figure; run it from a Release build.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/animation/animator.h"
#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/draw/batch.h"
#include "engine/physics2d/physics2d.h"
#include "game/character/collectible.h"
#include "game/character/inventory.h"
#include "game/core/screenplay.h"
#include "platform/preferences.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A frame as the window loop runs it, less the drawing: the World's frame,
// then the check whether anything seen changed (the main camera's view included).
bool StillFrame(Engine::World& world, Engine::RedrawGate& gate) {
    static const Engine::Viewport kViewport{0, 0, 1280, 720};
    world.Frame(kFrame);
    return gate.Due(world, 1280, 720, kViewport);
}

// Takes every event an animated object's clip raises, as a game handler would.
class Listener : public Engine::Component {
  public:
    int heard = 0;
    bool OnAnimationEvent(std::string_view, const Engine::AnimationEventArg&) override {
        ++heard;
        return true;
    }
};

// 200 objects, each with a child, playing a looping clip of five tracks (the
// picture, its position, rotation and alpha, and the child's scale) with two
// events per loop; half of them look at a second state and switch back and
// forth on a parameter. Returns the milliseconds per frame of the animation
// system alone and of whole frames.
void AnimatedObjects(double& systemMs, double& frameMs, int& events) {
    constexpr int kObjects = 200;
    Engine::AnimationClip walk, wave;
    for (Engine::AnimationClip* c : {&walk, &wave}) {
        c->length = c == &walk ? 0.8f : 1.3f;
        c->loop = true;
        auto key = [](float t, std::initializer_list<float> v) {
            Engine::AnimationKey k;
            k.time = t;
            for (float f : v) k.value.v[k.value.count++] = f;
            return k;
        };
        using P = Engine::AnimationProperty;
        Engine::AnimationTrack sprite{"", P::Sprite, Engine::Interpolation::Step, {}};
        for (int i = 0; i < 4; ++i) sprite.keys.push_back(key(c->length * i / 4, {}));
        c->tracks = {
            sprite,
            {"",
             P::Position,
             Engine::Interpolation::Linear,
             {key(0, {0, 0}), key(c->length / 2, {0.3f, 0.2f}), key(c->length, {0, 0})}},
            {"", P::Rotation, Engine::Interpolation::Linear, {key(0, {0}), key(c->length, {30})}},
            {"", P::Alpha, Engine::Interpolation::Step, {key(0, {1}), key(c->length / 2, {0.6f})}},
            {"Shadow",
             P::Scale,
             Engine::Interpolation::Linear,
             {key(0, {1, 1}), key(c->length / 2, {1.2f, 0.8f}), key(c->length, {1, 1})}}};
        c->events = {{0.1f, "Ani_Step", 0, 0, ""}, {c->length / 2, "Ani_Step", 1, 0, ""}};
    }
    walk.assetName = "Walk";
    wave.assetName = "Wave";
    Engine::AnimatorController controller;
    controller.assetName = "Puppet";
    controller.parameters = {{"State", Engine::AnimatorParameterType::Int, 0}};
    controller.states = {{"Walk", &walk, 1}, {"Wave", &wave, 1}};
    controller.transitions = {
        {"Any", "Wave", {{"State", Engine::AnimatorConditionMode::Equals, 1}}, -1, 0},
        {"Any", "Walk", {{"State", Engine::AnimatorConditionMode::Equals, 0}}, -1, 0}};

    Engine::World world;
    Engine::Scene& scene = world.CreateScene("Animated");
    std::vector<Engine::Animator*> animators;
    std::vector<Listener*> listeners;
    for (int i = 0; i < kObjects; ++i) {
        Engine::Object& o = scene.CreateObject("Actor" + std::to_string(i));
        o.transform.localPosition = {static_cast<float>(i % 20) - 10,
                                     static_cast<float>(i / 20) - 5, 0};
        o.AddComponent<Engine::SpriteRenderer>();
        o.CreateChild("Shadow").AddComponent<Engine::SpriteRenderer>();
        auto& a = o.AddComponent<Engine::Animator>();
        a.controller = &controller;
        listeners.push_back(&o.AddComponent<Listener>());
        animators.push_back(&a);
    }
    world.Frame(kFrame);  // awakes them
    Engine::Animators& system = Engine::Animators::Of(world);
    auto switchSome = [&](int frame) {
        if (frame % 90 == 0)
            for (size_t i = 0; i < animators.size(); i += 2)
                animators[i]->SetInteger("State", (frame / 90) % 2);
    };

    constexpr int kFrames = 3000;
    world.time.deltaTime = kFrame;
    auto t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        switchSome(i);
        system.Advance(world);
    }
    systemMs = Millis(Clock::now() - t0) / kFrames;

    auto t1 = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        switchSome(i);
        world.Frame(kFrame);
    }
    frameMs = Millis(Clock::now() - t1) / kFrames;
    events = 0;
    for (auto* l : listeners) events += l->heard;
}

// A scene of `count` sprites on three sorting layers with scattered orders,
// nothing moving: the whole frame's milliseconds, median and fastest of
// several runs (a shared machine's load shows in the median).
std::pair<double, double> SpriteFrame(int count) {
    Engine::MemorySource files;
    files.Add("build.json",
              R"({"scenes": ["Sprites"], "sortingLayers": ["Default", "Back", "Front"]})");
    files.Add("media/Dot.png", "");  // headless: the picture is never decoded
    files.Add("scenes/Sprites.json", R"({"objects": []})");
    auto content = Engine::Content::FromMemory(std::move(files));
    if (!content) return {0, 0};
    Engine::World world(content.get());
    Engine::RedrawGate gate;
    Engine::Scene& scene = world.CreateScene("Sprites");
    const char* layers[] = {"Default", "Back", "Front"};
    const auto* sprite = content->assets().Get<Engine::Sprite>("Dot");
    for (int i = 0; i < count; ++i) {
        Engine::Object& o = scene.CreateObject("Sprite" + std::to_string(i));
        o.transform.localPosition = {static_cast<float>(i % 50) * 0.3f - 7.5f,
                                     static_cast<float>(i / 50) * 0.1f - 4, 0};
        auto& r = o.AddComponent<Engine::SpriteRenderer>();
        r.sprite = sprite;
        r.sortingLayer = layers[i % 3];
        r.sortingOrder = (i * 7919) % 97;
    }
    // Last in the tree, where a walk for the main camera would pass every sprite.
    scene.CreateObject("Camera").AddComponent<Engine::Camera>();
    StillFrame(world, gate);
    const int frames = std::max(200, 300000 / count);
    std::vector<double> runs;
    int drawn = 0;
    for (int run = 0; run < 7; ++run) {
        auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i) drawn += StillFrame(world, gate);
        runs.push_back(Millis(Clock::now() - t0) / frames);
    }
    if (drawn) std::printf("(the still screen of %d sprites was due %d times)\n", count, drawn);
    std::sort(runs.begin(), runs.end());
    return {runs[runs.size() / 2], runs.front()};
}

// The garden of level 1 as a child reaches it on a fresh device, its inventory
// bar open; then the pointer, a phase after the other: the mouse still over the
// middle of the screen, the mouse going round the screen, a click on nothing
// every tenth frame, an item of the bar carried round the screen, and (as on a
// touch device) a finger landing on nothing and going round. Gives, per frame
// of each phase, the point queries, the colliders tested against a point and
// the milliseconds.
// Runs in a world of its own, before any other (the game's singletons are one
// world's); its line is printed last.
std::string PointerOnTheGarden(Engine::Content& content) {
    Engine::World world(&content);
    Adventure::ScriptRunner runner(world);
    world.LoadScene(0);
    for (const char* line :
         {"frames 5", "click 0 0", "frames 2", "seconds 2.2", "tap ButtonPlay", "seconds 1.2"})
        if (!runner.Execute(line, "bench"))
            return std::string("pointer on the garden: the line '") + line + "' failed\n";
    if (!world.FindScene("L1 Garden")) return "pointer on the garden: the garden did not load\n";
    auto* bar = world.FindFirst<Game::Inventory>();
    if (bar && !bar->shown) {
        runner.Execute("tap Inventory", "bench");
        runner.Execute("frames 2", "bench");
    }
    // A round over the design frame, through the targets and the open bar.
    auto along = [](int i) {
        float t = static_cast<float>(i) * 0.05f;
        return Engine::Vector2(7.0f * std::sin(t), 4.0f * std::sin(1.7f * t));
    };
    // Where a finger lands on nothing at all.
    Engine::Vector2 empty{0, 0};
    for (float y = -4; y <= 4 && Engine::Physics2D::OverlapPoint(world, empty); y += 0.5f)
        for (float x = -7; x <= 7; x += 0.5f)
            if (!Engine::Physics2D::OverlapPoint(world, {x, y})) {
                empty = {x, y};
                break;
            }
    auto px = [&](Engine::Vector2 p) { return Engine::WorldToScreen(world, p); };
    constexpr int kFrames = 600;
    char text[300];
    std::string out;
    const std::string title = std::string("pointer on the garden (inventory ") +
                              (bar && bar->shown ? "open" : "closed") + ")";
    auto phase = [&](const char* name, const std::function<void(int)>& pointer) {
        const uint64_t queries = Engine::Physics2D::PointQueries(world);
        const uint64_t tests = Engine::Physics2D::PointTests(world);
        uint64_t last = queries, most = 0;
        auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            pointer(i);
            world.Frame(kFrame);
            uint64_t now = Engine::Physics2D::PointQueries(world);
            most = std::max(most, now - last);
            last = now;
        }
        double ms = Millis(Clock::now() - t0) / kFrames;
        auto perFrame = [&](uint64_t n) { return static_cast<double>(n) / kFrames; };
        std::snprintf(
            text, sizeof text,
            "%s, %s: %.2f point queries a frame (at most %d), %.1f colliders tested, %.4f ms\n",
            title.c_str(), name, perFrame(last - queries), static_cast<int>(most),
            perFrame(Engine::Physics2D::PointTests(world) - tests), ms);
        out += text;
    };
    world.input.FeedMouseMove(px({0, 0}));
    phase("mouse still", [](int) {});
    phase("mouse moving", [&](int i) { world.input.FeedMouseMove(px(along(i))); });
    // A click on nothing every tenth frame: each press is asked by every reader.
    world.input.FeedMouseMove(px(empty));
    phase("clicks on nothing", [&](int i) {
        if (i % 10 == 0) world.input.FeedMouseButton(true);
        if (i % 10 == 1) world.input.FeedMouseButton(false);
    });
    // An item taken from the bar and carried round: the targets and the other
    // items ask whether it is over them, every frame.
    Game::Collectible* item = nullptr;
    for (Game::Collectible* c : world.FindAll<Game::Collectible>())
        if (c->config && c->config->commandSpecial.empty() &&
            c->GetComponent<Engine::Collider2D>()) {
            item = c;
            break;
        }
    if (item) {
        Engine::Vector2 grip = item->GetComponent<Engine::Collider2D>()->Center();
        world.input.FeedMouseMove(px(grip));
        world.input.FeedMouseButton(true);
        phase("an item carried",
              [&](int i) { world.input.FeedMouseMove(px(grip + along(i + 1) - along(0))); });
        world.input.FeedMouseMove(px(empty));
        world.Frame(kFrame);
        world.input.FeedMouseButton(false);
        world.Frame(kFrame);
    }
    world.input.device = Engine::Device::Touch;
    world.input.FeedTouchDown(0, px(empty));
    phase("finger moving",
          [&](int i) { world.input.FeedTouchMove(0, px(empty + along(i + 1) - along(0))); });
    world.input.FeedTouchUp(0, px(empty));
    world.Frame(kFrame);
    return out;
}

}  // namespace

int main() {
    Engine::Log::SetConsole(false);
    // A fresh device's store, in memory: the user's own is neither read nor written.
    Sys::Prefs::UseMemory();
    Adventure::RegisterAll();
    auto content = Engine::Content::Open(ADVENTURE_CONTENT_DIR);
    if (!content) return 1;
    const std::string pointer = PointerOnTheGarden(*content);
    Engine::World world(content.get());
    Engine::RedrawGate gate;
    world.LoadScene("2 Game");
    for (int i = 0; i < 3; ++i) world.Frame(kFrame);

    std::vector<std::string> screens;
    for (auto& s : content->BuildScenes())
        if (s != "2 Game") screens.push_back(s);

    double worstFrame = 0, worstSwap = 0;
    std::string busiest, slowestSwap;
    std::string loaded = Game::Screenplay::SI ? Game::Screenplay::SI->sceneLast : "";
    for (int round = 0; round < 2; ++round) {  // the first round warms caches
        for (auto& next : screens) {
            // A swap as the Screenplay does it: unload, then load, a frame each.
            auto t0 = Clock::now();
            if (!loaded.empty()) world.UnloadScene(loaded);
            world.Frame(kFrame);
            world.LoadSceneAdditive(next);
            world.Frame(kFrame);
            double swap = Millis(Clock::now() - t0);
            loaded = next;

            constexpr int kFrames = 600;
            auto t1 = Clock::now();
            for (int i = 0; i < kFrames; ++i) StillFrame(world, gate);
            double frame = Millis(Clock::now() - t1) / kFrames;
            if (round == 1) {
                if (frame > worstFrame) worstFrame = frame, busiest = next;
                if (swap > worstSwap) worstSwap = swap, slowestSwap = next;
            }
        }
    }
    std::printf("frame cpu with the redraw check (busiest screen '%s'): %.4f ms\n", busiest.c_str(),
                worstFrame);
    std::printf("screen swap (slowest, into '%s'): %.3f ms (two frames)\n", slowestSwap.c_str(),
                worstSwap);

    double animation = 0, animatedFrame = 0;
    int events = 0;
    AnimatedObjects(animation, animatedFrame, events);
    std::printf(
        "animation of 200 objects: %.4f ms per frame (whole frame of them: %.4f ms; %d events)\n",
        animation, animatedFrame, events);
    std::printf(
        "still sprites and a camera, whole frame headless with the redraw check, median "
        "(fastest):");
    for (int n : {30, 300, 3000}) {
        auto [median, fastest] = SpriteFrame(n);
        std::printf(" %d: %.4f (%.4f) ms%s", n, median, fastest, n == 3000 ? "\n" : ";");
    }
    std::printf("%s", pointer.c_str());
    return 0;
}
