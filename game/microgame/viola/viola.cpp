#include "game/microgame/viola/viola.h"

#include "engine/base/log.h"
#include "engine/core/asset.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/tween/tween.h"
#include "game/services/speaker.h"

namespace Game::MicroGame::Viola {

using Engine::Log;

// ---- Viola

void Viola::InitParts() {
    strings.clear();
    for (Strings* s : object().GetComponentsInChildren<Strings>(true)) strings.emplace_back(s);
    note.clear();
    for (Note* n : object().GetComponentsInChildren<Note>(true)) note.emplace_back(n);
    for (size_t i = 0; i < strings.size(); ++i)
        if (Button* button = strings[i]->GetComponent<Button>())
            button->stringsId = static_cast<int>(i);
    if (strings.empty())
        Log::Warning("Viola '{0}' has no Strings among its children", object().Path());
    if (note.empty()) Log::Warning("Viola '{0}' has no Note among its children", object().Path());
    if (stringTone.size() < strings.size())
        Log::Warning("Viola '{0}' has {1} string sounds for {2} strings; the others are silent",
                     object().Path(), stringTone.size(), strings.size());
    ResetScore();
}

void Viola::EnterMode(Mode mode) {
    switch (mode) {
        case Mode::Initialised:
            step = 0;
            break;
        case Mode::Gameplay:
            ResetScore();
            break;
        case Mode::Finished:
            Speak(voiceFinish);
            Step(true);
            break;
        case Mode::Undefined:
            break;
    }
}

void Viola::RefreshPartsVisibleAndInteractive() {
    ButtonsCollider(stateCustom.mode == Mode::Gameplay);
}

void Viola::ButtonsCollider(bool active) {
    for (auto& s : strings)
        if (Strings* string = s.Get())
            if (Button* button = string->GetComponent<Button>()) button->enabled = active;
}

void Viola::Action(int stringsId, Tone tone) {
    if (stringsId < 0 || stringsId >= static_cast<int>(strings.size()) || !strings[stringsId])
        return;
    // The melody is complete and its end is on its way: nothing more counts.
    if (!note.empty() && step >= static_cast<int>(note.size())) return;
    strings[stringsId]->Strum();
    if (stringsId < static_cast<int>(stringTone.size()))
        if (Speaker* speaker = TheSpeaker())
            speaker->PlayOneShot(Type::Mix::MicroGame, stringTone[stringsId]);
    if (note.empty()) return;  // no melody to follow: the strings only sound
    Note* next = note[step].Get();
    if (next && next->tone == tone) {
        next->Image(next->noteOn);
        step += 1;
    } else {
        ResetScore();  // a wrong pluck is not the melody's first note either
    }
    if (step >= static_cast<int>(note.size())) {
        ButtonsCollider(false);
        Back(Type::ButtonDashboard::Hide, false);
        Invoke("DelayAfterLastNote", delayAfterLastNote, [this] { DelayAfterLastNote(); });
    }
}

void Viola::DelayAfterLastNote() { ChangeMode(Mode::Finished); }

void Viola::ResetScore() {
    for (auto& n : note)
        if (Note* each = n.Get()) each->Image(each->noteOff);
    step = 0;
}

// ---- Strings

void Strings::Awake() { StringObject(); }

Engine::Object* Strings::StringObject() {
    if (!stringTransform && !object().children().empty())
        stringTransform = object().children().front().get();
    return stringTransform.Get();
}

void Strings::Strum() {
    Engine::Object* string = StringObject();
    if (!string) {
        Log::Warning("Strings '{0}' has no string to vibrate (its first child)", object().Path());
        return;
    }
    // Without this, a second pluck would leave the old chain of Vibrate calls running, and both
    // would change `counter` and `direction`.
    Engine::Tweens::Kill(*string);
    counter = attenuation;
    direction = 1;
    Vibrate();
}

void Strings::Vibrate() {
    Engine::Object* string = StringObject();
    if (!string) return;
    if (counter < 0) {
        Engine::Tweens::Kill(*string);
        return;
    }
    // An attenuation of 0 or less leaves one half-swing home.
    float amplitude =
        attenuation > 0 ? static_cast<float>(counter) / static_cast<float>(attenuation) : 0.0f;
    Engine::Tweens::LocalMoveX(*string, deflection * static_cast<float>(direction) * amplitude,
                               wavelength * 0.5f)
        .SetEase(Engine::Ease::InSine)
        .OnComplete([this] { Vibrate(); });
    counter -= 1;
    direction = -direction;
}

// ---- Note

void Note::Image(const Engine::Sprite* sprite) {
    // Looked up on first use, because Viola already draws the notes through ResetScore while it
    // wakes.
    if (!renderer_) renderer_ = GetComponent<Engine::SpriteRenderer>();
    if (Engine::SpriteRenderer* r = renderer_.Get()) r->sprite = sprite;
}

// ---- Button

void Button::Awake() {
    ButtonBase::Awake();
    viola = GetComponentInParent<Viola>();
    if (!polygonCollider2D)
        Log::Warning("Viola Button '{0}' has no PolygonCollider2D; it cannot be plucked",
                     object().Path());
}

void Button::Pressed() {
    // stringsId picks what swings and sounds; tone decides whether the note matches.
    if (Viola* game = viola.Get()) game->Action(stringsId, tone);
}

// ---- registration

void Register() {
    auto& r = Engine::Registry::Instance();
    r.Register<Viola>();
    r.Register<Strings>();
    r.Register<Note>();
    r.Register<Button>();
}

}  // namespace Game::MicroGame::Viola
