#include "engine/base/random.h"

namespace Engine {

namespace {
// One shared stream for the process (Random::Seed makes a run repeatable), not
// one per World.
uint64_t state = 0x853c49e6748fea9bULL;
constexpr uint64_t kIncrement = 0xda3e39cb94b95bdbULL;
}  // namespace

void Random::Seed(uint64_t seed) {
    state = 0;
    Next();
    state += seed;
    Next();
}

uint32_t Random::Next() {
    uint64_t old = state;
    state = old * 6364136223846793005ULL + kIncrement;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

float Random::Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) {
    // 24 bits over [0, 1] inclusive, so that both ends can be drawn.
    float t = static_cast<float>(Next() >> 8) * (1.0f / 16777215.0f);
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return min + static_cast<int>(Next() % span);
}

}  // namespace Engine
