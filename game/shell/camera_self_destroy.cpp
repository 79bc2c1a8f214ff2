/*
 * Destroys its own object at creation unless the main camera sits on it, even when there is no
 * main camera.
 */
#include "game/shell/camera_self_destroy.h"

#include "engine/camera.h"
#include "engine/world.h"

namespace Game {

void CameraSelfDestroy::Awake() {
    const Engine::Camera* main = Engine::Camera::Main(world());
    if (!main || &main->object() != &object()) world().Destroy(object());
}

}  // namespace Game
