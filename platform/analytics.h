// The analytics sink: where the kit's trackers send events.
//
// Natively events are appended as JSON lines to a file, in the browser they go
// to the console, in tests to a recorder. An event is a name and named values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Platform {

using AnalyticsValue = std::variant<std::string, int64_t, double, bool>;
using AnalyticsValues = std::vector<std::pair<std::string, AnalyticsValue>>;

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    virtual void Send(const std::string& event, const AnalyticsValues& values) = 0;
};

// {"event":"HomeOpen","values":{"Version":"1.0.0"}}, one event a line.
std::string AnalyticsLine(const std::string& event, const AnalyticsValues& values);

// Appends each event to a file; a file that cannot be written is reported once.
class JsonLinesSink : public AnalyticsSink {
  public:
    explicit JsonLinesSink(std::string path) : path_(std::move(path)) {}
    void Send(const std::string& event, const AnalyticsValues& values) override;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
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
// Natively a JsonLinesSink on "analytics.jsonl" in the working directory; the
// console in the browser; unless replaced.
AnalyticsSink& Sink();
AnalyticsSink* Use(AnalyticsSink* sink);  // null restores the built-in one
}  // namespace Analytics

}  // namespace Platform
