// AnimationChanger: a target whose steps are states of its animator. Entering
// step i switches the animator to the state named after clip i of the
// configuration at once, and the step's report (Step, or Finish from the last
// clip on in Once mode) goes out before the picture switches.
//
// The module sits on a child of its Target; the animated picture, its Animator
// and its colliders are beneath the module (the first Animator found is used).
#pragma once

#include "engine/animation/animation_assets.h"
#include "engine/base/math.h"
#include "engine/core/asset.h"
#include "game/data/types.h"
#include "game/module/animated_module.h"

namespace Game::Data {

class ConfigAnimationChanger : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigAnimationChanger";
    std::string name;
    Type::Mode mode = Type::Mode::Once;
    std::vector<const Engine::AnimationClip*> animation;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigAnimationChanger::name);
        f("mode", &ConfigAnimationChanger::mode);
        f("animation", &ConfigAnimationChanger::animation);
    }
};

}  // namespace Game::Data

namespace Game::Module {

class AnimationChanger : public AnimatedModule {
  public:
    static constexpr std::string_view kTypeName = "Game.Module.AnimationChanger";

    const Data::ConfigAnimationChanger* config = nullptr;  // authored

    template <typename F>
    static void Fields(F& f) {
        f("config", &AnimationChanger::config);
    }

    void Awake() override;
    void Start() override;
    // Step (clamped or wrapped by mode), visibility, input, and the step's state.
    void SetState(const Data::StateTarget& state) override;
    void Step(bool successful) override;

  private:
    int ClipCount() const { return config ? static_cast<int>(config->animation.size()) : 0; }
    // The state of clip CurrentStep, without restarting it when it already plays.
    void ShowStep();
};

}  // namespace Game::Module
