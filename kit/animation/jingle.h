// The broadcaster's start-up jingle: an animated, sounded logo in the start-up
// scene that a tap skips, and that then loads the scene after its own in the
// build (the home scene).
//
// Jingle (on the logo's root): at creation it finds the Animator and the
// AudioSource on its object or beneath it and sets the time scale to 1. At
// its first activation, unless `playback` is DISABLED, it plays the animator's
// state "Jingle" and starts the audio source 0.1 s of game time later; with
// DISABLED it loads the next scene at once, without a sound. There is no
// authoring editor to tell apart, so DEFAULT plays like ALWAYS.
//
// Skipping: on a touch device (input.device Touch) a touch that begins in the
// frame, elsewhere a press of the primary mouse button in the frame.
//
// Stopping (a skip, or the animation event at the clip's end): the pending
// play is cancelled, sound and animator stop, and the next scene is loaded as
// a single load. The first stop wins: a tap in the frame the clip ends, or a
// second event, loads nothing more.
//
// Animation events: JingleComplete_AnimCallback when the animator is on the
// jingle's own object; Anim_JingleComplete on a JingleAnimation beside an
// animator on a child, which finds its Jingle on its object or above.
#pragma once

#include <string_view>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/base/ref.h"
#include "engine/core/object.h"

namespace Tamvoro::Animation {

class Jingle : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Jingle";
    enum class Playback { DEFAULT = 0, DISABLED = 1, ALWAYS = 2 };

    static constexpr float kPlayDelay = 0.1f;             // seconds of game time
    static constexpr std::string_view kState = "Jingle";  // the animator's state

    // ---- authored
    Playback playback = Playback::DEFAULT;
    template <typename F>
    static void Fields(F& f) {
        f("playback", &Jingle::playback);
    }

    Engine::Ref<Engine::Animator> animator;        // found at creation
    Engine::Ref<Engine::AudioSource> audioSource;  // found at creation

    // Ends the jingle and loads the next scene; once only.
    void StopAnimation();
    void JingleComplete_AnimCallback() { StopAnimation(); }
    // A stop has been asked for (the next scene is loading).
    bool stopped() const { return stopped_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    bool OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg& arg) override;

  private:
    void Play();
    bool SkipAsked() const;
    bool stopped_ = false;
};

class JingleAnimation : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.JingleAnimation";

    Engine::Ref<Jingle> jingle;  // found at creation, on this object or above

    void Anim_JingleComplete();

    void Awake() override;
    bool OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg& arg) override;
};

}  // namespace Tamvoro::Animation

ENGINE_ENUM(Tamvoro::Animation::Jingle::Playback, "Jingle.Playback", "DEFAULT", "DISABLED",
            "ALWAYS");
