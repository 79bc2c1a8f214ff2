// The kit's overlay transition: a full-screen colour image that fades in
// (becomes opaque) or out (becomes transparent) by a fixed step per frame, and
// announces the end on the hub TransitionEvent.
//
//   transition->Fade(Transition::Type::FADE_IN, true);   // after preDelayDuration
//   TransitionEvent::AddEventListener(TransitionEvent::Type::FADE_IN_COMPLETE, this,
//   &Me::OnCovered);
//
// The step is per frame update, not per second: a fade in takes 19 updates, a
// fade out 33, whatever the frame rate. postDelayDuration seconds of game time
// after the target is reached the completion is published.
//
// Fade while a fade, a pre-delay or a post-delay is under way starts afresh:
// the pending delay or announcement is dropped, so only the last fade asked
// for is announced.
//
// Content: "Tamvoro.Transition" (the short name "Transition" is the game's own
// screen fade) on an object whose first SpriteRenderer, on it or beneath it,
// is the overlay. Without one a warning is written at creation; fades then
// still run and announce, so that listeners are not left waiting.
#pragma once

#include <string_view>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "engine/core/visual.h"
#include "kit/network/event_hub.h"

namespace Tamvoro::Animation {

// Attached to the transition's object on first use; the error
// "Transition object is not exist!" when there is no transition.
struct TransitionEventTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Events.TransitionEvent";
    enum class Type { FADE_IN_COMPLETE = 0, FADE_OUT_COMPLETE = 1 };
    enum class Status {};  // completions carry no outcome
    struct Response {};
    static Engine::Object* Owner();
    static void Missing();
};
using TransitionEvent = EventHub<TransitionEventTraits>;

class Transition : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Transition";
    enum class Type { FADE_IN = 0, FADE_OUT = 1 };

    static constexpr float kFadeInStep = 0.05f;
    static constexpr float kFadeOutStep = 0.03f;

    Type type = Type::FADE_IN;                    // the fade under way
    Engine::Ref<Engine::SpriteRenderer> overlay;  // found at creation
    Engine::Color color{0, 0, 0, 1};              // opaque black from creation on
    bool progress = false;                        // a fade is moving
    float step = 0;                               // change of `current` per frame
    float current = 0;                            // opacity shown, 0 to 1
    float target = 1;                             // opacity the fade moves to
    // ---- authored
    float preDelayDuration = 0.5f;   // seconds before a delayed fade moves
    float postDelayDuration = 0.1f;  // seconds between reaching target and the announcement

    template <typename F>
    static void Fields(F& f) {
        f("preDelayDuration", &Transition::preDelayDuration);
        f("postDelayDuration", &Transition::postDelayDuration);
    }

    // Starts a fade now or, with `preDelay`, after preDelayDuration of game time;
    // the overlay shows the fade's start opacity at once.
    void Fade(Type fade, bool preDelay);

    void Awake() override;
    void Update() override;

    // The first transition that lives (the hub's owner), or null.
    static Transition* Live();

  private:
    void Refresh();
    void Announce(Type fade);
};

}  // namespace Tamvoro::Animation

ENGINE_ENUM(Tamvoro::Animation::Transition::Type, "Transition.Type", "FADE_IN", "FADE_OUT");
ENGINE_ENUM(Tamvoro::Animation::TransitionEvent::Type, "TransitionEvent.Type", "FADE_IN_COMPLETE",
            "FADE_OUT_COMPLETE");
