// The script interpreter: runs script lines against a world, one fixed 1/60 s
// frame at a time. The language (README.md, "The game program and its
// headless runner"):
//   frames N | seconds S | state | target NAME | expect TEXT | where NAME | seed N | quit
//   include FILE      (another script's lines, FILE relative to this script)
//   size W H | type TEXT | key NAME                                (# starts a comment)
// and the pointer, in world units of the 16 x 9 design frame:
//   mouse X Y | down | up | click X Y | tap NAME | touch X Y | touch2 X Y |
//   lift | lift2 | cancel | drag NAME NAME | drag NAME X Y
// and random play with the game checked after every frame: random ACTIONS SEED
// Each command is a function and a row in its group's table (command.h).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "apps/adventure/script/command.h"
#include "engine/core/world.h"

namespace Adventure {

class ScriptRunner {
  public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    explicit ScriptRunner(Engine::World& world);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs every line; returns false when a line failed (reported as an error).
    bool Run(std::istream& script, const std::string& name);
    // One command line; false when it failed (reported as an error at `where`).
    bool Execute(const std::string& line, const std::string& where);
    // The same, quietly: false with the reason.
    bool Try(const std::string& line, std::string& why);
    // Called after every frame the runner runs (none: null).
    void SetAfterFrame(std::function<void()> call) { afterFrame_ = std::move(call); }
    void Frames(int count);
    bool quit() const { return state_.quit; }
    int failures() const { return failures_; }

  private:
    Engine::World& world_;
    ScriptState state_;
    int sink_;
    int failures_ = 0;
    int depth_ = 0;  // of includes
    std::function<void()> afterFrame_;

    // `include FILE`: runs another script's lines here (FILE relative to the including script).
    bool Include(const std::string& file, const std::string& from, const std::string& where);
};

}  // namespace Adventure
