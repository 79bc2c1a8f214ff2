// The idle hint: help for a child who is stuck on a screen.
//
// A `Hint` on a screen's root names a `ConfigHints`: a list of entries, each
// about one target of the screen and what the player has not done with it yet
// (its step still below a number, an item held, its availability or
// interactivity, a text in its recorded state). When the screen has seen no
// progress for `delay` seconds (its targets' recorded state, as they would be
// recorded now, and the inventory's items unchanged), the first entry whose
// conditions hold is given: its line is spoken on the voice channel and a
// pointing hand shows the thing (the target's collider centre, or an object
// named by path), pulsing over it, or moving from it to where it must go (a
// drag). Further hints follow at growing intervals until progress comes.
//
// Idle time counts only while nothing else goes on: no voice line or micro
// game's act sounds, no navigation runs, the pointer is not held and the
// character does not walk. The hand takes no input (it has no collider) and
// goes at the player's next press, at progress or after `showFor` seconds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "game/core/config.h"
#include "game/data/types.h"

namespace Engine {
class Scene;
class SpriteRenderer;
}  // namespace Engine

namespace Game {
class Screen;
}

namespace Game::Data {

// One hint: the target it is about, when it applies, what is said and shown.
struct ConfigHintEntry {
    const ConfigTarget* target =
        nullptr;  // required: a target of the screen, pointed at by default
    const ConfigTarget* conditionTarget =
        nullptr;            // whose state the conditions read (none: `target`)
    int32_t stepBelow = 0;  // applies while the target's step is below it (0: any step)
    const ConfigCollectible* holding = nullptr;  // applies only while the inventory holds it
    Type::Is available = Type::Is::Yes;  // the target's availability it needs (Undefined: any)
    Type::Is interactive = Type::Is::Undefined;  // its interactivity it needs (Undefined: any)
    std::string stateHas;  // a text its recorded state must contain (a micro game's mode)
    const Engine::AudioClip* voice = nullptr;  // the line spoken
    std::string point;  // an object path beneath the screen root to point at (empty: the target)
    const ConfigCollectible* pointItem =
        nullptr;             // or this item in the bar (held; the bag when closed)
    Engine::Vector2 offset;  // added to the point, world units at the screen's design scale
    std::string
        dragTo;  // an object path beneath the screen root: the hand drags from the point to it
    const ConfigCollectible* dragItem =
        nullptr;  // the hand drags this held item from the bar to the point

    template <typename F>
    static void Fields(F& f) {
        f("target", &ConfigHintEntry::target);
        f("conditionTarget", &ConfigHintEntry::conditionTarget);
        f("stepBelow", &ConfigHintEntry::stepBelow);
        f("holding", &ConfigHintEntry::holding);
        f("available", &ConfigHintEntry::available);
        f("interactive", &ConfigHintEntry::interactive);
        f("stateHas", &ConfigHintEntry::stateHas);
        f("voice", &ConfigHintEntry::voice);
        f("point", &ConfigHintEntry::point);
        f("pointItem", &ConfigHintEntry::pointItem);
        f("offset", &ConfigHintEntry::offset);
        f("dragTo", &ConfigHintEntry::dragTo);
        f("dragItem", &ConfigHintEntry::dragItem);
    }
};

class ConfigHints : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigHints";
    // Below it a hint would cut into play: a shorter delay is reported and this used.
    static constexpr float kMinDelay = 1;

    std::string name;
    float delay = 20;        // idle seconds before the first hint
    float delayGrowth = 10;  // each further hint waits this much longer
    float showFor = 4;       // seconds the hand shows (at least while its line sounds)
    std::vector<ConfigHintEntry> entries;  // the first that applies is given

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigHints::name);
        f("delay", &ConfigHints::delay);
        f("delayGrowth", &ConfigHints::delayGrowth);
        f("showFor", &ConfigHints::showFor);
        f("entries", &ConfigHints::entries);
    }
};

}  // namespace Game::Data

namespace Game {

class Hint : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Hint";
    static constexpr const char* kHandSprite = "hint-hand";
    static constexpr const char* kRingSprite = "hint-ring";
    static constexpr const char* kLayer = "Dashboard";  // above the screen and the bar

    const Data::ConfigHints* config = nullptr;  // authored

    template <typename F>
    static void Fields(F& f) {
        f("config", &Hint::config);
    }

    void Awake() override;
    void Update() override;

    // Seconds of idle time counted since the last progress or hint.
    float Idle() const { return idle_; }
    // The idle seconds the next hint waits for.
    float NextDelay() const;
    // The entry that would be given now; null when none applies.
    const Data::ConfigHintEntry* Choose() const;
    // Gives an entry now: its line, the hand and the log line.
    void Give(const Data::ConfigHintEntry& entry);
    // Whether the hand shows, and where it is (world units).
    bool Showing() const;
    Engine::Vector2 HandPosition() const;
    // Where the shown hint points (a drag: where it starts and ends).
    Engine::Vector2 From() const { return from_; }
    Engine::Vector2 To() const { return to_; }
    bool Drags() const { return drag_; }
    // Whether something else goes on that a hint must not cut into.
    bool Busy() const;

  private:
    // What progress changes: the screen's targets as they would be recorded,
    // and the inventory's items.
    std::string Fingerprint() const;
    Screen* TheScreen() const;
    bool Holds(const Data::ConfigCollectible* item) const;
    // The world point of an object beneath the screen (its collider's centre,
    // else its position); false when there is no such object.
    bool PointOf(const std::string& path, Engine::Vector2& at) const;
    bool TargetPoint(const Data::ConfigTarget* target, Engine::Vector2& at) const;
    Engine::Vector2 ItemPoint(const Data::ConfigCollectible* item) const;
    void BuildHand();
    void Hide();
    void Animate();

    std::string fingerprint_;
    bool started_ = false;
    float idle_ = 0;
    int given_ = 0;     // hints given since the last progress
    float shown_ = -1;  // seconds the hand has shown; -1: hidden
    Engine::Vector2 from_, to_;
    bool drag_ = false;
    Engine::Ref<Engine::Object> hand_, ring_;
};

// The hints of one built scene: a Hint stands on a Screen's object and names
// its configuration, which has entries; each entry names a target of that
// screen and a line, and the objects it points at or drags to are beneath the
// screen. One warning each, naming the file, the screen and the entry.
int CheckSceneHints(const Engine::Scene& scene, std::string_view file);

}  // namespace Game
