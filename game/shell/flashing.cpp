#include "game/shell/flashing.h"

#include "engine/base/log.h"
#include "engine/base/random.h"

namespace Game {

void Flashing::Awake() {
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    if (!spriteRenderer)
        Engine::Log::Warning("Flashing '{0}' has no SpriteRenderer on its object", object().Path());
}

void Flashing::Start() {
    if (spriteRenderer) Interruption();
}

void Flashing::Interruption() {
    animate = !animate;
    const Interval& period = animate ? actionInterval : pauseInterval;
    Invoke("Interruption", Engine::Random::Range(period.min, period.max),
           [this] { Interruption(); });
}

void Flashing::Update() {
    Engine::SpriteRenderer* picture = spriteRenderer.Get();
    if (!picture) return;  // reported at creation
    if (animate && frame == 0) {
        if (Engine::Random::Value() < probability)
            alpha = Engine::Random::Range(alphaInterval.min, alphaInterval.max);
        else
            alpha = RestingAlpha();
    } else if (!leftLastDuringPause) {
        alpha = RestingAlpha();
    }
    picture->color = {1, 1, 1, alpha};
    // With skipFrame 2 the counter runs 0, 1, 2, 0. It runs on through pauses, so an active period
    // can begin mid-cycle.
    if (++frame > skipFrame) frame = 0;
}

}  // namespace Game
