#include "game/app/button_setting.h"

#include "engine/base/log.h"
#include "game/services/voices.h"

namespace Game {

void ButtonSetting::Awake() {
    userInput = std::make_unique<UserInput>(world());
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    if (!spriteRenderer)
        Engine::Log::Warning("ButtonSetting '{0}' has no SpriteRenderer on its object",
                             object().Path());
    Voices::Install(world());
    if (Engine::SpriteRenderer* r = spriteRenderer.Get())
        if (const Engine::Sprite* picture = Picture()) r->sprite = picture;
}

const Engine::Sprite* ButtonSetting::Picture() const {
    const Voices* voices = Voices::Find(world());
    if (!voices) return nullptr;
    if (setting == Setting::Subtitles) return voices->subtitles() ? imageOn : imageOff;
    return voices->language() == Language::En ? imageEn : imageCs;
}

void ButtonSetting::Update() {
    if (userInput->Press(object())) {
        Voices& voices = Voices::Install(world());
        if (setting == Setting::Subtitles)
            voices.SetSubtitles(!voices.subtitles());
        else
            voices.SetLanguage(voices.language() == Language::En ? Language::Cs : Language::En);
    }
    if (Engine::SpriteRenderer* r = spriteRenderer.Get())
        if (const Engine::Sprite* picture = Picture()) r->sprite = picture;
}

}  // namespace Game
