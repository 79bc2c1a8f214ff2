// Calls an operation and runs frames until its hub publishes, for programs that
// drive the world themselves against a real server (the harness, end-to-end
// tests). Never for game code: it blocks between frames.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/world.h"

namespace Tamvoro::Tools {

template <typename Hub>
std::optional<typename Hub::Response> AwaitResponse(Engine::World& world,
                                                    const std::function<void()>& call,
                                                    int maxFrames = 3000) {
    struct Catch {
        std::vector<typename Hub::Response> got;
        void On(const typename Hub::Response& r) { got.push_back(r); }
    } c;
    Hub::AddEventListener(typename Hub::Type{}, &c, &Catch::On);
    call();
    for (int i = 0; i < maxFrames && c.got.empty(); ++i) {
        world.Frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Hub::RemoveEventListener(typename Hub::Type{}, &c, &Catch::On);
    if (c.got.empty()) return std::nullopt;
    return c.got.front();
}

}  // namespace Tamvoro::Tools
