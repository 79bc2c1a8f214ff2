#include "game/microgame/drummer/drummer.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/asset.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/tween/tween.h"
#include "game/services/speaker.h"

namespace Game::MicroGame::Drummer {

using Engine::Log;

// ---- Drummer

void Drummer::Awake() {
    // Authoring faults that leave the drummer asleep for good; the game still runs.
    if (bpm <= 0 || bpm > 60)
        Log::Warning(
            "Drummer '{0}': bpm {1} makes every window a single frame; the eyes can never open",
            object().Path(), bpm);
    if (strokes < 1) {
        // Fewer would end the game on a bad window, or at its very first one.
        Log::Warning("Drummer '{0}': strokes {1} is less than 1; it plays as 1", object().Path(),
                     strokes);
        strokes = 1;
    }
    ModeGame::Awake();
}

void Drummer::InitParts() {
    button = GetComponentInChildren<Button>(true);
    mouth = GetComponentInChildren<Mouth>(true);
    eyelidTop = nullptr;
    eyelidBottom = nullptr;
    // With several of a kind, the last in scene order.
    for (Eyelid* eyelid : object().GetComponentsInChildren<Eyelid>(true)) {
        if (eyelid->location == Eyelid::Location::Top) eyelidTop = &eyelid->object();
        if (eyelid->location == Eyelid::Location::Bottom) eyelidBottom = &eyelid->object();
    }
    if (!button) Log::Warning("Drummer '{0}' has no Button among its children", object().Path());
    if (!mouth) Log::Warning("Drummer '{0}' has no Mouth among its children", object().Path());
    if (!eyelidTop || !eyelidBottom)
        Log::Warning("Drummer '{0}' lacks an Eyelid at the Top or the Bottom among its children",
                     object().Path());
}

void Drummer::EnterMode(Mode mode) {
    switch (mode) {
        case Mode::Gameplay:
            Timer();
            break;
        case Mode::Finished:
            Speak(voiceFinished);
            if (Mouth* m = mouth.Get()) m->ChangeImage(mouthSmile);
            Step(true);
            break;
        case Mode::Undefined:
        case Mode::Initialised:
            break;
    }
}

void Drummer::RefreshPartsVisibleAndInteractive() {
    if (Button* b = button.Get()) b->UpdateCollider(stateCustom.mode == Mode::Gameplay);
}

void Drummer::Action() {
    counter += 1;
    // A plain play: each tap starts the drum again from its beginning.
    if (Speaker* speaker = TheSpeaker()) speaker->Play(Type::Mix::MicroGame, drum, false, 1, 1);
}

int Drummer::WindowSeconds() const {
    // The whole quotient, as the tempo is meant; no tempo at all is the next frame.
    return bpm > 0 ? 60 / bpm : 0;
}

void Drummer::Timer() {
    if (counter >= 2 && counter <= 5)
        progress += 1;
    else
        progress -= 1;
    UpdateEyelids();
    counter = 0;
    if (progress == static_cast<float>(strokes)) {
        ChangeMode(Mode::Finished);
        return;
    }
    if (progress < 0) progress = 0;
    Invoke("Timer", static_cast<float>(WindowSeconds()), [this] { Timer(); });
}

void Drummer::UpdateEyelids() {
    float f = std::clamp(progress / static_cast<float>(std::max(strokes, 1)), 0.0f, 1.0f);
    MoveEyelid(eyelidTop.Get(), eyelidTopMax * f);
    MoveEyelid(eyelidBottom.Get(), eyelidBottomMax * f);
}

void Drummer::MoveEyelid(Engine::Object* eyelid, float y) {
    if (!eyelid) return;
    Engine::Tweens::Kill(*eyelid);  // a move still running gives way to the new one
    Engine::Tweens::LocalMoveY(*eyelid, y, openingDuration);
}

// ---- Mouth

void Mouth::ChangeImage(const Engine::Sprite* sprite) {
    if (auto* renderer = GetComponent<Engine::SpriteRenderer>()) renderer->sprite = sprite;
}

// ---- Button

void Button::Awake() {
    ButtonBase::Awake();
    drummer = GetComponentInParent<Drummer>();
}

void Button::Pressed() {
    if (Drummer* d = drummer.Get()) d->Action();
}

// ---- registration

void Register() {
    auto& r = Engine::Registry::Instance();
    r.Register<Drummer>();
    r.Register<Eyelid>();
    r.Register<Mouth>();
    r.Register<Button>();
}

}  // namespace Game::MicroGame::Drummer
