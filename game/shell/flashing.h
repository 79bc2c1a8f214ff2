// Flashing: a flicker for a picture, driven by the shared random generator.
//
// Active periods and pauses alternate for ever from the first activation,
// each lasting a random time of its interval (Interruption schedules the next
// switch). During an active period the picture is drawn every skipFrame + 1
// frames: with chance `probability` at a random alpha of alphaInterval, else at
// the resting alpha (1 with defaultVisible, else 0). Frames without a draw, and
// pauses, show the resting alpha, or keep the last one with leftLastDuringPause.
// The picture is the sprite renderer on the same object; without one the
// component is reported at creation and does nothing.
#pragma once

#include "engine/base/ref.h"
#include "engine/core/visual.h"
#include "game/core/config.h"

namespace Game {

class Flashing : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Flashing";

    // Authored.
    bool defaultVisible = false;       // resting alpha: 1 if set, else 0
    bool leftLastDuringPause = false;  // frames without a draw keep the last alpha
    int32_t skipFrame = 0;             // frames between draws
    float probability = 0.3f;          // chance per draw of a random alpha
    Interval alphaInterval{0, 1};      // range of the random alpha
    Interval pauseInterval{1, 3};      // seconds
    Interval actionInterval{0.5f, 2};  // seconds

    // Run time.
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    bool animate = false;  // in an active period
    float alpha = 0;       // last applied alpha
    int32_t frame = 0;     // within the draw cycle

    template <typename F>
    static void Fields(F& f) {
        f("defaultVisible", &Flashing::defaultVisible);
        f("leftLastDuringPause", &Flashing::leftLastDuringPause);
        f("skipFrame", &Flashing::skipFrame);
        f("probability", &Flashing::probability);
        f("alphaInterval", &Flashing::alphaInterval);
        f("pauseInterval", &Flashing::pauseInterval);
        f("actionInterval", &Flashing::actionInterval);
    }

    void Awake() override;
    void Start() override;
    void Update() override;

    // Switches between active period and pause, and schedules the next switch.
    void Interruption();

  private:
    float RestingAlpha() const { return defaultVisible ? 1.0f : 0.0f; }
};

}  // namespace Game
