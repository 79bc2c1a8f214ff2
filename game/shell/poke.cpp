#include "game/shell/poke.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/physics2d/physics2d.h"
#include "engine/tween/tween.h"
#include "game/core/screenplay.h"
#include "game/core/target.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;
using Engine::Tweens;

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kWiggleDegrees = 8;
constexpr float kHop = 0.2f;
constexpr float kSquash = 0.08f;
constexpr float kShake = 0.08f;
}  // namespace

void Poke::Awake() {
    target_ = GetComponentInParent<Target>();
    collider_ = GetComponent<Engine::Collider2D>();
    userInput_ = std::make_unique<UserInput>(world());
    if (Tappable() && !collider_)
        Log::Warning("Poke '{0}' has no collider on its object: it cannot be tapped",
                     object().Path());
    if (when != PokeWhen::Tap && !target_)
        Log::Warning("Poke '{0}' answers a target's {1} but has no Target at or above it",
                     object().Path(), when == PokeWhen::Locked ? "lock" : "steps");
}

Engine::Object* Poke::Picture() const {
    Engine::Object* p = picture.Get();
    return p ? p : &object();
}

bool Poke::Answers() const {
    switch (when) {
        case PokeWhen::Tap: {
            // On a target (a padlock that also takes a key) it answers only while that is shown.
            const Target* t = target_.Get();
            return !t || IsYes(t->available);
        }
        case PokeWhen::Locked: {
            const Target* t = target_.Get();
            return t && IsYes(t->available) && !IsYes(t->interactive);
        }
        case PokeWhen::Step:
            return false;
    }
    return false;
}

void Poke::Update() {
    if (!Tappable() || !userInput_) return;
    bool answers = Answers();
    // A locked thing's rattle must not stand in the way of the unlocked target.
    if (when == PokeWhen::Locked)
        if (Engine::Collider2D* c = collider_.Get()) c->enabled = answers;
    if (!answers || !userInput_->Press(object())) return;
    if (const Screenplay* sp = Screenplay::SI;
        sp && (sp->NavigationInProgress || sp->Drag.Dragging()))
        return;
    Answer();
}

void Poke::Answer() {
    if (Speaker* speaker = Screenplay::TheSpeaker()) {
        if (sound) speaker->PlayOneShot(Type::Mix::Target, sound);
        // Lines in turn, not at random: the shared generator stays the story's.
        if (!voice.empty()) {
            const Engine::AudioClip* line = voice[nextVoice_ % voice.size()];
            nextVoice_ = (nextVoice_ + 1) % voice.size();
            if (line) speaker->Play(Type::Mix::Voice, line, false, 1, 1);
        }
    }
    Move();
}

void Poke::TargetStepped(int32_t step) {
    if (when != PokeWhen::Step) return;
    if (Speaker* speaker = Screenplay::TheSpeaker()) {
        if (sound) speaker->PlayOneShot(Type::Mix::Target, sound);
        if (step >= 0 && static_cast<size_t>(step) < voice.size() &&
            voice[static_cast<size_t>(step)])
            speaker->Play(Type::Mix::Voice, voice[static_cast<size_t>(step)], false, 1, 1);
    }
    Move();
}

bool Poke::Moving() const { return Tweens::Count(*this) > 0; }

void Poke::Move() {
    Engine::Object* p = Picture();
    if (Moving()) {
        Tweens::Kill(*this);  // a tap mid-motion starts it again from the same rest
    } else {
        restPosition_ = p->transform.localPosition;
        restScale_ = p->transform.localScale;
        restRotation_ = p->transform.localRotation;
    }
    if (duration <= 0) return;
    Tweens::Value(*this, 0, 1, duration, [this](float t) { Apply(t); })
        .SetEase(Engine::Ease::Linear)
        .OnComplete([this] { Rest(); });
}

void Poke::Apply(float t) {
    Engine::Object* p = Picture();
    Rest();
    float fade = 1 - t;  // every motion dies down to the rest pose
    switch (motion) {
        case PokeMotion::Wiggle:
            p->transform.localRotation += strength * kWiggleDegrees * std::sin(t * 6 * kPi) * fade;
            break;
        case PokeMotion::Bounce: {
            float hop = std::sin(t * kPi);
            p->transform.localPosition.y += strength * kHop * hop;
            // Squashed at the take-off and the landing, stretched in the air.
            float stretch = strength * kSquash * std::sin(t * 2 * kPi + kPi) * fade;
            p->transform.localScale.x *= 1 - stretch;
            p->transform.localScale.y *= 1 + stretch;
            break;
        }
        case PokeMotion::Shake:
            p->transform.localPosition.x += strength * kShake * std::sin(t * 8 * kPi) * fade;
            break;
    }
}

void Poke::Rest() {
    Engine::Object* p = Picture();
    p->transform.localPosition = restPosition_;
    p->transform.localScale = restScale_;
    p->transform.localRotation = restRotation_;
}

}  // namespace Game
