// The display and the device: size W H.
#include <sstream>

#include "apps/adventure/script/command.h"

namespace Adventure {

namespace {

// The display's new size, as a turned device or a resized window has it.
bool Size(const Call& c) {
    std::istringstream words(c.arg);
    long long w = 0, h = 0;
    std::string extra;
    if (!(words >> w >> h) || (words >> extra) || w < 16 || h < 16 || w > 8192 || h > 8192)
        return c.Fail("size needs WIDTH and HEIGHT in pixels (16 to 8192), not '" + c.arg + "'");
    c.world.display = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

constexpr Command kCommands[] = {
    {"size", Size},
};

}  // namespace

std::span<const Command> DisplayCommands() { return kCommands; }

}  // namespace Adventure
