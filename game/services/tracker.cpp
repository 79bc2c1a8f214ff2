#include "game/services/tracker.h"

#include <cmath>
#include <cstdio>

namespace Game {

namespace {
Tracker::Sender sender = nullptr;

void Send(const std::string& action, const ::Sys::AnalyticsValues& data) {
    if (sender) sender(action, data);
}
}  // namespace

void Tracker::Install(Sender s) { sender = s; }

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

void Tracker::Level(int levelId, double seconds) {
    Send("LevelFinished", {{"LevelId", std::to_string(levelId)}, {"Duration", Duration(seconds)}});
}

void Tracker::Button(std::string_view button) {
    Send("ButtonHomeScreen", {{"Button", std::string(button)}});
}

void Tracker::ToyMachine(bool success) {
    Send("ToyMachine", {{"Finished", std::string(success ? "Seccessfully" : "Failed")}});
}

void Tracker::Fifteen(int steps) { Send("ToyMachine", {{"Steps", std::to_string(steps)}}); }

}  // namespace Game
