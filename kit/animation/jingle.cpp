#include "kit/animation/jingle.h"

#include "engine/base/log.h"
#include "engine/core/world.h"

namespace Tamvoro::Animation {

namespace {
// Invoke and CancelInvoke must use the same name, or a skip would not stop the pending start.
constexpr std::string_view kPlay = "PlayJingle";
}

// ---- Jingle

void Jingle::Awake() {
    animator = object().GetComponentInChildren<Engine::Animator>(true);
    audioSource = object().GetComponentInChildren<Engine::AudioSource>(true);
    // A pause or slow motion left by an earlier scene must not carry over into the jingle.
    world().time.timeScale = 1;
}

void Jingle::Start() {
    if (playback == Playback::DISABLED) {
        StopAnimation();
        return;
    }
    Invoke(std::string(kPlay), kPlayDelay, [this] { Play(); });
}

void Jingle::Play() {
    if (stopped_) return;
    if (Engine::Animator* a = animator.Get()) a->Play(kState, 0, 0);
    if (Engine::AudioSource* s = audioSource.Get()) s->Play();
}

bool Jingle::SkipAsked() const {
    const Engine::Input& input = world().input;
    if (input.device == Engine::Device::Touch) {
        for (int i = 0; i < input.touchCount(); ++i)
            if (input.GetTouch(i).phase == Engine::TouchPhase::Began) return true;
        return false;
    }
    return input.GetMouseButtonDown();
}

void Jingle::Update() {
    if (!stopped_ && SkipAsked()) StopAnimation();
}

void Jingle::StopAnimation() {
    // A tap in the frame the clip ends asks twice; the next scene loads once.
    if (stopped_) return;
    stopped_ = true;
    CancelInvoke(kPlay);
    if (Engine::AudioSource* s = audioSource.Get()) s->Stop();
    if (Engine::Animator* a = animator.Get()) a->enabled = false;
    Engine::Scene* scene = object().scene();
    if (!scene || scene->buildIndex() < 0) {
        Engine::Log::Warning(
            "Jingle '{0}' is in no scene of the build; there is no next scene to load",
            object().Path());
        return;
    }
    world().LoadScene(scene->buildIndex() + 1);
}

bool Jingle::OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg&) {
    if (name != "JingleComplete_AnimCallback") return false;
    JingleComplete_AnimCallback();
    return true;
}

// ---- JingleAnimation

void JingleAnimation::Awake() {
    jingle = object().GetComponentInParent<Jingle>();
    if (!jingle)
        Engine::Log::Warning("JingleAnimation '{0}' has no Jingle on its object or above it",
                             object().Path());
}

void JingleAnimation::Anim_JingleComplete() {
    // Without a Jingle, reported in Awake, the event is still taken but does nothing.
    if (Jingle* j = jingle.Get()) j->StopAnimation();
}

bool JingleAnimation::OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg&) {
    if (name != "Anim_JingleComplete") return false;
    Anim_JingleComplete();
    return true;
}

}  // namespace Tamvoro::Animation
