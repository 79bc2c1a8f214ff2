// AudioStepper: a target that speaks the next of a list of voice lines.
#pragma once

#include "engine/base/math.h"
#include "engine/core/asset.h"
#include "game/core/target_base.h"
#include "game/data/types.h"

namespace Engine {
class Collider2D;
}

namespace Game::Data {

class ConfigAudioStepper : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigAudioStepper";
    std::string name;
    Type::Mode mode = Type::Mode::Once;
    std::vector<const Engine::AudioClip*> voice;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigAudioStepper::name);
        f("mode", &ConfigAudioStepper::mode);
        f("voice", &ConfigAudioStepper::voice);
    }
};

}  // namespace Game::Data

namespace Game::Module {

class AudioStepper : public TargetBase {
  public:
    static constexpr std::string_view kTypeName = "Game.Module.AudioStepper";

    const Data::ConfigAudioStepper* config = nullptr;  // authored

    template <typename F>
    static void Fields(F& f) {
        f("config", &AudioStepper::config);
    }

    void Awake() override;
    // The first collider on the module or beneath it, and that collider's object.
    Engine::Collider2D* Collider() const override;
    const Engine::Object* Transform() const override;
    void SetState(const Data::StateTarget& state) override;
    // Every picture and every collider of the module and its children.
    void Available(bool available) override;
    void Interactive(bool interactive) override;
    // Speaks the current line; the step stays.
    void AutoTrigger() override;
    // Advances; in Once mode it speaks the new line (the last one again at the end).
    void Step(bool successful) override;

  private:
    int LineCount() const { return config ? static_cast<int>(config->voice.size()) : 0; }
    void Speak();
};

}  // namespace Game::Module
