// A minimal behaviour module for tests: counts steps up to `steps` - 1 and
// reports Step, or Finish on reaching the last; its state text is authored.
#pragma once

#include <algorithm>
#include <string>

#include "engine/core/registry.h"
#include "engine/physics2d/physics2d.h"
#include "game/core/target_base.h"

namespace Testing {

class StepCounter : public Game::TargetBase {
  public:
    static constexpr std::string_view kTypeName = "Test.StepCounter";
    int steps = 3;
    Game::Type::Mode mode = Game::Type::Mode::Once;
    std::string custom;
    bool shown = true;
    bool takesInput = true;
    int autoTriggers = 0;

    // Only these three can be authored; the other members are records made while a test runs.
    template <typename F>
    static void Fields(F& f) {
        f("steps", &StepCounter::steps);
        f("mode", &StepCounter::mode);
        f("custom", &StepCounter::custom);
    }

    std::string GetStateCustom() const override { return custom; }
    // The step is fitted first, so a stored step beyond the end cannot be taken over. The custom
    // text changes only if the state carries one. Input needs both flags, so an unavailable target
    // never takes it.
    void SetState(const Game::Data::StateTarget& state) override {
        CurrentStep = Fit(state.step);
        if (state.stateCustom) custom = *state.stateCustom;
        bool available = Game::IsYes(state.available);
        Available(available);
        Interactive(available && Game::IsYes(state.interactive));
    }
    void Available(bool available) override { shown = available; }
    void Interactive(bool interactive) override {
        takesInput = interactive;
        if (auto* c = Collider()) c->enabled = interactive;
    }
    void AutoTrigger() override {
        ++autoTriggers;
        Step(true);
    }
    // With steps = 3 in Once mode the first call reaches 1 and sends Step, the second reaches 2
    // and sends Finish, and further calls stay at 2 and send Finish again. In Loop mode the third
    // call wraps to 0 and sends Step.
    void Step(bool) override {
        CurrentStep = Fit(CurrentStep + 1);
        Command(CurrentStep >= steps - 1 ? Game::Type::Condition::Finish
                                         : Game::Type::Condition::Step);
    }

  private:
    // The first check also keeps the Loop branch from dividing by zero.
    int Fit(int step) const {
        if (steps <= 0) return 0;
        if (mode == Game::Type::Mode::Loop) return step % steps;
        return std::min(step, steps - 1);
    }
};

inline void RegisterStepCounter() {
    // The static initialiser runs once per program, so tests may call this repeatedly without
    // registering the type twice.
    static bool done = (Engine::Registry::Instance().Register<StepCounter>(), true);
    (void)done;
}

}  // namespace Testing
