#include "engine/base/log.h"

#include <cstdio>
#include <utility>

namespace Engine {

namespace {
struct SinkEntry {
    int id;
    Log::Sink sink;
};
struct LogState {
    bool console = true;
    int nextId = 1;
    std::vector<SinkEntry> sinks;
};
// One for the process, not per World: the log and its sinks (a test's capture)
// hear every World alike.
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    auto& s = State();
    if (s.console) {
        std::printf("[%s] %s\n", LevelName(level).data(), line.text.c_str());
        std::fflush(stdout);
    }
    // A sink may add or remove sinks; iterate over a copy.
    auto sinks = s.sinks;
    for (auto& e : sinks) e.sink(line);
}

void Log::SetConsole(bool on) { State().console = on; }

int Log::AddSink(Sink sink) {
    auto& s = State();
    int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

LogCapture::LogCapture() {
    sink_ = Log::AddSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace Engine
