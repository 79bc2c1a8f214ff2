#include "game/microgame/tuner/tuner.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/tween/tween.h"
#include "game/services/speaker.h"

namespace Game::MicroGame::Tuner {

using Engine::Log;

namespace {
// A swing shorter than this (a spread authored at 0 or below) would turn the
// needle every frame: it is held to this length instead.
constexpr float kShortestSwing = 0.05f;
}  // namespace

// ---- Tuner

void Tuner::InitParts() {
    hand = GetComponentInChildren<Hand>(true);
    button = GetComponentInChildren<Button>(true);
    indicator.clear();
    for (Indicator* i : object().GetComponentsInChildren<Indicator>(true))
        indicator.emplace_back(i);
    const std::string path = object().Path();
    if (!hand) Log::Warning("Tuner '{0}' has no Hand among its children", path);
    if (!button) Log::Warning("Tuner '{0}' has no Button among its children", path);
    if (indicator.size() < indicatorLetter.size())
        Log::Warning("Tuner '{0}' has {1} letters but {2} indicators", path, indicatorLetter.size(),
                     indicator.size());
    if (soundTone.size() < indicatorLetter.size())
        Log::Warning("Tuner '{0}' has {1} letters but {2} tones", path, indicatorLetter.size(),
                     soundTone.size());
    if (!(spread.min >= kShortestSwing && spread.max >= kShortestSwing) ||
        !std::isfinite(spread.min) || !std::isfinite(spread.max))
        Log::Warning("Tuner '{0}': a swing of the spread {1} to {2} s is held to at least {3} s",
                     path, spread.min, spread.max, kShortestSwing);
}

void Tuner::EnterMode(Mode mode) {
    switch (mode) {
        case Mode::Initialised:
            stateCustom.step = 0;
            for (int i = 0; i < Letters() && i < static_cast<int>(indicator.size()); ++i)
                if (Indicator* cell = indicator[i].Get()) cell->InsertLetter(indicatorLetter[i]);
            break;
        case Mode::Gameplay:
            UpdateIndicator(step, Indicator::State::Active);
            if (Hand* h = hand.Get()) h->object().transform.localRotation = angleMax;
            RestartTuner();
            break;
        case Mode::Finished:
            Speak(voiceFinished);
            Step(true);
            break;
        case Mode::Undefined:
            break;
    }
}

void Tuner::RefreshPartsVisibleAndInteractive() {
    if (Button* b = button.Get()) b->UpdateCollider(stateCustom.mode == Mode::Gameplay);
}

// Numbers without a cell are dropped, since there may be fewer cells than letters; the game then
// goes on by `step` alone.
void Tuner::UpdateIndicator(int i, Indicator::State state) {
    if (i < 0 || i >= Letters() || i >= static_cast<int>(indicator.size())) return;
    if (Indicator* cell = indicator[i].Get()) cell->UpdateState(state);
}

float Tuner::HandAngle() const {
    const Hand* h = hand.Get();
    if (!h) return 0;
    // fmod keeps the sign, so a needle at -5 stays -5 here and is returned as 355.
    float a = std::fmod(h->object().transform.localRotation, 360.0f);
    return a < 0 ? a + 360 : a;
}

void Tuner::Action() {
    if (stateCustom.mode != Mode::Gameplay) return;
    if (Hand* h = hand.Get()) Engine::Tweens::Kill(h->object());
    float a = HandAngle();
    if (a < angleThreshold || a > 360 - angleThreshold) {
        UpdateIndicator(step, Indicator::State::Finished);
        step += 1;
        if (step < Letters()) {
            RestartTuner();
            UpdateIndicator(step, Indicator::State::Active);
        } else {
            // The tone falls silent (the needle stays where it was stopped)
            // before the closing line starts.
            if (Speaker* speaker = TheSpeaker())
                speaker->KillOscilation(Type::Mix::MicroGame, true);
            ChangeMode(Mode::Finished);
        }
        return;
    }
    for (int i = 0; i < Letters(); ++i)
        UpdateIndicator(i, i == 0 ? Indicator::State::Active : Indicator::State::Disabled);
    step = 0;
    RestartTuner();
}

void Tuner::RestartTuner() {
    // The needle at +angleMax, the tone at pitch.min and a first swing towards the negative end
    // belong together; changing one alone would set pitch and needle against each other.
    direction = -1;
    if (Hand* h = hand.Get()) {
        Engine::Tweens::Kill(h->object());
        h->object().transform.localRotation = angleMax;
    }
    Speaker* speaker = TheSpeaker();
    if (speaker) {
        speaker->KillOscilation(Type::Mix::MicroGame, true);
        const Engine::AudioClip* tone =
            step >= 0 && step < static_cast<int>(soundTone.size()) ? soundTone[step] : nullptr;
        speaker->Play(Type::Mix::MicroGame, tone, true, 1, pitch.min);
    }
    TunerFlip();
}

void Tuner::TunerFlip() {
    float d = Engine::Random::Range(spread.min, spread.max);
    // NaN needs its own test, as it is not less than anything. A spread of 0 to 0.02 gives swings
    // of 0.05 s.
    if (!std::isfinite(d) || d < kShortestSwing) d = kShortestSwing;
    swing = d;
    // The needle and the pitch share one length and so arrive together: by default 43 to -43 while
    // the pitch goes from 0.5 to 1.5, then back. The next swing hangs on the needle's tween, so
    // killing that tween ends the loop.
    if (Hand* h = hand.Get())
        Engine::Tweens::Rotate(h->object(), angleMax * static_cast<float>(direction), d)
            .SetEase(Engine::Ease::Linear)
            .OnComplete([this] { TunerFlip(); });
    if (Speaker* speaker = TheSpeaker()) {
        speaker->KillOscilation(Type::Mix::MicroGame, false);
        if (direction < 0)
            speaker->OscilatePitch(Type::Mix::MicroGame, pitch.min, pitch.max, d);
        else
            speaker->OscilatePitch(Type::Mix::MicroGame, pitch.max, pitch.min, d);
    }
    // Turned last, once the needle and the pitch have both used it; from here it holds the end for
    // the next swing.
    direction = -direction;
}

// ---- Indicator

void Indicator::Collect() {
    spriteRenderer.clear();
    for (Engine::SpriteRenderer* r : object().GetComponentsInChildren<Engine::SpriteRenderer>(true))
        spriteRenderer.emplace_back(r);
}

void Indicator::InsertLetter(const Engine::Sprite* indicatorLetter) {
    Collect();
    if (Engine::SpriteRenderer* r = spriteRenderer.empty() ? nullptr : spriteRenderer[0].Get())
        r->sprite = indicatorLetter;
    else
        Log::Warning("Indicator '{0}' has no SpriteRenderer for its letter", object().Path());
}

void Indicator::UpdateState(State state) {
    state_ = state;
    if (spriteRenderer.size() < 2) Collect();
    Engine::SpriteRenderer* r = spriteRenderer.size() < 2 ? nullptr : spriteRenderer[1].Get();
    if (!r) {
        if (!reported_)
            Log::Warning("Indicator '{0}' has no second SpriteRenderer to show its state",
                         object().Path());
        reported_ = true;
        return;
    }
    switch (state) {
        case State::Disabled:
            r->sprite = indicatorDisabled;
            break;
        case State::Active:
            r->sprite = indicatorActive;
            break;
        case State::Finished:
            r->sprite = indicatorFinished;
            break;
    }
}

// ---- Button

void Button::Awake() {
    ButtonBase::Awake();
    tuner = GetComponentInParent<Tuner>();
}

void Button::Pressed() {
    if (Tuner* t = tuner.Get()) t->Action();
}

// ---- registration

void Register() {
    auto& r = Engine::Registry::Instance();
    r.Register<Tuner>();
    r.Register<Hand>();
    r.Register<Indicator>();
    r.Register<Button>();
}

}  // namespace Game::MicroGame::Tuner
