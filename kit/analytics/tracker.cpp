#include "kit/analytics/tracker.h"

#include <algorithm>
#include <cstdint>

#include "kit/tools/kiboo_state.h"

namespace Tamvoro {

const std::map<Tracker::Action, std::string>& Tracker::label() {
    static const std::map<Action, std::string> names = {
        {Action::HOME_OPEN, "HomeOpen"},
        {Action::SETTINGS_OPEN, "SettingsOpen"},
        {Action::SETTINGS_CLOSE, "SettingsClose"},
        {Action::SETTINGS_LOGIN, "SettingsLogin"},
        {Action::SETTINGS_LOGOUT, "SettingsLogout"},
        {Action::SETTINGS_REGISTER, "SettingsRegister"},
    };
    return names;
}

void Tracker::Track(Action action) {
    auto it = label().find(action);
    if (it == label().end()) return;  // a number that names no action
    Send(it->second, {});
}

void Tracker::Track(const std::string& action) { Send(action, {}); }

void Tracker::Track(const std::string& action, const std::string& comment) {
    Send(action, {{"Comment", comment}});
}

void Tracker::Track(const std::string& action, int levelId) {
    // Sent as a number, unlike the game's own level event, which sends the id as text.
    Send(action, {{"LevelId", static_cast<int64_t>(levelId)}});
}

void Tracker::Track(const std::string& action, int levelId, const std::string& comment) {
    Send(action, {{"LevelId", static_cast<int64_t>(levelId)}, {"Comment", comment}});
}

namespace {

void Set(::Sys::AnalyticsValues& values, const std::string& key, ::Sys::AnalyticsValue value) {
    auto it =
        std::find_if(values.begin(), values.end(), [&](const auto& e) { return e.first == key; });
    if (it != values.end())
        it->second = std::move(value);
    else
        values.emplace_back(key, std::move(value));
}

}  // namespace

void Tracker::Send(const std::string& action, const ::Sys::AnalyticsValues& data) {
    ::Sys::AnalyticsValues values;
    values.reserve(data.size() + 1);
    for (auto& [key, value] : data) Set(values, key, value);
    StampVersion(values);
    ::Sys::Analytics::Sink().Send(action, values);
}

std::optional<std::string> Tracker::Version() {
    const std::string* version = KibooState::instance.Slot().GameVersion();
    if (!version) return std::nullopt;
    return *version;
}

void Tracker::StampVersion(::Sys::AnalyticsValues& data) {
    if (auto version = Version()) Set(data, "Version", *version);
}

}  // namespace Tamvoro
