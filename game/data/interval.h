// A pair of limits, as content gives them.
#pragma once

namespace Game {

// A pair of limits: a corridor's walkable stretch, or a range a value is drawn
// from uniformly where it is used.
struct Interval {
    float min = 0;
    float max = 0;

    Interval() = default;
    Interval(float minimum, float maximum) : min(minimum), max(maximum) {}

    template <typename F>
    static void Fields(F& f) {
        f("min", &Interval::min);
        f("max", &Interval::max);
    }
};

}  // namespace Game
