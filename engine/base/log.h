// The engine log: information, warning and error lines, sent to every sink.
//
// The console sink prints "[info] text", "[warning] text" and "[error] text" on
// standard output. Tests capture lines with a LogCapture while it lives.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/text.h"

namespace Engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Composite-format variants: Log::Warning("Scene '{0}' is missing", name).
    template <typename... A>
    static void Info(std::string_view format, const A&... args) {
        Info(std::string_view(Format(format, args...)));
    }
    template <typename... A>
    static void Warning(std::string_view format, const A&... args) {
        Warning(std::string_view(Format(format, args...)));
    }
    template <typename... A>
    static void Error(std::string_view format, const A&... args) {
        Error(std::string_view(Format(format, args...)));
    }

    static void SetConsole(bool on);
    static std::string_view LevelName(LogLevel level);

    using Sink = std::function<void(const LogLine&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Records every line written while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<std::string> Texts(LogLevel level) const;
    std::vector<std::string> Warnings() const { return Texts(LogLevel::Warning); }
    // Lines of any level containing the fragment.
    int Count(std::string_view fragment) const;
    bool Has(std::string_view fragment) const { return Count(fragment) > 0; }
    void Clear() { lines_.clear(); }

  private:
    std::vector<LogLine> lines_;
    int sink_;
};

}  // namespace Engine
