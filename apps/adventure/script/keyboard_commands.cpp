// Typed text and keys: type TEXT, key NAME (both seen from the next frame).
#include <string_view>

#include "apps/adventure/script/command.h"
#include "engine/base/text.h"

namespace Adventure {

namespace {

// The rest of the line as typed text.
bool Type(const Call& c) {
    if (c.arg.empty()) return c.Fail("type needs a text");
    c.world.input.FeedText(std::string_view(c.arg));
    return true;
}

bool Key(const Call& c) {
    Engine::Key key;
    if (!Engine::EnumParse(c.arg, key))
        return c.Fail(
            "key needs one of Backspace, Delete, Enter, Tab, Escape, Left, Right, Up, Down, "
            "Home, End, not '" +
            c.arg + "'");
    c.world.input.FeedKey(key);
    return true;
}

constexpr Command kCommands[] = {
    {"type", Type},
    {"key", Key},
};

}  // namespace

std::span<const Command> KeyboardCommands() { return kCommands; }

}  // namespace Adventure
