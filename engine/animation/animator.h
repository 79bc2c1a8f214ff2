// The animator: plays the states of an animator controller on its object.
//
//   animator->SetInteger("State", 2);        // transitions follow the parameters
//   animator->Play("Open", 0, 0);            // this state from its start, now
//   animator->speed = 0;                     // the picture freezes where it is
//
// Order: animators advance in the World's advance stage (after updates,
// routines and delayed calls), in the order they awoke, on game time. Each
// advance first takes at most one transition (the new state shows its offset
// this frame and moves from the next), or else moves the state's time by
// frame time x `speed` x the state's speed, raising the clip's events whose
// times it passes (each exactly once per pass, however long the frame; a looping
// clip raises them again on every loop), then applies the tracks. Play applies
// the new state's picture at once; its events from the start time on are raised
// as time moves on. With speed 0 nothing moves, fires or transitions.
//
// Events call `Component::OnAnimationEvent` on every component of the animated
// object; an event that no component takes is reported once per animator.
// Track paths are resolved when the controller is bound (at Awake or
// SetController); a path naming no object is reported then and that track left
// out. Only one layer exists: layer -1 and 0 are the same.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_assets.h"
#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Engine {

class Renderer;

// The arguments an event carries; receivers read the one they expect.
struct AnimationEventArg {
    int intParameter = 0;
    float floatParameter = 0;
    std::string_view stringParameter;
};

class Animator : public Component {
  public:
    static constexpr std::string_view kTypeName = "Engine.Animator";
    // Play's normalized time meaning "keep the time if the state is already playing, else 0".
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    const AnimatorController* controller = nullptr;  // authored
    float speed = 1;                                 // authored; 0 freezes, below 0 counts as 0

    template <typename F>
    static void Fields(F& f) {
        f("controller", &Animator::controller);
        f("speed", &Animator::speed);
        f("enabled", &Animator::enabled);
    }

    void Awake() override;
    void OnDestroy() override;

    // Binds another controller (resolving its paths) and enters its default state.
    void SetController(const AnimatorController* next);

    // Switches to `state` at `normalizedTime` (0: its start). False, with one
    // warning per name, when the controller has no such state.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);

    // Parameters by name: an unknown name is reported once and ignored.
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;

    // The playing state's name ("" when none) and its normalized time: 0 at the
    // start, 1 at the end, counting on past 1 with each loop of a looping clip.
    std::string_view CurrentState() const;
    bool IsInState(std::string_view state) const { return state_ >= 0 && CurrentState() == state; }
    float NormalizedTime() const;

    // One step of the animation system (Animators::Advance calls it).
    void Advance(float deltaTime);

  private:
    struct Track {
        const AnimationTrack* track = nullptr;
        Ref<Object> object;
        Ref<Renderer> renderer;  // Sprite (a SpriteRenderer), Color and Alpha tracks
    };
    struct Bound {
        const AnimationClip* clip = nullptr;
        std::vector<Track> tracks;
        std::vector<char> reported;  // per event: "no component takes it" said
    };

    void Bind();
    // A controller assigned to the field after Awake binds at the next use.
    void Rebind() {
        if (bindable_ && controller != boundController_) Bind();
    }
    void Enter(int state, float normalizedTime);
    bool TakeTransition();
    bool Holds(const ResolvedController::Condition& c) const;
    bool FireEvents(Bound& bound, double from, double to, bool includeFrom);
    void Sample();
    int Parameter(std::string_view name) const;
    // What has been reported, so that a warning repeated every frame is said once
    // and costs no text after that.
    enum class Said : uint8_t { Layer, State, Parameter };
    struct SaidKey {
        Said kind;
        int number;
        const AnimatorController* controller;
        std::string name;
    };
    // True (and noted) the first time this is to be said under the bound controller.
    bool FirstSaid(Said kind, int number, std::string_view name) const;

    std::vector<Bound> bound_;
    std::vector<float> parameters_;
    const AnimatorController* boundController_ = nullptr;
    const ResolvedController* resolved_ = nullptr;
    int state_ = -1;
    double time_ = 0;       // seconds within the clip
    double loops_ = 0;      // whole loops done in this state
    bool fresh_ = false;    // the start time itself has not been passed yet
    uint32_t entered_ = 0;  // counts state entries, to see an event's handler switch
    bool registered_ = false;
    bool bindable_ = false;  // awake: the object's tree exists
    mutable std::vector<SaidKey> said_;
};

// The animation system of a World: advances every awake animator once a frame.
class Animators : public System {
  public:
    static Animators& Of(World& world);
    void Add(Animator& animator);
    void Advance(World& world) override;

  private:
    std::vector<Ref<Animator>> animators_;
};

// Problems of an animator as content sees it before the game runs: its
// controller (resolved) and the track paths of the controller's clips, that
// must name objects beneath the animator's object with the renderer a track
// needs. One warning each, starting with `where` ("scenes/L1.json: object
// 'A/B', component Animator"). Returns how many there were.
int CheckAnimator(const Animator& animator, std::string_view where);

}  // namespace Engine
