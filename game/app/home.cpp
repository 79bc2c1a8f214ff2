#include "game/app/home.h"

#include "engine/base/log.h"
#include "game/app/director.h"
#include "game/services/safe_frame.h"
#include "game/services/tracker.h"

namespace Game {

void Home::Awake() {
    animator = GetComponent<Engine::Animator>();
    audioSource = GetComponent<Engine::AudioSource>();
    Shown = false;
    if (!animator)
        Engine::Log::Warning("Home '{0}' has no Animator on its object", object().Path());
}

void Home::Start() { PlayAnimIn(); }

void Home::Update() { SafeFrame::Fit(object()); }

void Home::Play(std::string_view state) {
    if (Engine::Animator* a = animator.Get()) a->Play(state, 0, 0);
}

void Home::PlayAnimIn() {
    Shown = false;
    Play("AnimIn");
}

void Home::PlayButtonsIn(ButtonHome::Type type) {
    Type = type;
    Play(type == ButtonHome::Type::Play ? "ButtonInPlay" : "ButtonsInAgain");
}

void Home::ButtonPress(ButtonHome::Type type) {
    if (!Shown) return;
    Shown = false;
    Type = type;
    Play(type == ButtonHome::Type::Play ? "AllOutPlay" : "AllOutAgain");
    if (Director* director = Director::SI) director->ButtonsPress(type);
    Tracker::Button(Engine::EnumName(type));
}

void Home::ButtonsHide() { Play("ButtonsHide"); }

void Home::StartMusic_Ani() {
    if (Engine::AudioSource* music = audioSource.Get()) music->Play();
}

void Home::AnimInComplete_Ani() {
    Shown = true;
    if (Director* director = Director::SI) director->AnimInComplete();
}

void Home::AllOutComplete_Ani() {
    if (Director* director = Director::SI) director->NavigateToGame(Type);
}

bool Home::OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg&) {
    if (name == "StartMusic_Ani")
        StartMusic_Ani();
    else if (name == "AnimInComplete_Ani")
        AnimInComplete_Ani();
    else if (name == "ButtonsInComplete_Ani")
        ButtonsInComplete_Ani();
    else if (name == "AllOutComplete_Ani")
        AllOutComplete_Ani();
    else
        return false;
    return true;
}

// ---- ButtonHome

void ButtonHome::Awake() {
    userInput = std::make_unique<UserInput>(world());
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    home = GetComponentInParent<Home>();
    if (!home)
        Engine::Log::Warning("ButtonHome '{0}' has no Home above it; it does nothing",
                             object().Path());
    if (Engine::SpriteRenderer* r = spriteRenderer.Get(); r && imageDefault)
        r->sprite = imageDefault;
}

void ButtonHome::Update() {
    if (Engine::SpriteRenderer* r = spriteRenderer.Get()) {
        const Engine::Sprite* picture =
            userInput->Rollover(object()) ? imageRollover : imageDefault;
        if (picture) r->sprite = picture;
    }
    if (userInput->Press(object()))
        if (Home* h = home.Get()) h->ButtonPress(type);
}

}  // namespace Game
