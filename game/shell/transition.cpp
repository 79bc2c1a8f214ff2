#include "game/shell/transition.h"

#include "engine/base/log.h"
#include "engine/tween/tween.h"
#include "game/core/screenplay.h"
#include "game/services/safe_frame.h"

namespace Game {

using Engine::Log;
using Engine::Tweens;

namespace {
Engine::SpriteRenderer* RendererOfChild(const Engine::Object& o, size_t index) {
    if (index >= o.children().size()) return nullptr;
    return o.children()[index]->GetComponent<Engine::SpriteRenderer>();
}
}  // namespace

void Transition::Awake() {
    rendererColor = RendererOfChild(object(), 0);
    rendererImage = RendererOfChild(object(), 1);
    if (!rendererColor)
        Log::Warning("Transition '{0}' has no cover: its first child needs a SpriteRenderer",
                     object().Path());
    if (!rendererImage)
        Log::Warning("Transition '{0}' has no picture: its second child needs a SpriteRenderer",
                     object().Path());
}

// A fade can be asked for before this runs; fadeAsked_ then keeps the cover's alpha as that fade
// has it.
void Transition::Start() {
    SizeCover();
    if (!fadeAsked_) HideScreen();
    if (Engine::SpriteRenderer* image = rendererImage.Get()) image->color = {1, 1, 1, 0};
}

void Transition::SizeCover() {
    Engine::SpriteRenderer* cover = rendererColor.Get();
    if (!cover) return;
    Engine::Transform& t = cover->object().transform;
    if (const SafeFrame* frame = SafeFrame::SI) {
        Engine::Vector2 size = frame->FrameDimensions;
        // A frame of 16 x 9 gives scale 32 x 18 and y = -4.5: with the pivot on the bottom edge,
        // the cover spans x from -16 to 16 and y from -4.5 to 13.5.
        t.localScale = {size.x * 2, size.y * 2, t.localScale.z};
        t.localPosition = {0, -size.y / 2, t.localPosition.z};
    } else {
        t.localScale = {16, 9, t.localScale.z};
        t.localPosition = {0, -4.5f, t.localPosition.z};
    }
}

void Transition::HideScreen() {
    Engine::SpriteRenderer* cover = rendererColor.Get();
    if (!cover) return;
    Tweens::Kill(*cover);
    cover->color = {1, 1, 1, 1};
}

void Transition::Complete() {
    if (Screenplay* sp = Screenplay::SI)
        sp->FadeInComplete();
    else
        Log::Warning("Transition faded in without a Screenplay; no screen is swapped");
}

void Transition::StopFades() {
    CancelInvoke("FadeIn");
    if (Engine::SpriteRenderer* cover = rendererColor.Get()) Tweens::Kill(*cover);
    if (Engine::SpriteRenderer* picture = rendererImage.Get()) Tweens::Kill(*picture);
}

void Transition::FadeIn(float duration, float delay, bool image) {
    fadeAsked_ = true;
    // One swap per fade-in: a later fade-in replaces the one still running.
    StopFades();
    Engine::SpriteRenderer* cover = rendererColor.Get();
    Engine::SpriteRenderer* picture = rendererImage.Get();
    // A flash stopped halfway leaves its alpha behind, and the yoyo returns to the alpha it began
    // with, so it has to begin at 0.
    if (picture) picture->color.a = 0;
    Engine::Tween coverFade;
    if (cover) coverFade = Tweens::Fade(*cover, 1, duration).SetDelay(delay);
    // With duration 1 and delay 0 the cover is opaque at 1 s, the flash runs from 1.8 s to 3.8 s,
    // and the swap comes at its end.
    if (image && picture) {
        // Linear, so that the clipped alpha shows about 0.5 s in, 1 s full, 0.5 s out.
        Tweens::Fade(*picture, kImageAlpha, kImageDuration)
            .SetEase(Engine::Ease::Linear)
            .SetDelay(duration + delay + kImageDelay)
            .SetLoops(2, Engine::LoopType::Yoyo)
            .OnComplete(&Transition::Complete);
    } else if (cover) {
        coverFade.OnComplete(&Transition::Complete);
    } else {
        // Nothing to fade (reported at creation): the swap still comes when it would.
        Invoke("FadeIn", duration + delay, &Transition::Complete);
    }
}

void Transition::FadeOut(float duration) {
    fadeAsked_ = true;
    // A fade-in still under way is given up, swap and all, whichever renderer
    // (or the timer, without a cover) carries its completion.
    StopFades();
    if (Engine::SpriteRenderer* cover = rendererColor.Get()) Tweens::Fade(*cover, 0, duration);
    if (Engine::SpriteRenderer* picture = rendererImage.Get())
        if (picture->color.a > 0) Tweens::Fade(*picture, 0, duration);
}

}  // namespace Game
