// The analytics sink: where the kit's trackers send events.
//
// Natively events are appended as JSON lines to "analytics.jsonl" in the data
// folder, beside the preference store's file (platform/preferences.h): the
// program's --prefs DIR, else $XDG_DATA_HOME/adventure, else
// ~/.local/share/adventure; never the folder the program runs in. In the
// browser they go to the console, in tests to a recorder. An event is a name
// and named values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Sys {

using AnalyticsValue = std::variant<std::string, int64_t, double, bool>;
using AnalyticsValues = std::vector<std::pair<std::string, AnalyticsValue>>;

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    virtual void Send(const std::string& event, const AnalyticsValues& values) = 0;
};

// {"event":"HomeOpen","values":{"Version":"1.0.0"}}, one event a line.
std::string AnalyticsLine(const std::string& event, const AnalyticsValues& values);

// Appends each event to a file, making its folder (mode 0700) before the first
// write when missing; a file that cannot be written is reported once.
class JsonLinesSink : public AnalyticsSink {
  public:
    explicit JsonLinesSink(std::string path) : path_(std::move(path)) {}
    void Send(const std::string& event, const AnalyticsValues& values) override;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool folderMade_ = false;
    bool reported_ = false;
};

class RecordingSink : public AnalyticsSink {
  public:
    struct Event {
        std::string name;
        AnalyticsValues values;
    };
    void Send(const std::string& event, const AnalyticsValues& values) override {
        events.push_back({event, values});
    }
    std::vector<Event> events;
};

namespace Analytics {

inline constexpr const char* kFileName = "analytics.jsonl";

// The sink the kit uses: the replacement given to Use, else the built-in one,
// made at the first use: natively a JsonLinesSink on kFileName in the default
// data folder (Prefs::DataFolder; without one, events are dropped with one
// warning), in the browser the console.
AnalyticsSink& Sink();
AnalyticsSink* Use(AnalyticsSink* sink);  // null restores the built-in one
// The built-in sink writes kFileName in this folder (the program's --prefs
// DIR, with the preferences); the browser keeps its console.
void UseFolder(const std::string& folder);
// The built-in sink drops every event (the unit tests: no test writes the
// user's folder).
void UseNone();
// The file the built-in sink writes; empty when it writes none.
std::string BuiltInPath();

}  // namespace Analytics

}  // namespace Sys
