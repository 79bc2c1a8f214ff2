#include "game/microgame/waiter/waiter.h"

#include <functional>
#include <numeric>
#include <optional>
#include <utility>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/tween.h"
#include "engine/visual.h"
#include "game/shell/speaker.h"

namespace Game::MicroGame::Waiter {

using Engine::Ease;
using Engine::Tweens;

void Waiter::Awake() {
    stateCustom = StateCustom{};
    InitParts();
    ChangeMode(Mode::Initialised);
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
    for (Button* b : object().GetComponentsInChildren<Button>(true)) button.emplace_back(b);
    if (button.size() != goods.size())
        Engine::Log::Warning("Waiter '{0}' has {1} places for {2} goods", TargetName(), button.size(),
                             goods.size());
    if (voice.size() < goods.size())
        Engine::Log::Warning("Waiter '{0}' has {1} voices for {2} goods", TargetName(), voice.size(),
                             goods.size());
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

void Waiter::ChangeMode(Mode mode) {
    if (mode != stateCustom.mode) {
        stateCustom.mode = mode;
        switch (mode) {
            case Mode::Gameplay:
                Back(Type::ButtonDashboard::Hide, false);
                MakeOffer();
                break;
            case Mode::Finished: EnterFinished(); break;
            case Mode::Initialised:
            case Mode::Undefined: break;
        }
    }
    RefreshPartsVisibleAndInteractive();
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

void Waiter::MakeOffer() {
    offered_ = true;
    for (auto& ref : button) {
        Button* b = ref.Get();
        if (!b || b->Id() < 0) continue;
        Engine::Object& o = b->object();
        Tweens::Kill(o);
        Tweens::Scale(o, 1, duration).SetEase(Ease::OutSine).SetDelay(Engine::Random::Range(0.0f, kOfferDelayMax));
    }
}

void Waiter::Action(int id) {
    if (stateCustom.mode != Mode::Gameplay || !offered_) return;
    offered_ = false;
    if (id >= 0 && static_cast<size_t>(id) < voice.size())
        if (Speaker* speaker = TheSpeaker()) speaker->Play(Type::Mix::Voice, voice[static_cast<size_t>(id)], false, 1, 1);
    success = id == 0;
    UpdateButtons(false);
    bool first = true;
    for (auto& ref : button) {
        Button* b = ref.Get();
        if (!b) continue;
        Engine::Object& o = b->object();
        Tweens::Kill(o);  // a good still popping up shrinks from where it is
        Engine::Tween shrink = Tweens::Scale(o, 0, duration).SetEase(Ease::OutSine);
        if (first) shrink.OnComplete([this] { ChangeMode(Mode::Finished); });
        first = false;
    }
    if (first) ChangeMode(Mode::Finished);  // no place to wait for
}

void Waiter::SetStateCustom(const std::string& stateCustomJson) {
    if (stateCustomJson.empty()) return;
    std::function<std::string(const StateCustom&)> check = [](const StateCustom& r) {
        return ModeProblem(r.mode, Mode::Undefined, Mode::Finished);
    };
    std::optional<StateCustom> record = ReadState<StateCustom>(stateCustomJson, TargetName(), check);
    // The goods stay hidden: only entering play afresh offers them.
    offered_ = false;
    if (!record) {
        // A fresh game; under a target that was started already (nothing will
        // call Play again) it goes on into play, so the tray is never stuck.
        stateCustom = StateCustom{Mode::Initialised, 0};
        ChangeMode(Mode::Initialised);
        if (TargetStarted()) ChangeMode(Mode::Gameplay);
        return;
    }
    stateCustom = *record;
    ChangeMode(stateCustom.mode);
}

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
