// Small stand-ins for the pieces around the adventure runtime, and a fixture
// that builds a game from in-memory content.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/character/puppeteer.h"
#include "game/core/links.h"
#include "game/core/screenplay.h"
#include "tests/game/step_counter.h"
#include "tests/silent_wav.h"

namespace Testing {

class FakeInventory : public Game::IInventory {
  public:
    static constexpr std::string_view kTypeName = "Test.FakeInventory";
    int slots = 3;
    std::vector<std::string> items;
    std::vector<std::string> calls;
    template <typename F>
    static void Fields(F& f) {
        f("slots", &FakeInventory::slots);
    }
    void Empty() override {
        items.clear();
        configs.clear();
        calls.push_back("Empty");
    }
    // The call is logged before the capacity check, so a refused item still appears in `calls`.
    // With `slots` at 3, the fourth Add returns false and leaves both lists as they were. The item
    // is dereferenced and must not be null.
    bool Add(const Game::Data::ConfigCollectible* item, bool highlight) override {
        calls.push_back("Add " + item->name + (highlight ? " highlighted" : ""));
        if (static_cast<int>(items.size()) >= slots) return false;
        items.push_back(item->name);
        configs.push_back(item);
        return true;
    }
    // Accepts null, which is logged as "Remove none". std::erase drops each equal entry, so an
    // item held twice disappears from both lists in one call.
    void Remove(const Game::Data::ConfigCollectible* item) override {
        calls.push_back("Remove " + (item ? item->name : std::string("none")));
        std::erase(items, item ? item->name : std::string());
        std::erase(configs, item);
    }
    // Both pointers are dereferenced and must not be null. The held items stay as they are; a test
    // that needs the merged result has to change them itself.
    void Merge(const Game::Data::ConfigCollectible* dragged,
               const Game::Data::ConfigCollectible* accepting) override {
        calls.push_back("Merge " + dragged->name + " into " + accepting->name);
    }
    void Show(bool open) override { calls.push_back(open ? "Show open" : "Show closed"); }
    void Visible(bool status) override { calls.push_back(status ? "Visible" : "Invisible"); }
    // Reports the capacity, not the number of items held: with one item in a bar of three it still
    // returns 3.
    int Length() const override { return slots; }
    std::vector<const Game::Data::ConfigCollectible*> Items() const override { return configs; }
    std::vector<const Game::Data::ConfigCollectible*> configs;
};

// Completes a fade-in after its delay and duration, as the real cover does.
class FakeTransition : public Game::ITransition {
  public:
    static constexpr std::string_view kTypeName = "Test.FakeTransition";
    std::vector<std::string> calls;
    // A duration of 0.5 with a delay of 0.25 reports completion after 0.75. The callback looks up
    // Screenplay::SI when it runs, not when the fade is requested, so a screenplay must exist at
    // that later moment.
    void FadeIn(float duration, float delay, bool image) override {
        calls.push_back(Engine::Format("FadeIn {0} {1} {2}", duration, delay, image));
        Invoke("FadeIn", delay + duration, [] { Game::Screenplay::SI->FadeInComplete(); });
    }
    // Unlike FadeIn, this schedules no callback: nothing is told that a fade-out has ended.
    void FadeOut(float duration) override {
        calls.push_back(Engine::Format("FadeOut {0}", duration));
    }
    void HideScreen() override { calls.push_back("HideScreen"); }
};

class FakeDirector : public Game::IDirector {
  public:
    static constexpr std::string_view kTypeName = "Test.FakeDirector";
    std::vector<std::string> calls;
    // The time is a constant, so a value that travels on into StoreLevelTime or TrackLevel can be
    // predicted exactly.
    double StopStopwatch(int levelIndex) override {
        calls.push_back(Engine::Format("StopStopwatch {0}", levelIndex));
        return 12.5;
    }
    void StoreLevelTime(int levelIndex, double seconds) override {
        calls.push_back(Engine::Format("StoreLevelTime {0} {1}", levelIndex, seconds));
    }
    void TrackLevel(int level, double seconds) override {
        calls.push_back(Engine::Format("TrackLevel {0} {1}", level, seconds));
    }
    void SaveState(int level) override { calls.push_back(Engine::Format("SaveState {0}", level)); }
    void StartStopwatch(int levelIndex) override {
        calls.push_back(Engine::Format("StartStopwatch {0}", levelIndex));
    }
    // The request is logged even when `homeReachable` is false, so a test can tell a refused
    // navigation from one that was not attempted.
    bool NavigateToHome() override {
        calls.push_back("NavigateToHome");
        return homeReachable;
    }
    bool homeReachable = true;
};

// Walks at once: clamps x into [-corridor, corridor] and hands the envelope back.
// It stands in for the whole character: none of the controller's own hooks run.
class FakePuppeteer : public Game::Puppeteer {
  public:
    static constexpr std::string_view kTypeName = "Test.FakePuppeteer";
    float corridor = 4;
    std::vector<std::string> calls;
    Engine::Vector2 at;
    Game::Type::Direction facing = Game::Type::Direction::None;
    // Passes the name and the member pointer to the visitor; a field left out here is not
    // reachable by name through it.
    template <typename F>
    static void Fields(F& f) {
        f("corridor", &FakePuppeteer::corridor);
    }
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void PlacePuppet(Engine::Vector2 coordinates, Game::Type::Direction direction) override {
        at = coordinates;
        facing = direction;
        calls.push_back(Engine::Format("Place {0} {1}", coordinates, direction));
    }
    // Answers within the same call instead of over several frames. The copy gets `movePuppet`
    // cleared, so the screenplay receives an arrival and not another request to walk. Command
    // comes last because it may lead to further work that reads `at` or `calls`, which are already
    // up to date by then.
    void MoveByCommand(const Game::CommandEvnelope& envelope) override {
        Game::CommandEvnelope arrived = envelope;
        arrived.movePuppet = false;
        arrived.coordinatesPuppet = *GetCoordinatesInCorridor(envelope.coordinatesPuppet);
        arrived.directionPuppet = Game::Screenplay::SI->Teleport.direction;
        at = arrived.coordinatesPuppet;
        calls.push_back(Engine::Format("Walk {0}", at));
        Game::Screenplay::SI->Command(arrived);
    }
    // With a corridor of 4, x = 7 becomes 4 and x = -9 becomes -4, while y passes through. A value
    // is returned for each input, which MoveByCommand relies on when it dereferences the result.
    // The corridor must not be negative, since std::clamp needs its lower bound at or below the
    // upper one.
    std::optional<Engine::Vector2> GetCoordinatesInCorridor(Engine::Vector2 c) override {
        return Engine::Vector2{std::clamp(c.x, -corridor, corridor), c.y};
    }
    void TurnBack() override { calls.push_back("TurnBack"); }
};

class FakeButtonBack : public Game::IButtonBack {
  public:
    static constexpr std::string_view kTypeName = "Test.FakeButtonBack";
    std::vector<std::string> calls;
    void UpdateVisibility(Game::Type::ButtonDashboard action, bool force) override {
        calls.push_back(Engine::Format("{0} {1}", action, force));
    }
};

// The initialiser of the function-local static runs once per process, so each fixture may call
// this without registering a type twice. It has to run before content that names these types is
// loaded.
inline void RegisterFakes() {
    static bool done = [] {
        auto& r = Engine::Registry::Instance();
        r.Register<FakeInventory>();
        r.Register<FakeTransition>();
        r.Register<FakeDirector>();
        r.Register<FakePuppeteer>();
        r.Register<FakeButtonBack>();
        RegisterStepCounter();
        return true;
    }();
    (void)done;
}

// A valid, very short mono 16-bit PCM WAV file.
inline std::string TinyWav() { return SilentWav(100); }

// The mixer of the game scene: a Speaker with one Track per channel.
inline std::string SpeakerObject() {
    std::string children;
    for (auto name : Engine::EnumInfo<Game::Type::Mix>::names) {
        if (!children.empty()) children += ",";
        children += R"({"name": ")" + std::string(name) +
                    R"(", "components": [{"type": "AudioSource"}, {"type": "Track", "mix": ")" +
                    std::string(name) + R"("}]})";
    }
    return R"({"name": "Speaker", "components": [{"type": "Speaker"}], "children": [)" + children +
           "]}";
}

