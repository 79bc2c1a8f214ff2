// Corridor: the walkable stretch of a place's floor. Each step is a pair of
// walls placed in the scene; the walking character clamps every destination
// between the x positions of the current pair. Another target's Step command
// moves the limits on to the next pair. The corridor shows nothing, takes no
// input and issues no commands; its step is saved and restored like any
// target's, so it sits beneath a Target of its own (trigger None).
//
// Walls and the character share one horizontal space: a wall's X is its local
// x, compared directly with the character's local x.
#pragma once

#include <optional>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "game/core/config.h"
#include "game/core/target_base.h"
#include "game/data/types.h"

namespace Game::Data {

class ConfigCorridor : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigCorridor";
    std::string name;
    Type::Mode mode = Type::Mode::Once;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigCorridor::name);
        f("mode", &ConfigCorridor::mode);
    }
};

}  // namespace Game::Data

namespace Game {

// Rectangular limits in world units (micro games keep their pieces inside).
struct Boundary {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;

    Boundary() = default;
    Boundary(float l, float r, float t, float b) : left(l), right(r), top(t), bottom(b) {}

    template <typename F>
    static void Fields(F& f) {
        f("left", &Boundary::left);
        f("right", &Boundary::right);
        f("top", &Boundary::top);
        f("bottom", &Boundary::bottom);
    }
};

// A marker object; only its local position counts.
class Wall : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Wall";

    template <typename F>
    static void Fields(F&) {}

    float X() const { return object().transform.localPosition.x; }
    float Y() const { return object().transform.localPosition.y; }
    float Z() const { return object().transform.localPosition.z; }
};

// The limits of one corridor step: object paths to two walls.
struct IntervalWalls {
    Engine::Ref<Wall> min;  // left
    Engine::Ref<Wall> max;  // right

    template <typename F>
    static void Fields(F& f) {
        f("min", &IntervalWalls::min);
        f("max", &IntervalWalls::max);
    }
};

}  // namespace Game

namespace Game::Module {

class Corridor : public TargetBase {
  public:
    static constexpr std::string_view kTypeName = "Game.Module.Corridor";

    const Data::ConfigCorridor* config = nullptr;  // authored: name and mode
    std::vector<IntervalWalls> walls;              // authored: one pair per step

    template <typename F>
    static void Fields(F& f) {
        f("config", &Corridor::config);
        f("walls", &Corridor::walls);
    }

    void Awake() override;

    // The x of the current step's walls; none (with an information line) when
    // the step has no pair or a wall is missing.
    std::optional<Interval> GetInterval() const;

    // Only the step comes back: there is nothing to show or press.
    void SetState(const Data::StateTarget& state) override;
    // On to the next pair; `successful` does not matter and nothing is reported.
    void Step(bool successful) override;

  private:
    int PairCount() const { return static_cast<int>(walls.size()); }
    Type::Mode Mode() const { return config ? config->mode : Type::Mode::Once; }
    std::string Name() const { return config ? config->name : object().name; }
};

}  // namespace Game::Module
