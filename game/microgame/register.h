// The micro games the adventure knows: each game's folder has a Register
// function for its types, and register.cpp lists them (the one shared file a
// new game touches).
#pragma once

namespace Game::MicroGame {

// The framework's own types, then every game's.
void RegisterMicroGames();

}  // namespace Game::MicroGame