// A target object with a StepCounter module and a 1 x 1 box collider.
struct TargetSpec {
    std::string name;
    std::string config;  // ConfigTarget asset
    Engine::Vector2 position;
    std::string extra = "";   // more members of the Target component, e.g. "\"available\": \"No\""
    std::string module = "";  // more members of the StepCounter
};

// The Target sits on the outer object, the StepCounter and the collider on its child "Module".
// Texts are pasted into the JSON unescaped, so names and extra members must already be valid JSON.
// The extra members carry no leading comma; it is added here.
inline std::string TargetObject(const TargetSpec& t) {
    std::string target = R"({"type": "Target", "config": ")" + t.config + "\"";
    if (!t.extra.empty()) target += ", " + t.extra;
    target += "}";
    std::string module = R"({"type": "StepCounter")";
    if (!t.module.empty()) module += ", " + t.module;
    module += "}";
    return R"({"name": ")" + t.name + R"(", "position": [)" + Engine::ToText(t.position.x) + ", " +
           Engine::ToText(t.position.y) + R"(], "components": [)" + target +
           R"(], "children": [{"name": "Module", "components": [)" + module +
           R"(, {"type": "BoxCollider2D", "size": [1, 1]}]}]})";
}

inline std::string ScreenSceneJson(const std::string& config,
                                   const std::vector<TargetSpec>& targets,
                                   const std::string& rootExtras = "") {
    std::string children;
    for (auto& t : targets) children += (children.empty() ? "" : ",") + TargetObject(t);
    return R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": ")" +
           config + "\"}" + rootExtras + R"(], "children": [)" + children + "]}]}";
}

