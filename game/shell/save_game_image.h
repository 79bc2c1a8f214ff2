// SaveGameImage: a picture that tells the player the game is being saved. It
// is hidden from creation on; Show(true) makes it fully visible, Show(false)
// hides it again. The picture is the sprite renderer on the same object.
#pragma once

#include "engine/base/ref.h"
#include "engine/core/visual.h"

namespace Game {

class SaveGameImage : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.SaveGameImage";

    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;

    void Awake() override;
    void Show(bool status);
};

}  // namespace Game
