#include "game/shell/camera_self_destroy.h"

#include "engine/core/camera.h"
#include "engine/core/world.h"

namespace Game {

void CameraSelfDestroy::Awake() {
    const Engine::Camera* main = Engine::Camera::Main(world());
    if (!main || &main->object() != &object()) world().Destroy(object());
}

}  // namespace Game
