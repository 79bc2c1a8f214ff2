// Poke: a tap's answer for a thing that looks pressable but has nothing to do
// in the story (a house, a tree, the sun), and the rattle of a locked thing.
//
// A tap on the collider of its own object plays `sound` (Target channel) and
// the next of its `voice` lines in turn (Voice channel), and moves `picture`
// for `duration` seconds: a wiggle (a turn back and forth), a bounce (a hop
// with a squash) or a shake (sideways). The picture comes back exactly to the
// pose it had when the motion began. It never touches a target, a saved state
// or the inventory, and takes no part in navigation: a tap during a screen
// change or an item's drag gets no answer, and its collider keeps the tap from
// walking the character.
//
// `when` chooses what it answers:
//   Tap     every tap (under a Target, only while that target is shown);
//   Locked  taps while the Target at or above it is shown but not interactive
//           (a locked gate); its collider is on only then, so the unlocked
//           target takes its taps as before;
//   Step    no tap: each step of the Target at or above it (the flower the lamp
//           wakes) moves the picture and speaks the line at the step's index.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "game/core/links.h"
#include "game/services/user_input.h"

namespace Engine {
class AudioClip;
class Collider2D;
}  // namespace Engine

namespace Game {

class Target;

enum class PokeMotion : int32_t { Wiggle = 0, Bounce = 1, Shake = 2 };
enum class PokeWhen : int32_t { Tap = 0, Locked = 1, Step = 2 };

class Poke : public IStepListener, public GroundPressBlocker {
  public:
    static constexpr std::string_view kTypeName = "Game.Poke";

    // Authored.
    PokeWhen when = PokeWhen::Tap;
    PokeMotion motion = PokeMotion::Wiggle;
    const Engine::AudioClip* sound = nullptr;
    std::vector<const Engine::AudioClip*> voice;
    Engine::Ref<Engine::Object> picture;  // none: its own object
    float duration = 0.45f;
    float strength = 1;  // 1: a turn of 8 degrees, a hop of 0.2, a shake of 0.08 units

    template <typename F>
    static void Fields(F& f) {
        f("when", &Poke::when);
        f("motion", &Poke::motion);
        f("sound", &Poke::sound);
        f("voice", &Poke::voice);
        f("picture", &Poke::picture);
        f("duration", &Poke::duration);
        f("strength", &Poke::strength);
    }

    void Awake() override;
    void Update() override;
    void TargetStepped(int32_t step) override;

    // Whether a tap on it gets an answer now (the layout audit measures it then).
    bool Answers() const;
    // Whether it ever answers a tap.
    bool Tappable() const { return when != PokeWhen::Step; }
    // The answer to a tap: the sound, the next line, the motion.
    void Answer();
    bool Moving() const;

  private:
    void Move();
    void Apply(float t);
    void Rest();
    Engine::Object* Picture() const;

    Engine::Ref<Target> target_;
    Engine::Ref<Engine::Collider2D> collider_;
    std::unique_ptr<UserInput> userInput_;
    size_t nextVoice_ = 0;
    // The pose the motion started from; it returns there.
    Engine::Vector3 restPosition_;
    Engine::Vector3 restScale_;
    float restRotation_ = 0;
};

}  // namespace Game

ENGINE_ENUM(Game::PokeMotion, "PokeMotion", "Wiggle", "Bounce", "Shake");
ENGINE_ENUM(Game::PokeWhen, "PokeWhen", "Tap", "Locked", "Step");
