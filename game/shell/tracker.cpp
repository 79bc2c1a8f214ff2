#include "game/shell/tracker.h"

#include <cmath>
#include <cstdio>

#include "kit/analytics/tracker.h"

namespace Game {

std::string Tracker::Duration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    constexpr double kDayMs = 24.0 * 3600 * 1000;
    // Whole milliseconds, rounded, so that 3723.004 s is 004 ms and not 003.
    long long ms = std::llround(std::fmod(std::round(seconds * 1000), kDayMs));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return text;
}

// The kit's sender ends each map with "Version", as the game's events want.
void Tracker::Level(int levelId, double seconds) {
    Tamvoro::Tracker::Send("LevelFinished",
                           {{"LevelId", std::to_string(levelId)}, {"Duration", Duration(seconds)}});
}

void Tracker::Button(ButtonHome::Type type) {
    Tamvoro::Tracker::Send("ButtonHomeScreen", {{"Button", std::string(Engine::EnumName(type))}});
}

void Tracker::ToyMachine(bool success) {
    Tamvoro::Tracker::Send("ToyMachine",
                           {{"Finished", std::string(success ? "Seccessfully" : "Failed")}});
}

void Tracker::Fifteen(int steps) {
    Tamvoro::Tracker::Send("ToyMachine", {{"Steps", std::to_string(steps)}});
}

}  // namespace Game
