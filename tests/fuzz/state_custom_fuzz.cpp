// libFuzzer target: arbitrary text as the saved state of every micro game of
// the bundled adventure. Each game's screen is loaded as the player finds it,
// the text restored, the game played for a few frames and its own state
// written; that state must restore again without a complaint. Whatever the
// text, nothing crashes, leaks or reads out of bounds. Built by the
// ADVENTURE_FUZZ option with clang (scripts/test runs it for a bounded time).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "game/microgame/micro_game.h"
#include "game/register.h"

namespace {

struct Pack {
    std::unique_ptr<Engine::Content> content;
    std::vector<std::string> scenes;  // those holding a micro game
};

Pack& Bundled() {
    static Pack pack = [] {
        Engine::Log::SetConsole(false);
        Game::RegisterTypes();
        Pack p;
        p.content = Engine::Content::Open(ADVENTURE_CONTENT_DIR);
        if (!p.content) std::abort();
        p.content->assets().LoadAll();
        for (const std::string& scene : p.content->BuildScenes()) {
            Engine::World world(p.content.get());
            if (!world.LoadScene(scene)) continue;
            world.Frame(1.0f / 60);
            if (world.FindFirst<Game::MicroGame::IMicroGame>(true)) p.scenes.push_back(scene);
        }
        if (p.scenes.empty()) std::fprintf(stderr, "no micro game in the bundled adventure\n");
        return p;
    }();
    return pack;
}

std::vector<Game::MicroGame::IMicroGame*> Games(const Engine::World& world) {
    return world.FindAll<Game::MicroGame::IMicroGame>(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pack& pack = Bundled();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& scene : pack.scenes) {
        Engine::World world(pack.content.get());
        world.LoadScene(scene);
        world.Frame(1.0f / 60);
        for (auto* game : Games(world)) game->SetStateCustom(text);
        for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60);
        for (auto* game : Games(world)) {
            std::string own = game->GetStateCustom();
            Engine::LogCapture log;
            game->SetStateCustom(own);
            if (!log.Warnings().empty()) {
                std::fprintf(stderr, "%s: its own state '%s' does not restore: %s\n", scene.c_str(),
                             own.c_str(), log.Warnings().front().c_str());
                std::abort();
            }
        }
        world.Frame(1.0f / 60);
    }
    return 0;
}
