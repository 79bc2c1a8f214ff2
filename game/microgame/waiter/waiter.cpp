#include "game/microgame/waiter/waiter.h"

#include <numeric>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/tween/tween.h"
#include "game/services/speaker.h"

namespace Game::MicroGame::Waiter {

using Engine::Ease;
using Engine::Tweens;

void Waiter::Awake() {
    if (Engine::SpriteRenderer* face = customer.Get()) faceWaiting_ = face->sprite;
    ModeGame::Awake();
}

void Waiter::InitParts() {
    // A uniform shuffle: each position takes a draw from itself to the end.
    std::vector<int> list(goods.size());
    std::iota(list.begin(), list.end(), 0);
    for (size_t k = 0; k < list.size(); ++k) {
        int j = Engine::Random::Range(static_cast<int>(k), static_cast<int>(list.size()));
        std::swap(list[k], list[static_cast<size_t>(j)]);
    }
    button.clear();
    rest_.clear();
    for (Button* b : object().GetComponentsInChildren<Button>(true)) {
        button.emplace_back(b);
        rest_.push_back(b->object().transform.localPosition);
    }
    if (button.size() != goods.size())
        Engine::Log::Warning("Waiter '{0}' has {1} places for {2} goods", TargetName(),
                             button.size(), goods.size());
    if (voice.size() < goods.size())
        Engine::Log::Warning("Waiter '{0}' has {1} voices for {2} goods", TargetName(),
                             voice.size(), goods.size());
    for (size_t i = 0; i < button.size(); ++i) {
        Button* b = button[i].Get();
        // A place beyond the goods has nothing to show and is never offered.
        b->Id(i < list.size() ? list[i] : -1);
        b->object().transform.localScale = {0, 0, 1};
        auto& children = b->object().children();
        Engine::SpriteRenderer* picture =
            children.empty() ? nullptr : children.front()->GetComponent<Engine::SpriteRenderer>();
        if (picture && b->Id() >= 0) picture->sprite = goods[static_cast<size_t>(b->Id())];
    }
}

void Waiter::EnterMode(Mode mode) {
    switch (mode) {
        case Mode::Gameplay:
            Back(Type::ButtonDashboard::Hide, false);
            MakeOffer();
            break;
        case Mode::Finished:
            EnterFinished();
            break;
        case Mode::Initialised:
        case Mode::Undefined:
            break;
    }
}

void Waiter::EnterFinished() {
    // Idle again before the report, so that what its commands record (or a
    // command that plays the game again) finds a game ready to play.
    if (!success) stateCustom.mode = Mode::Undefined;
    Step(success);
}

void Waiter::RefreshPartsVisibleAndInteractive() {
    UpdateButtons(stateCustom.mode == Mode::Gameplay && offered_);
}

void Waiter::UpdateButtons(bool state) {
    for (auto& ref : button)
        if (Button* b = ref.Get()) b->UpdateCollider(state && b->Id() >= 0);
}

void Waiter::Face(const Engine::Sprite* face) {
    if (Engine::SpriteRenderer* r = customer.Get(); r && face) r->sprite = face;
}

void Waiter::MakeOffer() {
    offered_ = true;
    Face(faceWaiting_);
    for (size_t i = 0; i < button.size(); ++i) {
        Button* b = button[i].Get();
        if (!b || b->Id() < 0) continue;
        Engine::Object& o = b->object();
        Tweens::Kill(o);
        // Back on the tray, upright: the last pick may have flown or shaken it.
        o.transform.localPosition = rest_[i];
        o.transform.localRotation = 0;
        Tweens::Scale(o, 1, duration)
            .SetEase(Ease::OutSine)
            .SetDelay(Engine::Random::Range(0.0f, kOfferDelayMax));
    }
}

void Waiter::Action(int id) {
    if (stateCustom.mode != Mode::Gameplay || !offered_) return;
    offered_ = false;
    if (id >= 0 && static_cast<size_t>(id) < voice.size()) Speak(voice[static_cast<size_t>(id)]);
    success = id == 0;
    UpdateButtons(false);
    bool first = true;
    for (auto& ref : button) {
        Button* b = ref.Get();
        if (!b) continue;
        Engine::Object& o = b->object();
        Tweens::Kill(o);  // a good still popping up shrinks from where it is
        Engine::Tween shrink = Tweens::Scale(o, 0, duration).SetEase(Ease::OutSine);
        if (b->Id() == id) Answer(*b, success);
        if (first)
            shrink.OnComplete([this] {
                // Her joy shows for `hold` before the report leads away.
                if (success && hold > 0)
                    Invoke("Served", hold, [this] { ChangeMode(Mode::Finished); });
                else
                    ChangeMode(Mode::Finished);
            });
        first = false;
    }
    if (first) ChangeMode(Mode::Finished);  // no place to wait for
}

void Waiter::Answer(Button& picked, bool ordered) {
    Engine::Object& o = picked.object();
    if (!ordered) {
        Face(faceSad);
        // A shake that dies down as the good shrinks back onto the tray.
        const float d = duration;
        Tweens::Sequence(o)
            .Append(Tweens::Rotate(o, 14, d / 6))
            .Append(Tweens::Rotate(o, -14, d / 3))
            .Append(Tweens::Rotate(o, 7, d / 3))
            .Append(Tweens::Rotate(o, 0, d / 6));
        return;
    }
    Engine::SpriteRenderer* face = customer.Get();
    if (!face) return;
    Tweens::Move(o, face->object().TransformPoint(serve), duration)
        .SetEase(Ease::InOutSine)
        .OnComplete([this] { Face(faceHappy); });
}

// A restored or refused record alike: the goods stay hidden, only entering
// play afresh offers them.
void Waiter::ResetParts() { offered_ = false; }

void Waiter::ApplyState() { offered_ = false; }

void Button::Awake() {
    ButtonBase::Awake();
    bar = GetComponentInParent<Waiter>();
}

void Button::Pressed() {
    if (Waiter* waiter = bar.Get()) waiter->Action(Id());
}

void Register() {
    auto& r = Engine::Registry::Instance();
    r.Register<Waiter>();
    r.Register<Button>();
}

}  // namespace Game::MicroGame::Waiter
