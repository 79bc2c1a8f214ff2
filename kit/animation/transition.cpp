#include "kit/animation/transition.h"

#include <cmath>
#include <vector>

#include "engine/base/log.h"

namespace Tamvoro::Animation {

namespace {

constexpr std::string_view kPreDelay = "PreDelay";
constexpr std::string_view kPostDelay = "PostDelay";

// Every transition of the running World that has awoken, in that order;
// destroyed ones read as null.
Engine::WorldLocal<std::vector<Engine::Ref<Transition>>> alive;

}  // namespace

Transition* Transition::Live() {
    std::erase_if(*alive, [](const Engine::Ref<Transition>& t) { return !t; });
    for (auto& t : *alive)
        if (!t->object().IsBeingDestroyed()) return t.Get();
    return nullptr;
}

Engine::Object* TransitionEventTraits::Owner() {
    Transition* t = Transition::Live();
    return t ? &t->object() : nullptr;
}

void TransitionEventTraits::Missing() { Engine::Log::Error("Transition object is not exist!"); }

void Transition::Awake() {
    alive->emplace_back(this);
    overlay = object().GetComponentInChildren<Engine::SpriteRenderer>(true);
    if (!overlay)
        Engine::Log::Warning("Transition '{0}' has no SpriteRenderer to fade, on it or beneath it",
                             object().Path());
    color = Engine::Color(0, 0, 0, 1);
    Refresh();
}

void Transition::Fade(Type fade, bool preDelay) {
    // A fade asked for while another is under way replaces it.
    CancelInvoke(kPreDelay);
    CancelInvoke(kPostDelay);
    type = fade;
    if (fade == Type::FADE_IN) {
        step = kFadeInStep;
        current = 0;
        target = 1;
    } else {
        step = kFadeOutStep;
        current = 1;
        target = 0;
    }
    Refresh();
    if (preDelay) {
        // Also halts the fade being replaced, which may still be moving.
        progress = false;
        Invoke(std::string(kPreDelay), preDelayDuration, [this] { progress = true; });
    } else {
        progress = true;
    }
}

void Transition::Update() {
    if (!progress) return;
    // 32-bit arithmetic on purpose: the number of frames a fade takes follows from it.
    if (current < target)
        current += step;
    else if (current > target)
        current -= step;
    // Lands exactly on the target, as the equality test below needs. Fading out, 33 steps leave
    // about 0.01, less than 0.03, so it becomes 0; without this it would swing between 0.01 and
    // -0.02 and never end.
    if (std::fabs(target - current) < step) current = target;
    Refresh();
    if (current == target) {
        progress = false;
        Type done = type;
        Invoke(std::string(kPostDelay), postDelayDuration, [this, done] { Announce(done); });
    }
}

void Transition::Refresh() {
    if (Engine::SpriteRenderer* image = overlay.Get())
        image->color = Engine::Color(color.r, color.g, color.b, current);
}

void Transition::Announce(Type fade) {
    TransitionEvent::InvokeEvent(fade == Type::FADE_IN ? TransitionEvent::Type::FADE_IN_COMPLETE
                                                       : TransitionEvent::Type::FADE_OUT_COMPLETE,
                                 {});
}

}  // namespace Tamvoro::Animation
