// The kit's analytics tracker: named custom events for the analytics sink,
// each stamped with the game's version.
//
//   Tracker::Track(Tracker::Action::SETTINGS_OPEN);       // "SettingsOpen" {Version}
//   Tracker::Track("Bonus", 3, "gold");                   // {LevelId: 3, Comment, Version}
//
// "Version" is the host's (Kiboo::instance) gameVersion; without a host it is
// left out. Games that build their own events stamp them the same way with
// Tracker::Version() or Tracker::StampVersion.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/base/text.h"
#include "platform/analytics.h"

namespace Tamvoro {

class Tracker {
  public:
    enum class Action {
        HOME_OPEN = 0,
        SETTINGS_OPEN = 1,
        SETTINGS_CLOSE = 2,
        SETTINGS_LOGIN = 3,
        SETTINGS_LOGOUT = 4,
        SETTINGS_REGISTER = 5,
    };

    Tracker() = delete;

    // The event name of each action, built once on first use.
    static const std::map<Action, std::string>& label();

    static void Track(Action action);
    static void Track(const std::string& action);
    static void Track(const std::string& action, const std::string& comment);
    static void Track(const std::string& action, int levelId);
    static void Track(const std::string& action, int levelId, const std::string& comment);

    // Sends `action` with the entries of `data` in their order (a later entry
    // of a key already seen replaces its value) and "Version" set when a host
    // exists, in the place of a "Version" entry of `data` or else last.
    static void Send(const std::string& action, const ::Sys::AnalyticsValues& data);

    // The host's gameVersion; empty without a host.
    static std::optional<std::string> Version();
    // Sets "Version" in `data` as Send does; without a host `data` stays as it is.
    static void StampVersion(::Sys::AnalyticsValues& data);
};

}  // namespace Tamvoro

ENGINE_ENUM(Tamvoro::Tracker::Action, "Tracker.Action", "HOME_OPEN", "SETTINGS_OPEN",
            "SETTINGS_CLOSE", "SETTINGS_LOGIN", "SETTINGS_LOGOUT", "SETTINGS_REGISTER");
