// What the runtime's core needs of the pieces built above it: the inventory bar,
// the screen transition, the back button, the waypoint, the walking character's
// controller and the Director. Each is a component that the real piece implements
// (game/character/, game/shell/, game/app/); tests use small fakes. (The safe
// frame, below the core, is used as it is: game/services/safe_frame.h.)
#pragma once

#include <optional>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/object.h"
#include "game/core/commands.h"
#include "game/core/config.h"

namespace Game {

// The inventory bar of the game scene.
class IInventory : public Engine::Component {
  public:
    virtual void Empty() = 0;
    // Into the first free slot; false when every slot is full.
    virtual bool Add(const Data::ConfigCollectible* item, bool highlight) = 0;
    virtual void Remove(const Data::ConfigCollectible* item) = 0;
    // Replaces `accepting` by its `create` item and removes `dragged`.
    virtual void Merge(const Data::ConfigCollectible* dragged,
                       const Data::ConfigCollectible* accepting) = 0;
    virtual void Show(bool open) = 0;
    virtual void Visible(bool status) = 0;
    virtual int Length() const = 0;  // slot count
    // The items in the slots, in slot order.
    virtual std::vector<const Data::ConfigCollectible*> Items() const = 0;
};

// The cover that fades between screens.
class ITransition : public Engine::Component {
  public:
    // After `delay` seconds, fades the cover in over `duration`; then calls
    // Screenplay::FadeInComplete (after the picture's flash when `image` is set).
    virtual void FadeIn(float duration, float delay, bool image) = 0;
    // Fades the cover out over `duration` seconds.
    virtual void FadeOut(float duration) = 0;
    // Makes the cover fully opaque at once.
    virtual void HideScreen() = 0;
};

// The back button of a view.
class IButtonBack : public Engine::Component {
  public:
    virtual void UpdateVisibility(Type::ButtonDashboard action, bool force) = 0;
};

// A point the character can walk into; targets switch its collider.
// Told by the Target at or above it after each of its steps (a press, a Step
// command, an item dropped on it), never when a saved state is restored.
class IStepListener : public Engine::Component {
  public:
    virtual void TargetStepped(int32_t step) = 0;
};

class IPuppeteer : public Engine::Component {
  public:
    // The character at that world x (its y kept), facing that way; a wide
    // screen scrolls to it at once.
    virtual void PlacePuppet(Engine::Vector2 coordinatesPuppet, Type::Direction direction) = 0;
    // Walks to the envelope's corridor-clamped coordinatesPuppet, then hands the
    // envelope (movePuppet cleared) back to Screenplay::Command.
    virtual void MoveByCommand(const CommandEvnelope& envelope) = 0;
    // x clamped into the corridor's current interval; none when there is no
    // corridor or it gives no interval.
    virtual std::optional<Engine::Vector2> GetCoordinatesInCorridor(
        Engine::Vector2 coordinates) = 0;
    // State Back, and the character mirrored.
    virtual void TurnBack() = 0;
};

class IWaypoint : public Engine::Component {
  public:
    virtual void EnableCollider(bool enabled) = 0;
};

// The flow controller between home and game: level timing, progress, going home.
class IDirector : public Engine::Component {
  public:
    // Stops the level's stopwatch and returns its elapsed seconds.
    virtual double StopStopwatch(int levelIndex) = 0;
    virtual void StoreLevelTime(int levelIndex, double seconds) = 0;
    // Reports a finished level (1-based) with its time to analytics.
    virtual void TrackLevel(int level, double seconds) = 0;
    // Saves the 1-based level to start at as progress.
    virtual void SaveState(int level) = 0;
    virtual void StartStopwatch(int levelIndex) = 0;
    // Loads the home scene; false when it cannot be loaded.
    virtual bool NavigateToHome() = 0;
};

}  // namespace Game
