// A button of the home screen: Play, Continue or Again. It shows imageRollover
// while the pointer is over it (imageDefault otherwise) and hands a press to
// the Home above it. The picture and the collider live on its own object; the
// home's animations move a button off the design frame when it is not offered,
// so that a hidden button cannot be pressed.
#pragma once

#include <memory>

#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "engine/core/asset.h"
#include "engine/core/visual.h"
#include "game/services/user_input.h"

namespace Game {

class Home;

class ButtonHome : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.ButtonHome";
    enum class Type { Play = 0, Continue = 1, Again = 2 };

    // ---- authored
    Type type = Type::Play;
    const Engine::Sprite* imageDefault = nullptr;
    const Engine::Sprite* imageRollover = nullptr;

    template <typename F>
    static void Fields(F& f) {
        // "type" names the component in a scene file.
        f("buttonType", &ButtonHome::type);
        f("imageDefault", &ButtonHome::imageDefault);
        f("imageRollover", &ButtonHome::imageRollover);
    }

    std::unique_ptr<UserInput> userInput;
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Home> home;

    void Awake() override;
    void Update() override;
};

}  // namespace Game

ENGINE_ENUM(Game::ButtonHome::Type, "ButtonHome.Type", "Play", "Continue", "Again");
