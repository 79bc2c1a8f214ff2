#include "game/shell/tracker.h"

#include <cmath>
#include <cstdio>

#include "kit/analytics/tracker.h"
#include "platform/analytics.h"

namespace Game {

namespace {

void Send(const std::string& event, Platform::AnalyticsValues values) {
    Tamvoro::Tracker::StampVersion(values);
    Platform::Analytics::Sink().Send(event, values);
}

}  // namespace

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

void Tracker::Button(ButtonHome::Type type) {
    Send("ButtonHomeScreen", {{"Button", std::string(Engine::EnumName(type))}});
}

void Tracker::ToyMachine(bool success) {
    Send("ToyMachine", {{"Finished", std::string(success ? "Seccessfully" : "Failed")}});
}

void Tracker::Fifteen(int steps) { Send("ToyMachine", {{"Steps", std::to_string(steps)}}); }

}  // namespace Game
