// The shared uniform random generator (PCG32), seedable for repeatable runs.
#pragma once

#include <cstdint>

namespace Engine {

class Random {
  public:
    static void Seed(uint64_t seed);
    static uint32_t Next();
    // [0, 1)
    static float Value();
    // [min, max] for floats, as designers expect of an interval.
    static float Range(float min, float max);
    // [min, max) for whole numbers; min when the range is empty.
    static int Range(int min, int max);
};

}  // namespace Engine
