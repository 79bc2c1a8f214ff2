// The home screen: an animated title with music and the home buttons.
//
// Its animator plays, from their start: "AnimIn" (the intro), "ButtonInPlay"
// (Play comes in), "ButtonsInAgain" (Continue and Again come in), "AllOutPlay"
// and "AllOutAgain" (everything leaves after a press), "ButtonsHide" (the
// buttons leave while the settings menu is open). The clips call back at
// authored moments: StartMusic_Ani, AnimInComplete_Ani, ButtonsInComplete_Ani
// and AllOutComplete_Ani. The Director decides which buttons come in and what
// a press starts. Like a screen, the home object scales itself every frame to
// the safe frame.
#pragma once

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/base/ref.h"
#include "game/app/button_home.h"

namespace Game {

class Home : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Home";

    bool Shown = false;  // the intro has ended and the buttons may be shown
    ButtonHome::Type Type = ButtonHome::Type::Play;  // pressed or offered last
    Engine::Ref<Engine::Animator> animator;          // on the home object
    Engine::Ref<Engine::AudioSource> audioSource;    // the home music

    template <typename F>
    static void Fields(F&) {}

    void PlayAnimIn();
    void PlayButtonsIn(ButtonHome::Type type);
    // A press of a home button while the buttons are shown; ignored otherwise,
    // so that a second tap during the exit neither restarts it nor counts twice.
    void ButtonPress(ButtonHome::Type type);
    void ButtonsHide();

    // ---- animation events
    void StartMusic_Ani();
    void AnimInComplete_Ani();
    void ButtonsInComplete_Ani() {}
    void AllOutComplete_Ani();

    void Awake() override;
    void Start() override;
    void Update() override;
    bool OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg& arg) override;

  private:
    void Play(std::string_view state);
};

}  // namespace Game
