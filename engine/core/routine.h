// Stepwise routines: a list of steps that the World resumes once per frame.
//
// A routine runs its steps in order; a step either finishes (the next one runs
// at once), waits (it is asked again next frame) or ends the whole routine. The
// first resume happens when the routine is started, the rest once per frame in
// the routine stage. Routines belong to a component and stop with it.
//
//   StartRoutine(Routine()
//       .Do([this] { op = world().LoadSceneAdditive(name); })
//       .WaitUntil([this] { return op->done; })
//       .Do([this] { navigationInProgress = false; }));
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace Engine {

struct Time;

class Routine {
  public:
    enum class Flow { Next, Wait, End };
    using Step = std::function<Flow(const Time&)>;

    Routine() = default;

    // Runs once and goes on at once.
    Routine& Do(std::function<void()> action);
    // Runs once; false ends the routine here.
    Routine& If(std::function<bool()> proceed);
    // Checked at once and then once per frame until it holds.
    Routine& WaitUntil(std::function<bool()> condition);
    // Waits for the given number of frames (1: resume next frame).
    Routine& WaitFrames(int frames);
    // Waits until that much game time has passed (scaled by the time scale).
    Routine& WaitSeconds(float seconds);
    // Builds another routine when reached and runs it in place to its end.
    Routine& Run(std::function<Routine()> make);
    // A raw step, for loops and state machines that the builders above do not cover.
    Routine& Each(Step step);

    // Runs steps until one waits; returns false once the routine has ended.
    bool Resume(const Time& time);
    bool Ended() const { return next_ >= steps_.size(); }

  private:
    std::vector<Step> steps_;
    size_t next_ = 0;
};

}  // namespace Engine
