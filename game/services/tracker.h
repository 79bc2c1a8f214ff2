// The game's own analytics events: a finished level with its playing time, a
// home-screen button, the toy machine's outcome and the sliding puzzle's moves.
//
// The runtime builds the events; the application sends them (game/app/tracker.cpp
// installs the kit's sender, which ends each with "Version", the host's game
// version, left out without a host). Without a sender they go nowhere.
#pragma once

#include <string>
#include <string_view>

#include "platform/analytics.h"

namespace Game {

class Tracker {
  public:
    using Sender = void (*)(const std::string& action, const ::Sys::AnalyticsValues& data);
    // Set once at start-up, with the type registrations.
    static void Install(Sender sender);

    // "LevelFinished": "LevelId" (1-based, decimal text), "Duration", "Version".
    static void Level(int levelId, double seconds);
    // "ButtonHomeScreen": "Button" ("Play", "Continue" or "Again"), "Version".
    static void Button(std::string_view button);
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
