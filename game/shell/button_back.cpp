#include "game/shell/button_back.h"

#include "engine/base/log.h"
#include "engine/tween/tween.h"
#include "game/core/screenplay.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;
using Engine::Tweens;

// ---- shared by the dashboard buttons

void Dashboard::TakeParts(const Engine::Component& button, std::string_view kind,
                          const Data::ConfigButtonDashboard* config,
                          Engine::Ref<Engine::SpriteRenderer>& spriteRenderer,
                          Engine::Ref<Engine::CircleCollider2D>& circleCollider2D) {
    const Engine::Object& o = button.object();
    if (!config) Log::Warning("Config of {0} '{1}' is undefined!", kind, o.name);
    spriteRenderer = o.GetComponent<Engine::SpriteRenderer>();
    circleCollider2D = o.GetComponent<Engine::CircleCollider2D>();
    if (!spriteRenderer)
        Log::Warning("{0} '{1}' has no SpriteRenderer on its object", kind, o.Path());
    if (!circleCollider2D)
        Log::Warning("{0} '{1}' has no CircleCollider2D on its object; it cannot be pressed", kind,
                     o.Path());
    if (config && spriteRenderer) spriteRenderer->sprite = config->imageDefault;
}

void Dashboard::ShowRollover(const Engine::Object& button,
                             const Data::ConfigButtonDashboard& config,
                             Engine::SpriteRenderer* spriteRenderer, UserInput& userInput) {
    bool over = userInput.Rollover(button);
    if (spriteRenderer) spriteRenderer->sprite = over ? config.imageRollover : config.imageDefault;
}

void Dashboard::PlaySound(const Data::ConfigButtonDashboard& config) {
    if (Speaker* speaker = Screenplay::TheSpeaker())
        speaker->PlayOneShot(Type::Mix::Dashboard, config.soundButton);
}

// ---- ButtonBack

void ButtonBack::Awake() {
    Dashboard::TakeParts(*this, "ButtonBack", config, spriteRenderer, circleCollider2D);
    userInput = std::make_unique<UserInput>(world());
}

void ButtonBack::Update() {
    if (!config) return;  // reported at creation
    Dashboard::ShowRollover(object(), *config, spriteRenderer.Get(), *userInput);
    if (!userInput->Press(object())) return;
    Screenplay* sp = Screenplay::SI;
    // During a swap (a stepper's act may end in a navigation and show the
    // button again) a press neither takes over the navigation nor sounds.
    if (sp && sp->NavigationInProgress) return;
    if (sp) sp->NavigateHistory();
    Dashboard::PlaySound(*config);
}

void ButtonBack::UpdateVisibility(Type::ButtonDashboard action, bool force) {
    const float t = force ? 0 : duration;
    Engine::SpriteRenderer* picture = spriteRenderer.Get();
    // A new fade replaces the running one: a hide cancels a show's enabling.
    CancelInvoke("ShowHandler");
    if (picture) Tweens::Kill(*picture);
    const bool show = action == Type::ButtonDashboard::Show;
    if (!show)
        if (Engine::CircleCollider2D* collider = circleCollider2D.Get()) collider->enabled = false;
    const float alpha = show ? 1.0f : 0.0f;
    if (t <= 0) {
        // At once rather than by a tween of no length, which would only show
        // at the end of the frame's advance, or in the next frame.
        if (picture) picture->color.a = alpha;
        if (show) ShowHandler();
        return;
    }
    if (picture) {
        Engine::Tween fade = Tweens::Fade(*picture, alpha, t);
        if (show) fade.OnComplete([this] { ShowHandler(); });
    } else if (show) {
        Invoke("ShowHandler", t, [this] { ShowHandler(); });
    }
}

void ButtonBack::ShowHandler() {
    if (Engine::CircleCollider2D* collider = circleCollider2D.Get()) collider->enabled = true;
}

}  // namespace Game
