// Command records and the envelope that carries them to the Screenplay.
//
// Designers author command records inside configuration assets; whoever raises
// them (a target, a screen, a collectible, a waypoint) wraps them in an envelope
// for Screenplay::Command. Arrays that are empty count as absent.
#pragma once

#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/asset.h"
#include "game/data/types.h"

namespace Game {

namespace Data {
class ConfigTarget;
class ConfigCollectible;
class ConfigScreen;
}  // namespace Data

// A command on the current screen.
struct CommandLocal {
    Type::Condition condition = Type::Condition::Step;
    Type::CommandLocal command = Type::CommandLocal::Navigate;
    Type::Overwrite property = Type::Overwrite::Undefined;
    Type::Is value = Type::Is::Undefined;
    const Data::ConfigTarget* subject = nullptr;
    std::string screen;  // sub-scene name, for Navigate
    const Data::ConfigCollectible* create = nullptr;

    std::string GetString() const;

    template <typename F>
    static void Fields(F& f) {
        f("condition", &CommandLocal::condition);
        f("command", &CommandLocal::command);
        f("property", &CommandLocal::property);
        f("value", &CommandLocal::value);
        f("subject", &CommandLocal::subject);
        f("screen", &CommandLocal::screen);
        f("create", &CommandLocal::create);
    }
};

// A command on the recorded state of another screen of the level.
struct CommandRemote {
    Type::Condition condition = Type::Condition::Step;
    Type::CommandRemote command = Type::CommandRemote::Overwrite;
    Type::Overwrite property = Type::Overwrite::Undefined;
    Type::Is value = Type::Is::Undefined;
    const Data::ConfigScreen* screen = nullptr;
    const Data::ConfigTarget* subject = nullptr;

    std::string GetString() const;

    template <typename F>
    static void Fields(F& f) {
        f("condition", &CommandRemote::condition);
        f("command", &CommandRemote::command);
        f("property", &CommandRemote::property);
        f("value", &CommandRemote::value);
        f("screen", &CommandRemote::screen);
        f("subject", &CommandRemote::subject);
    }
};

// A navigation command; it runs whatever the reported condition.
struct CommandSpecial {
    Type::CommandSpecial command = Type::CommandSpecial::Navigate;
    std::string screen;  // sub-scene name, for Navigate

    std::string GetString() const;

    template <typename F>
    static void Fields(F& f) {
        f("command", &CommandSpecial::command);
        f("screen", &CommandSpecial::screen);
    }
};

// Holds when the target's current step equals `step`.
struct ConditionScreen {
    const Data::ConfigTarget* target = nullptr;
    int32_t step = 0;

    template <typename F>
    static void Fields(F& f) {
        f("target", &ConditionScreen::target);
        f("step", &ConditionScreen::step);
    }
};

// The spelling of the name is the established one; content and logs use it.
struct CommandEvnelope {
    enum class Origin : int32_t { Target = 0, Collectible = 1, Waypoint = 2 };

    Origin origin = Origin::Target;
    std::string originName;
    bool movePuppet = false;
    bool allowTurnBack = false;
    Engine::Vector2 coordinatesPuppet;
    Engine::Vector2 coordinatesTeleport;
    Type::Direction directionPuppet = Type::Direction::None;
    Type::Condition conditionNow = Type::Condition::Step;
    std::vector<CommandLocal> commandLocal;
    std::vector<CommandRemote> commandRemote;
    std::vector<CommandSpecial> commandSpecial;
    const Engine::AudioClip* voice = nullptr;
    const Engine::AudioClip* sound = nullptr;

    std::string GetString() const;
};

// Where and facing which way the character appears when the next place starts.
struct Teleport {
    Engine::Vector2 coordinates;
    Type::Direction direction = Type::Direction::None;
};

struct SceneNavigate {
    Game::Navigate navigate;
    std::string scene;  // empty for Level

    SceneNavigate(Game::Navigate n, std::string s) : navigate(n), scene(std::move(s)) {}
};

struct HistoryAddress {
    std::string scene;
    Engine::Vector2 coordinatesCharacter;
    Type::Direction directionCharacter;

    HistoryAddress(std::string s, Engine::Vector2 c, Type::Direction d)
        : scene(std::move(s)), coordinatesCharacter(c), directionCharacter(d) {}
};

}  // namespace Game

ENGINE_ENUM(Game::CommandEvnelope::Origin, "CommandEvnelope.Origin", "Target", "Collectible",
            "Waypoint");
