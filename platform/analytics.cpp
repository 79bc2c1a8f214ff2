#include "platform/analytics.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "platform/preferences.h"
#include "platform/replaceable.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Sys {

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
    if (!folderMade_) {
        // The data folder may not be there yet (a first run): as the
        // preference store does at its first write. A failure shows below.
        folderMade_ = true;
        if (size_t slash = path_.rfind('/'); slash != std::string::npos && slash > 0)
            Prefs::MakeFolders(path_.substr(0, slash));
    }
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
        // clang-format off
        EM_ASM({ console.log("analytics", UTF8ToString($0)); }, line.c_str());
        // clang-format on
    }
};
#endif

// Drops every event; `why`, when given, is warned at the first.
class DroppingSink final : public AnalyticsSink {
  public:
    explicit DroppingSink(std::string why) : why_(std::move(why)) {}
    void Send(const std::string&, const AnalyticsValues&) override {
        if (why_.empty()) return;
        Engine::Log::Warning(std::string_view(why_));
        why_.clear();
    }

  private:
    std::string why_;
};

std::unique_ptr<AnalyticsSink> MakeBuiltIn() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<ConsoleSink>();
#else
    if (auto folder = Prefs::DataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")))
        return std::make_unique<JsonLinesSink>(Prefs::PathIn(*folder, Analytics::kFileName));
    return std::make_unique<DroppingSink>(
        "No folder for analytics: neither XDG_DATA_HOME nor HOME is an absolute path; events "
        "are not kept");
#endif
}

Replaceable<AnalyticsSink> sink{&MakeBuiltIn};

}  // namespace

namespace Analytics {

AnalyticsSink& Sink() { return sink.Current(); }

AnalyticsSink* Use(AnalyticsSink* replacement) { return sink.Use(replacement); }

void UseFolder(const std::string& folder) {
#ifdef __EMSCRIPTEN__
    (void)folder;
#else
    sink.SetBuiltIn(std::make_unique<JsonLinesSink>(Prefs::PathIn(folder, kFileName)));
#endif
}

void UseNone() { sink.SetBuiltIn(std::make_unique<DroppingSink>("")); }

std::string BuiltInPath() {
    auto* file = dynamic_cast<JsonLinesSink*>(&sink.BuiltIn());
    return file ? file->path() : std::string();
}

}  // namespace Analytics
}  // namespace Sys
