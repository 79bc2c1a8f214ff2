// The script language's command table. Each group of commands lives in a file
// of its own and gives its rows; a command is a function of a `Call`.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/world.h"

namespace Adventure {

class ScriptRunner;

// What the commands keep from one line to the next.
struct ScriptState {
    std::vector<std::string> logLines;  // log lines since the last expect
    Engine::Vector2 fingers[2];         // last pixel position of each scripted finger
    bool quit = false;
};

// One command line as its command sees it.
struct Call {
    ScriptRunner& runner;
    Engine::World& world;
    ScriptState& state;
    const std::string& command;  // the command's own word
    const std::string& arg;      // the rest of the line, trimmed
    std::string& why;            // the reason when the command fails

    bool Fail(const std::string& reason) const {
        why = reason;
        return false;
    }
    // Runs fixed frames, as the runner runs every frame of a script.
    void Frames(int count) const;
};

struct Command {
    std::string_view name;
    // Does the line; false with the reason in `call.why`.
    bool (*run)(const Call& call);
};

// The groups, a file each, named after the group (time_commands.cpp...).
std::span<const Command> TimeCommands();      // frames, seconds, seed, quit
std::span<const Command> PointerCommands();   // mouse, down, up, click, tap, drag, touch, lift...
std::span<const Command> KeyboardCommands();  // type, key
std::span<const Command> ExpectCommands();    // expect, state, target, where
std::span<const Command> DisplayCommands();   // size
std::span<const Command> PlayCommands();      // random (random_play.cpp)

// The command of that name in any group, or null.
const Command* FindCommand(std::string_view name);
// Every command's name, group by group.
std::vector<std::string_view> CommandNames();

}  // namespace Adventure
