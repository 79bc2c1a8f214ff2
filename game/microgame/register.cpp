#include "game/microgame/register.h"

#include "engine/core/registry.h"
#include "game/microgame/catchhidden/catch_hidden.h"
#include "game/microgame/drummer/drummer.h"
#include "game/microgame/fifteen/fifteen.h"
#include "game/microgame/metronome/metronome.h"
#include "game/microgame/micro_game.h"
#include "game/microgame/numericlock/numeric_lock.h"
#include "game/microgame/toymachine/toy_machine.h"
#include "game/microgame/tuner/tuner.h"
#include "game/microgame/viola/viola.h"
#include "game/microgame/waiter/waiter.h"

namespace Game::MicroGame {

void RegisterMicroGames() {
    auto& r = Engine::Registry::Instance();
    r.Register<MicroGame>();
    // The games, one line each.
    CatchHidden::Register();
    // The games' functions share one name, so the namespace selects the game; including its header
    // alone registers nothing.
    Drummer::Register();
    Fifteen::Register();
    Metronome::Register();
    NumericLock::Register();
    ToyMachine::Register();
    Tuner::Register();
    Viola::Register();
    Waiter::Register();
}

}  // namespace Game::MicroGame
