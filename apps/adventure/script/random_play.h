// Random play: taps, drags, clicks and touches a child might make, drawn from a
// seed, with the game checked after every frame. A script runs it with
//   random ACTIONS SEED
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/world.h"

namespace Adventure {

class ScriptRunner;

struct RandomPlayReport {
    int actions = 0;  // done before the end or the first broken rule
    int frames = 0;
    std::string broken;  // empty while every rule held
};

// What must hold after every frame of any play, or why not (empty: all held):
// no error was logged, the save state is whole (every stored target's custom
// state is empty or JSON), at most one screen sub-scene is loaded outside a
// swap, and the inventory holds no item twice.
std::string CheckPlay(const Engine::World& world, int errorsLogged);

RandomPlayReport RandomPlay(ScriptRunner& runner, Engine::World& world, int actions, uint64_t seed);

}  // namespace Adventure
