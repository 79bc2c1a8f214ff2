// The save state of the play in progress: per level and screen, how every
// target stands. It lives in memory only; each Screenplay::Init makes a new one.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/data/ordered_map.h"
#include "game/data/types.h"

namespace Game::Data {

class ConfigCollectible;

struct StateTarget {
    std::string name;
    Type::Is available = Type::Is::Undefined;    // Undefined: not recorded
    Type::Is interactive = Type::Is::Undefined;  // Undefined: not recorded
    int32_t step = -1;                           // negative: not recorded
    std::optional<std::string> stateCustom;      // none: not recorded

    StateTarget() = default;
    StateTarget(std::string name_, Type::Is available_, Type::Is interactive_, int32_t step_,
                std::optional<std::string> stateCustom_)
        : name(std::move(name_)),
          available(available_),
          interactive(interactive_),
          step(step_),
          stateCustom(std::move(stateCustom_)) {}

    std::string GetString() const;
};

struct StateCollectible {
    std::string name;
    Type::Is available = Type::Is::Undefined;
    Type::Is interactive = Type::Is::Undefined;

    StateCollectible() = default;
    StateCollectible(std::string name_, Type::Is available_, Type::Is interactive_)
        : name(std::move(name_)), available(available_), interactive(interactive_) {}

    std::string GetString() const;
};

struct StateScreen {
    std::string name;
    bool partial = false;  // made by remote commands before the first visit
    OrderedMap<std::string, StateCollectible> stateCollectible;
    OrderedMap<std::string, StateTarget> stateTarget;

    StateScreen(std::string name_, bool partial_) : name(std::move(name_)), partial(partial_) {}

    std::string GetString() const;
};

struct StateInventory {
    OrderedMap<std::string, const ConfigCollectible*> collectible;

    std::string GetString() const;
};

struct StateLevel {
    // Shared so that a state handed out is the stored object itself.
    OrderedMap<std::string, std::shared_ptr<StateScreen>> stateScreen;
    StateInventory inventory;

    std::string GetString() const;
};

class State {
  public:
    State(int32_t startLevel, int32_t levelCount);

    std::map<int32_t, StateLevel> level;

    int32_t LevelID() const { return levelID_; }

    // Advances to the next level entry; false (and no change) after the last.
    bool NextLevel();
    // The stored state of a screen in the current level, or null.
    std::shared_ptr<StateScreen> LoadStateScreen(const std::string& screen) const;
    // Stores it under its name in the current level, replacing an earlier one.
    void SaveStateScreen(std::shared_ptr<StateScreen> screen);

    std::string GetString() const;

  private:
    int32_t levelID_;
};

}  // namespace Game::Data
