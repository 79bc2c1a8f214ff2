// A Target: an interactive object of a screen (a door, a drawer, a character to
// talk to, a micro game). It owns identity, availability, interactivity, player
// input, step sounds and the link to the Screenplay; its module (a TargetBase
// on its object or beneath it) owns the step counter and what is shown.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "game/core/config.h"
#include "game/core/links.h"
#include "game/core/target_base.h"
#include "game/data/state.h"
#include "game/services/user_input.h"

namespace Engine {
class AudioSource;
}

namespace Game {

class Target : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Target";

    // Authored. Only Yes counts; the authored values hold until the screen's
    // state is recorded, loaded or merged.
    const Data::ConfigTarget* config = nullptr;
    Type::Is available = Type::Is::Yes;
    Type::Is interactive = Type::Is::Yes;
    bool lockTarget = true;  // editor aid: keeps the module at the target's origin

    // Found at creation.
    Engine::Ref<TargetBase> targetBase;
    std::unique_ptr<UserInput> userInput;
    Engine::Ref<IWaypoint> waypoint;
    Engine::Ref<Engine::AudioSource> audioSource;

    template <typename F>
    static void Fields(F& f) {
        f("config", &Target::config);
        f("available", &Target::available);
        f("interactive", &Target::interactive);
        f("lockTarget", &Target::lockTarget);
    }

    void Awake() override;
    void Update() override { UserInputDetection(); }
    // A target that goes away mid-drag must not stay the drop target.
    void OnDestroy() override { ReleaseDrop(); }

    // Re-applies availability and interactivity to module, waypoint and audio source.
    void Init();
    void SetState(const Data::StateTarget& state);
    Data::StateTarget GetState() const;
    void Available(Type::Is value);
    void Interactive(Type::Is value);
    void ProcessAutoTrigger();
    void Step(bool playStepSound);
    void ResetStep();
    void CommandFromTargetBase(Type::Condition conditionNow);
    void Back(Type::ButtonDashboard action, bool force);
    void PlayStepSound();
    void UserInputDetection();

    // The step's clip when it exists and the current screen is a place.
    static const Engine::AudioClip* GetSoundIfExistAndScreenIsPlace(
        const std::vector<const Engine::AudioClip*>& clips, int32_t step);
    static bool IsStepInRange(const std::vector<const Engine::AudioClip*>& clips, int32_t step);

    // "{name} [ {trigger} ]", as the editor shows a configured target.
    std::string DisplayName() const;

  private:
    // Clears the Screenplay's drop-target registers when they point at this
    // target: it no longer takes the dragged item.
    void ReleaseDrop();
    int32_t ModuleStep() const { return targetBase ? targetBase->CurrentStep : 0; }
};

}  // namespace Game
