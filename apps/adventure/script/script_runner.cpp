#include "apps/adventure/script/script_runner.h"

#include <fstream>
#include <sstream>

#include "apps/adventure/script/line.h"
#include "engine/base/log.h"

namespace Adventure {

using Engine::Log;

ScriptRunner::ScriptRunner(Engine::World& world) : world_(world) {
    sink_ = Log::AddSink([this](const Engine::LogLine& l) { state_.logLines.push_back(l.text); });
}

ScriptRunner::~ScriptRunner() { Log::RemoveSink(sink_); }

void ScriptRunner::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        world_.Frame(kFrameTime);
        if (afterFrame_) afterFrame_();
    }
}

bool ScriptRunner::Execute(const std::string& line, const std::string& where) {
    std::string why;
    if (Try(line, why)) return true;
    ++failures_;
    Log::Error("{0}: {1}", where, why);
    return false;
}

bool ScriptRunner::Try(const std::string& text, std::string& why) {
    ScriptLine line = ParseLine(text);
    if (line.command.empty()) return true;
    const Command* command = FindCommand(line.command);
    if (!command) {
        why = "unknown command '" + line.command + "'";
        return false;
    }
    return command->run(Call{*this, world_, state_, line.command, line.arg, why});
}

bool ScriptRunner::Run(std::istream& script, const std::string& name) {
    std::string line;
    int number = 0;
    bool ok = true;
    while (!state_.quit && std::getline(script, line)) {
        ++number;
        std::string where = name + ":" + std::to_string(number);
        std::istringstream words(line);
        std::string command, file;
        words >> command >> file;
        if (command == "include") {
            ok = Include(file, name, where) && ok;
            continue;
        }
        ok = Execute(line, where) && ok;
    }
    return ok;
}

bool ScriptRunner::Include(const std::string& file, const std::string& from,
                           const std::string& where) {
    // Relative to the including script, so shared steps travel with their scripts.
    std::string path = file;
    auto slash = from.find_last_of('/');
    if (!file.empty() && file[0] != '/' && slash != std::string::npos)
        path = from.substr(0, slash + 1) + file;
    if (file.empty() || depth_ >= 8) {
        ++failures_;
        Log::Error("{0}: {1}", where,
                   file.empty() ? "include needs a file" : "includes nested too deep");
        return false;
    }
    ++depth_;
    std::ifstream in(path);
    bool ok = false;
    if (!in) {
        ++failures_;
        Log::Error("{0}: cannot read the included script '{1}'", where, path);
    } else {
        ok = Run(in, path);
    }
    --depth_;
    return ok;
}

}  // namespace Adventure
