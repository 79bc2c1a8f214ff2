#include "game/module/corridor.h"

#include <algorithm>

#include "engine/base/log.h"
#include "game/module/picture_module.h"

namespace Game::Module {

using Engine::Log;

void Corridor::Awake() {
    if (!config) Log::Warning("Config of Corridor '{0}' is undefined!", object().name);
}

void Corridor::SetState(const Data::StateTarget& state) {
    int n = PairCount();
    // A step below 0 names no pair in either mode: it starts at the first.
    CurrentStep = n <= 0 || state.step < 0 ? 0 : FitStep(state.step, n, Mode());
}

void Corridor::Step(bool) {
    if (!config) return;  // reported at creation; inert
    int n = PairCount();
    if (n <= 0) return;  // no stretch to move on to
    ++CurrentStep;
    if (config->mode == Type::Mode::Loop) {
        if (CurrentStep >= n) CurrentStep = 0;
    } else {
        // The last stretch stays once reached.
        CurrentStep = std::clamp(CurrentStep, 0, n - 1);
    }
}

std::optional<Interval> Corridor::GetInterval() const {
    // A negative step (a Reset, a hand-edited save) has no pair either.
    if (CurrentStep < 0 || CurrentStep >= PairCount()) {
        Log::Info("Corridor '{0}' Step '{1}' is out of bounds", Name(), CurrentStep);
        return std::nullopt;
    }
    const IntervalWalls& pair = walls[static_cast<size_t>(CurrentStep)];
    const Wall* min = pair.min.Get();
    const Wall* max = pair.max.Get();
    if (!min) {
        Log::Info("Corridor '{0}' Step '{1}' wall Min is undefined", Name(), CurrentStep);
        return std::nullopt;
    }
    if (!max) {
        Log::Info("Corridor '{0}' Step '{1}' wall Max is undefined", Name(), CurrentStep);
        return std::nullopt;
    }
    return Interval(min->X(), max->X());
}

}  // namespace Game::Module
