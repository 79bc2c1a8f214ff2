// A toggle of the home screen: subtitles on and off, or the language Czech and
// English (game/shell/voices.h). Like a home button it is a picture with a
// collider on its own object, pressed through the game's pointer reader; each
// press switches its setting (kept in the preference store), and its picture
// shows the setting's state: imageOff or imageOn for subtitles, imageCs or
// imageEn for the language.
#pragma once

#include <memory>

#include "engine/base/ref.h"
#include "engine/core/asset.h"
#include "engine/core/visual.h"
#include "game/services/user_input.h"

namespace Game {

class ButtonSetting : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.ButtonSetting";
    enum class Setting { Subtitles = 0, Language = 1 };

    // ---- authored
    Setting setting = Setting::Subtitles;
    const Engine::Sprite* imageOff = nullptr;
    const Engine::Sprite* imageOn = nullptr;
    const Engine::Sprite* imageCs = nullptr;
    const Engine::Sprite* imageEn = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("setting", &ButtonSetting::setting);
        f("imageOff", &ButtonSetting::imageOff);
        f("imageOn", &ButtonSetting::imageOn);
        f("imageCs", &ButtonSetting::imageCs);
        f("imageEn", &ButtonSetting::imageEn);
    }

    std::unique_ptr<UserInput> userInput;
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;

    void Awake() override;
    void Update() override;
    // The picture of the setting's state now (null when not authored).
    const Engine::Sprite* Picture() const;
};

}  // namespace Game

ENGINE_ENUM(Game::ButtonSetting::Setting, "ButtonSetting.Setting", "Subtitles", "Language");
