#include "platform/analytics.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Platform {

std::string AnalyticsLine(const std::string& event, const AnalyticsValues& values) {
    nlohmann::ordered_json line = {{"event", event}, {"values", nlohmann::ordered_json::object()}};
    // Clang 14 cannot capture structured bindings: plain pair members instead.
    for (const auto& entry : values) {
        auto& slot = line["values"][entry.first];
        std::visit([&slot](const auto& v) { slot = v; }, entry.second);
    }
    // Replace, not throw, on text that is not UTF-8: an event is never worth a crash.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonLinesSink::Send(const std::string& event, const AnalyticsValues& values) {
    std::ofstream out(path_, std::ios::app);
    if (out) out << AnalyticsLine(event, values) << '\n';
    if (!out && !reported_) {
        reported_ = true;
        Engine::Log::Warning("Analytics file '{0}' cannot be written", path_);
    }
}

namespace {

#ifdef __EMSCRIPTEN__
class ConsoleSink final : public AnalyticsSink {
  public:
    void Send(const std::string& event, const AnalyticsValues& values) override {
        std::string line = AnalyticsLine(event, values);
        EM_ASM({ console.log("analytics", UTF8ToString($0)); }, line.c_str());
    }
};
#endif

AnalyticsSink* replacement = nullptr;

}  // namespace

namespace Analytics {

AnalyticsSink& Sink() {
    if (replacement) return *replacement;
#ifdef __EMSCRIPTEN__
    static ConsoleSink builtIn;
#else
    static JsonLinesSink builtIn("analytics.jsonl");
#endif
    return builtIn;
}

AnalyticsSink* Use(AnalyticsSink* sink) {
    AnalyticsSink* previous = replacement;
    replacement = sink;
    return previous;
}

}  // namespace Analytics
}  // namespace Platform
