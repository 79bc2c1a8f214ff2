// Frame time and game time.
#pragma once

#include <cstdint>

namespace Engine {

struct Time {
    float deltaTime = 0;          // game seconds of this frame (scaled)
    float unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;              // game seconds since the world began (scaled)
    double unscaledTime = 0;
    float timeScale = 1;                // 0 pauses game time
    int targetFrameRate = 60;           // pacing of windowed runs; headless runs ignore it
    int64_t frameCount = 0;             // frames begun so far
    float maximumDeltaTime = 1.0f / 3;  // a long stall counts as this much at most
};

}  // namespace Engine
