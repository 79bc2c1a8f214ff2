// Time and frames: frames N, seconds S, seed N, quit.
#include "apps/adventure/script/command.h"
#include "apps/adventure/script/line.h"
#include "engine/base/random.h"

namespace Adventure {

namespace {

bool RunFrames(const Call& c) {
    long long n;
    if (!ParseInt(c.arg, n) || n < 0)
        return c.Fail("frames needs a whole number, not '" + c.arg + "'");
    c.Frames(static_cast<int>(n));
    return true;
}

bool Seconds(const Call& c) {
    double s;
    if (!ParseFloat(c.arg, s) || s < 0)
        return c.Fail("seconds needs a number, not '" + c.arg + "'");
    if (c.world.time.timeScale <= 0) return c.Fail("seconds cannot pass while time is paused");
    double until = c.world.time.time + s - 1e-9;
    while (c.world.time.time < until) {
        c.Frames(1);
        if (c.world.held()) return c.Fail("seconds cannot pass while the display is held upright");
    }
    return true;
}

// The shared generator starts again, as a run with --seed N does: steps
// recorded from such a run draw the same numbers later in a longer one.
bool Seed(const Call& c) {
    long long n;
    if (!ParseInt(c.arg, n) || n < 0)
        return c.Fail("seed needs a whole number, not '" + c.arg + "'");
    Engine::Random::Seed(static_cast<uint64_t>(n));
    return true;
}

bool Quit(const Call& c) {
    c.state.quit = true;
    return true;
}

constexpr Command kCommands[] = {
    {"frames", RunFrames},
    {"seconds", Seconds},
    {"seed", Seed},
    {"quit", Quit},
};

}  // namespace

std::span<const Command> TimeCommands() { return kCommands; }

}  // namespace Adventure
