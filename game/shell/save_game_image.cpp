#include "game/shell/save_game_image.h"

#include "engine/base/log.h"

namespace Game {

void SaveGameImage::Awake() {
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    if (!spriteRenderer)
        Engine::Log::Warning("SaveGameImage '{0}' has no SpriteRenderer on its object",
                             object().Path());
    Show(false);
}

void SaveGameImage::Show(bool status) {
    if (Engine::SpriteRenderer* picture = spriteRenderer.Get())
        picture->color = {1, 1, 1, status ? 1.0f : 0.0f};
}

}  // namespace Game