// Chooses which fakes join the game scene. `levels` is pasted in as JSON text, so it must be a
// complete array with brackets and quotes.
struct GameParts {
    bool inventory = true;
    bool transition = true;
    bool director = false;
    std::string levels = R"(["Level1"])";
};

class GameFixture : public testing::Test {
  protected:
    Engine::MemorySource files;
    // "Game" comes first and needs no call to Scene, because Start writes that scene itself.
    std::vector<std::string> scenes{"Game"};

    // Adds an asset file: Asset("ConfigTarget", "Door", "\"trigger\": \"Press\"").
    void Asset(const std::string& type, const std::string& name, const std::string& fields = "") {
        std::string body = R"({"type": ")" + type + R"(", "name": ")" + name + "\"";
        if (!fields.empty()) body += ", " + fields;
        files.Add("assets/" + name + ".json", body + "}");
    }
    // Registers the name as well as the file, since Start lists in build.json just the names
    // collected in `scenes`.
    void Scene(const std::string& name, const std::string& json) {
        scenes.push_back(name);
        files.Add("scenes/" + name + ".json", json);
    }

    // Builds the game scene and loads it; the first level starts when `start` is set.
    void Start(const GameParts& parts = {}, bool start = true) {
        RegisterFakes();
        std::string list;
        for (auto& s : scenes) list += (list.empty() ? "\"" : ", \"") + s + "\"";
        files.Add("build.json", R"({"scenes": [)" + list + "]}");
        std::string objects = R"({"name": "Screenplay", "components": [{"type": "Screenplay",
            "config": )" + parts.levels +
                              "}]}, " + SpeakerObject();
        if (parts.inventory)
            objects += R"(, {"name": "Inventory", "components": [{"type": "FakeInventory"}]})";
        if (parts.transition)
            objects += R"(, {"name": "Transition", "components": [{"type": "FakeTransition"}]})";
        if (parts.director)
            objects += R"(, {"name": "Director", "components": [{"type": "FakeDirector"}]})";
        files.Add("scenes/Game.json", R"({"objects": [)" + objects + "]}");
        content = Engine::Content::FromMemory(files);
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        world->LoadScene("Game");
        Frames(1);
        screenplay = Game::Screenplay::SI;
        ASSERT_NE(screenplay, nullptr);
        if (start) {
            screenplay->Init(1);
            Frames(1);
        }
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(1.0f / 60);
    }

    // Presses the primary button over a world point and releases it a frame later.
    void Click(Engine::Vector2 at) {
        world->input.FeedMouseMove(Engine::WorldToScreen(*world, at));
        world->input.FeedMouseButton(true);
        Frames(1);
        world->input.FeedMouseButton(false);
        Frames(1);
    }

    Game::Screen* Current() { return screenplay->CurrentScreen.Get(); }
    // Yields an empty name both when no screen is current and when the screen has no config.
    std::string CurrentName() {
        return Current() && Current()->config ? Current()->config->name : std::string();
    }
    // Null stands for three cases: no current screen, no target of that name, or a reference whose
    // target is gone.
    Game::Target* TargetNamed(const std::string& name) {
        if (!Current()) return nullptr;
        auto* ref = Current()->target.Find(name);
        return ref ? ref->Get() : nullptr;
    }
    // The cast also gives null when the target's module is of another type than StepCounter.
    StepCounter* ModuleOf(const std::string& name) {
        Game::Target* t = TargetNamed(name);
        return t ? dynamic_cast<StepCounter*>(t->targetBase.Get()) : nullptr;
    }
    std::shared_ptr<Game::Data::StateScreen> Saved(const std::string& screen) {
        return screenplay->State->LoadStateScreen(screen);
    }
    template <typename T>
    const T* AssetNamed(const std::string& name) {
        return content->assets().Get<T>(name);
    }
    template <typename T>
    T* Find() {
        return world->FindFirst<T>();
    }

    // Declared before `world`, which holds a raw pointer to it: members are destroyed in reverse
    // order, so the world goes first.
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;
    Game::Screenplay* screenplay = nullptr;
};

}  // namespace Testing
