// Transition: the adventure's screen fade. A full-frame cover (the sprite
// renderer of the first child) fades in before the Screenplay swaps screens
// and out when the next screen has loaded; at a level change a second picture
// (the sprite renderer of the second child) can flash over it first.
//
// The cover starts opaque (the first screen's load fades it away). A fade-in
// calls Screenplay::FadeInComplete when it is done, or, with the picture, when
// the picture's flash is over. A new fade stops the running ones: a later
// fade-in replaces an earlier one, so that the screens never swap twice, and a
// fade-out gives up a fade-in still under way, swap included, with or without
// cover and picture.
//
// Content: the cover picture is a one-unit square whose pivot is the middle of
// its bottom edge; the transition sizes it to the safe frame (or to the 16 x 9
// design frame without one). Missing renderers are reported at creation; the
// fades then still call back in time, so navigation goes on.
#pragma once

#include "engine/base/ref.h"
#include "engine/core/visual.h"
#include "game/core/links.h"

namespace Game {

class Transition : public ITransition {
  public:
    static constexpr std::string_view kTypeName = "Game.Transition";

    // The picture is brought past full alpha and back: what shows is a fade in,
    // a second at full alpha and a fade out.
    static constexpr float kImageAlpha = 2;
    static constexpr float kImageDuration = 1;
    static constexpr float kImageDelay = 0.8f;  // after the cover is opaque

    Engine::Ref<Engine::SpriteRenderer> rendererColor;  // first child: the cover
    Engine::Ref<Engine::SpriteRenderer> rendererImage;  // second child: the level-change picture

    void Awake() override;
    void Start() override;

    void FadeIn(float duration, float delay, bool image) override;
    void FadeOut(float duration) override;
    // The cover fully opaque at once, showing its own picture unchanged.
    void HideScreen() override;

  private:
    void SizeCover();
    // Stops the cover's and the picture's fades and the timed swap.
    void StopFades();
    static void Complete();
    bool fadeAsked_ = false;  // a fade came before the first activation
};

}  // namespace Game
