#include "game/microgame/register.h"

#include "engine/registry.h"
#include "game/microgame/catchhidden/catch_hidden.h"
#include "game/microgame/micro_game.h"

namespace Game::MicroGame {

void RegisterMicroGames() {
    auto& r = Engine::Registry::Instance();
    r.Register<MicroGame>();
    // The games, one line each.
    CatchHidden::Register();
}

}  // namespace Game::MicroGame
