// Expectations and state dumps: expect TEXT, state, target NAME, where NAME.
#include <string>
#include <string_view>

#include "apps/adventure/script/aim.h"
#include "apps/adventure/script/command.h"
#include "engine/base/log.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"

namespace Adventure {

namespace {

using Engine::Log;

// A log line since the last expect holds the text; the next expect sees only later ones.
bool Expect(const Call& c) {
    if (c.arg.empty()) return c.Fail("expect needs a text");
    bool found = false;
    for (auto& l : c.state.logLines) found = found || l.find(c.arg) != std::string::npos;
    c.state.logLines.clear();
    if (!found) return c.Fail("no log line contained '" + c.arg + "'");
    return true;
}

bool State(const Call& c) {
    Game::Screenplay* screenplay = Game::Screenplay::SI;
    if (!screenplay || !screenplay->State) return c.Fail("there is no Screenplay state");
    Log::Info(std::string_view(screenplay->State->GetString()));
    return true;
}

// One line per target, for expectations: the live state on the current screen.
bool Target(const Call& c) {
    Game::Screenplay* screenplay = Game::Screenplay::SI;
    Game::Screen* screen = screenplay ? screenplay->CurrentScreen.Get() : nullptr;
    auto* found = screen ? screen->target.Find(c.arg) : nullptr;
    if (!found || !*found) return c.Fail("the current screen has no target '" + c.arg + "'");
    Game::Data::StateTarget t = (*found)->GetState();
    Log::Info("Target '{0}': available '{1}', interactive '{2}', step '{3}', stateCustom '{4}'",
              t.name, t.available, t.interactive, t.step, t.stateCustom);
    return true;
}

// Whether a tap could reach the object: the home screen parks the buttons it does not offer
// off the frame.
bool Where(const Call& c) {
    if (c.arg.empty()) return c.Fail("where needs the name of an object");
    Engine::Vector2 px;
    if (!AimPoint(c.world, c.arg, px))
        Log::Info("Object '{0}' has no enabled collider", c.arg);
    else
        Log::Info("Object '{0}' is {1} the screen", c.arg, OnScreen(c.world, px) ? "on" : "off");
    return true;
}

constexpr Command kCommands[] = {
    {"expect", Expect},
    {"state", State},
    {"target", Target},
    {"where", Where},
};

}  // namespace

std::span<const Command> ExpectCommands() { return kCommands; }

}  // namespace Adventure
