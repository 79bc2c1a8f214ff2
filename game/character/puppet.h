// The walking character's view: its configuration, animator and 2D box
// collider, on a child of a place's screen object. Its controller is the
// Puppeteer at or above it; the view passes on the animation events
// ("Ani_Step", "Ani_GrabComplete", "Ani_IdleComplete") and the contacts with
// waypoints, and plays the footsteps.
#pragma once

#include <string_view>

#include "engine/animation/animation_assets.h"
#include "engine/animation/animator.h"
#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "game/core/config.h"
#include "game/data/interval.h"
#include "game/data/types.h"

namespace Game::Data {

class ConfigPuppet : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigPuppet";
    std::string name;
    float speed = 0;  // seconds per world unit of horizontal walking
    float size = 1;
    const Engine::Sprite* placeholder = nullptr;
    const Engine::AnimatorController* puppet = nullptr;
    // The spelling of the name is the established one; content and logs use it.
    Interval intarvalIdle;
    std::vector<const Engine::AudioClip*> soundWalk;
    std::vector<const Engine::AudioClip*> voiceIdle;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigPuppet::name);
        f("speed", &ConfigPuppet::speed);
        f("size", &ConfigPuppet::size);
        f("placeholder", &ConfigPuppet::placeholder);
        f("puppet", &ConfigPuppet::puppet);
        f("intarvalIdle", &ConfigPuppet::intarvalIdle);
        f("soundWalk", &ConfigPuppet::soundWalk);
        f("voiceIdle", &ConfigPuppet::voiceIdle);
    }
};

}  // namespace Game::Data

namespace Game {

class Puppeteer;

class Puppet : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Puppet";

    const Data::ConfigPuppet* config = nullptr;  // authored
    Engine::Ref<Game::Puppeteer> puppeteer;      // the nearest at or above it
    Engine::Ref<Engine::Animator> animator;      // on its own object

    template <typename F>
    static void Fields(F& f) {
        f("config", &Puppet::config);
    }

    void Awake() override;
    // Gives the animator the configured controller and takes the configured
    // size, keeping the way the character faces.
    void Start() override;
    bool OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg& arg) override;
    void OnTriggerEnter(Engine::Collider2D& other) override;

    // A footstep: one of soundWalk at random, a one-shot on the Character channel.
    void Ani_Step();
    void Ani_GrabComplete();
    void Ani_IdleComplete();
};

}  // namespace Game
