// CameraSelfDestroy: for cameras that screens carry so that they can be looked
// at on their own. At creation, an object that is not the main camera's
// object destroys itself, so that a screen loaded beside the game scene never
// brings a second camera; a camera carrying it survives only as the main one.
#pragma once

#include "engine/core/object.h"

namespace Game {

class CameraSelfDestroy : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.CameraSelfDestroy";

    void Awake() override;
};

}  // namespace Game
