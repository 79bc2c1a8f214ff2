// The game's own analytics events: a finished level with its playing time, a
// home-screen button, the toy machine's outcome and the sliding puzzle's moves.
// Each ends with "Version", the host's game version (left out without a host),
// and goes to the analytics sink.
#pragma once

#include <string>

#include "game/shell/button_home.h"

namespace Game {

class Tracker {
  public:
    // "LevelFinished": "LevelId" (1-based, decimal text), "Duration", "Version".
    static void Level(int levelId, double seconds);
    // "ButtonHomeScreen": "Button" ("Play", "Continue" or "Again"), "Version".
    static void Button(ButtonHome::Type type);
    // "ToyMachine": "Finished" ("Seccessfully" or "Failed"), "Version".
    static void ToyMachine(bool success);
    // "ToyMachine": "Steps" (decimal text), "Version".
    static void Fifteen(int steps);

    // Hours of the day, minutes, seconds (two digits each) and milliseconds
    // (three), joined by colons: 187.045 s gives "00:03:07:045". Whole days
    // are dropped; a negative or non-finite time counts as 0.
    static std::string Duration(double seconds);
};

}  // namespace Game
