// The headless runner: command-line options and scripts of the game program.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace Adventure {

struct Options {
    bool headless = false;
    std::string content;  // empty: the bundled pack
    std::string scene;    // empty: build index 0
    int frames = -1;      // -1: until the script ends, or a few seconds without one
    std::optional<uint64_t> seed;
    std::string script;
    bool listFields = false;
    bool check = false;
    bool help = false;
};

// Parses argv; on a bad option returns false with a message in `error`.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string Usage();

// Runs script commands against a world, one fixed 1/60 s frame at a time.
//   frames N | seconds S | state | expect TEXT | quit      (# starts a comment)
class ScriptRunner {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    explicit ScriptRunner(Engine::World& world);
    ~ScriptRunner();

    // Runs every line; returns false when a line failed (reported as an error).
    bool Run(std::istream& script, const std::string& name);
    // One command line; false when it failed.
    bool Execute(const std::string& line, const std::string& where);
    void Frames(int count);
    bool quit() const { return quit_; }
    int failures() const { return failures_; }

private:
    Engine::World& world_;
    std::vector<std::string> lines_;  // log lines since the last expect
    int sink_;
    int failures_ = 0;
    bool quit_ = false;
};

// The whole program; returns the exit status.
int Main(const std::vector<std::string>& args);

}  // namespace Adventure
