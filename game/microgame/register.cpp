#include "game/microgame/register.h"

#include "engine/registry.h"
#include "game/microgame/micro_game.h"
#include "game/microgame/catchhidden/catch_hidden.h"
#include "game/microgame/fifteen/fifteen.h"
#include "game/microgame/metronome/metronome.h"
#include "game/microgame/toymachine/toy_machine.h"
#include "game/microgame/tuner/tuner.h"

namespace Game::MicroGame {

void RegisterMicroGames() {
    auto& r = Engine::Registry::Instance();
    r.Register<MicroGame>();
    // The games, one line each.
    CatchHidden::Register();
    Fifteen::Register();
    Metronome::Register();
    ToyMachine::Register();
    Tuner::Register();
}

}  // namespace Game::MicroGame
