// Headless costs of the adventure runtime on the bundled content:
//   - CPU per frame on the busiest screen (every screen of the pack is tried);
//   - a screen swap: unloading the current sub-scene and loading the next one.
// Prints one line per figure; run it from a Release build.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/core/screenplay.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
    Engine::Log::SetConsole(false);
    Adventure::RegisterAll();
    auto content = Engine::Content::Open(ADVENTURE_CONTENT_DIR);
    if (!content) return 1;
    Engine::World world(content.get());
    world.LoadScene("2 Game");
    for (int i = 0; i < 3; ++i) world.Frame(kFrame);

    std::vector<std::string> screens;
    for (auto& s : content->BuildScenes())
        if (s != "2 Game") screens.push_back(s);

    double worstFrame = 0, worstSwap = 0;
    std::string busiest, slowestSwap;
    std::string loaded = Game::Screenplay::SI ? Game::Screenplay::SI->sceneLast : "";
    for (int round = 0; round < 2; ++round) {  // the first round warms caches
        for (auto& next : screens) {
            // A swap as the Screenplay does it: unload, then load, a frame each.
            auto t0 = Clock::now();
            if (!loaded.empty()) world.UnloadScene(loaded);
            world.Frame(kFrame);
            world.LoadSceneAdditive(next);
            world.Frame(kFrame);
            double swap = Millis(Clock::now() - t0);
            loaded = next;

            constexpr int kFrames = 600;
            auto t1 = Clock::now();
            for (int i = 0; i < kFrames; ++i) world.Frame(kFrame);
            double frame = Millis(Clock::now() - t1) / kFrames;
            if (round == 1) {
                if (frame > worstFrame) worstFrame = frame, busiest = next;
                if (swap > worstSwap) worstSwap = swap, slowestSwap = next;
            }
        }
    }
    std::printf("frame cpu (busiest screen '%s'): %.4f ms\n", busiest.c_str(), worstFrame);
    std::printf("screen swap (slowest, into '%s'): %.3f ms (two frames)\n", slowestSwap.c_str(),
                worstSwap);
    return 0;
}
