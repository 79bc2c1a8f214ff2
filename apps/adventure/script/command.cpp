#include "apps/adventure/script/command.h"

#include "apps/adventure/script/script_runner.h"

namespace Adventure {

namespace {

// A new group joins here.
std::span<const Command> (*const kGroups[])() = {
    TimeCommands, PointerCommands, KeyboardCommands, ExpectCommands, DisplayCommands, PlayCommands,
};

}  // namespace

void Call::Frames(int count) const { runner.Frames(count); }

const Command* FindCommand(std::string_view name) {
    for (auto group : kGroups)
        for (const Command& command : group())
            if (command.name == name) return &command;
    return nullptr;
}

std::vector<std::string_view> CommandNames() {
    std::vector<std::string_view> names;
    for (auto group : kGroups)
        for (const Command& command : group()) names.push_back(command.name);
    return names;
}

}  // namespace Adventure
