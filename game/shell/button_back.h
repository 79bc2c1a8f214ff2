// The dashboard buttons of a screen: ButtonBack returns to the previous view
// (Screenplay::NavigateHistory), ButtonSkip (button_skip.h) cuts short the
// running stepper animation. Each shows its configuration's imageDefault, or
// imageRollover while the pointer is over its circle collider, and plays
// soundButton as a one-shot on the Dashboard channel when pressed.
//
// The back button fades with the screen's needs (Screen::ButtonBack): a hide
// disables its collider at once and fades the picture out; a show fades it in
// and enables the collider only when the fade has ended (ShowHandler), so it
// cannot be pressed while it comes in. A hide stops a show still under way.
// While the Screenplay swaps screens a press is ignored (no navigation, no
// sound); the button may show again meanwhile, so that a navigation that
// cannot reach its screen leaves it usable.
//
// The picture and the collider live on the button's own object. A button
// without configuration is reported once at creation and reacts to nothing; a
// missing renderer or collider is reported and the rest goes on working.
#pragma once

#include <memory>

#include "engine/base/ref.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "game/core/links.h"
#include "game/services/user_input.h"
#include "game/shell/button_dashboard.h"

namespace Game {

// What both dashboard buttons do alike.
namespace Dashboard {
// Takes the renderer and collider of the button's object and shows imageDefault;
// reports what is missing, naming the button's kind and object.
void TakeParts(const Engine::Component& button, std::string_view kind,
               const Data::ConfigButtonDashboard* config,
               Engine::Ref<Engine::SpriteRenderer>& spriteRenderer,
               Engine::Ref<Engine::CircleCollider2D>& circleCollider2D);
// The picture by rollover.
void ShowRollover(const Engine::Object& button, const Data::ConfigButtonDashboard& config,
                  Engine::SpriteRenderer* spriteRenderer, UserInput& userInput);
// soundButton as a one-shot on the Dashboard channel (within a level).
void PlaySound(const Data::ConfigButtonDashboard& config);
}  // namespace Dashboard

class ButtonBack : public IButtonBack {
  public:
    static constexpr std::string_view kTypeName = "Game.ButtonBack";

    const Data::ConfigButtonDashboard* config = nullptr;  // authored
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Engine::CircleCollider2D> circleCollider2D;
    std::unique_ptr<UserInput> userInput;
    float duration = 0.2f;  // authored: fade time in seconds

    template <typename F>
    static void Fields(F& f) {
        f("config", &ButtonBack::config);
        f("duration", &ButtonBack::duration);
    }

    void Awake() override;
    void Update() override;

    // Forced: at once (in this frame), else over `duration`.
    void UpdateVisibility(Type::ButtonDashboard action, bool force) override;
    // A show has ended: the button can be pressed again.
    void ShowHandler();
};

}  // namespace Game
