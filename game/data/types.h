// The words of the adventure runtime: every enumeration of the command language.
#pragma once

#include "engine/base/text.h"

namespace Game {

// A holder of enumerations only; never used as an object.
struct Type {
    Type() = delete;

    enum class CommandLocal : int32_t {
        Navigate = 0,
        Overwrite = 1,
        Step = 2,
        Create = 3,
        Screen = 4,
        Reset = 5,
        Level = 6,
        Back = 7
    };
    enum class CommandRemote : int32_t { Overwrite = 0, Step = 1, Reset = 2 };
    enum class CommandSpecial : int32_t { Navigate = 0, Level = 1 };
    enum class Overwrite : int32_t { Undefined = 0, Available = 1, Interactive = 2 };
    enum class Condition : int32_t { Step = 0, Finish = 1, Fail = 2 };
    enum class Trigger : int32_t { Press = 0, Drop = 1, Auto = 2, None = 3 };
    enum class Mode : int32_t { Once = 0, Loop = 1 };
    enum class Screen : int32_t { Place = 0, View = 1 };
    // Only Yes counts as true; Undefined marks a value that was not recorded.
    enum class Is : int32_t { Undefined = 0, Yes = 1, No = 2 };
    // Only Right faces right; None and Left face left.
    enum class Direction : int32_t { None = 0, Left = 1, Right = 2 };
    enum class Mix : int32_t {
        Ambience = 0,
        Character = 1,
        Music = 2,
        Collectible = 3,
        Target = 4,
        MicroGame = 5,
        Voice = 6,
        Dashboard = 7
    };
    enum class ButtonDashboard : int32_t { Show = 0, Hide = 1 };
};

// Kind of a pending navigation: another sub-scene of the level, or the level's end.
enum class Navigate : int32_t { Scene = 0, Level = 1 };

inline bool IsYes(Type::Is v) { return v == Type::Is::Yes; }

}  // namespace Game

ENGINE_ENUM(Game::Type::CommandLocal, "Type.CommandLocal", "Navigate", "Overwrite", "Step",
            "Create", "Screen", "Reset", "Level", "Back");
ENGINE_ENUM(Game::Type::CommandRemote, "Type.CommandRemote", "Overwrite", "Step", "Reset");
ENGINE_ENUM(Game::Type::CommandSpecial, "Type.CommandSpecial", "Navigate", "Level");
ENGINE_ENUM(Game::Type::Overwrite, "Type.Overwrite", "Undefined", "Available", "Interactive");
ENGINE_ENUM(Game::Type::Condition, "Type.Condition", "Step", "Finish", "Fail");
ENGINE_ENUM(Game::Type::Trigger, "Type.Trigger", "Press", "Drop", "Auto", "None");
ENGINE_ENUM(Game::Type::Mode, "Type.Mode", "Once", "Loop");
ENGINE_ENUM(Game::Type::Screen, "Type.Screen", "Place", "View");
ENGINE_ENUM(Game::Type::Is, "Type.Is", "Undefined", "Yes", "No");
ENGINE_ENUM(Game::Type::Direction, "Type.Direction", "None", "Left", "Right");
ENGINE_ENUM(Game::Type::Mix, "Type.Mix", "Ambience", "Character", "Music", "Collectible", "Target",
            "MicroGame", "Voice", "Dashboard");
ENGINE_ENUM(Game::Type::ButtonDashboard, "Type.ButtonDashboard", "Show", "Hide");
ENGINE_ENUM(Game::Navigate, "Navigate", "Scene", "Level");
