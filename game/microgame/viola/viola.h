// The viola: a row of notes shows a short melody and the player plucks the four
// strings. A plucked string swings sideways, dying out, and sounds its tone; a
// string that matches the next note lights it, a wrong one puts the whole
// melody out again. When the last note is lit the strings lock, the back
// button hides, and after a pause the closing line is spoken and the game
// reports success. Playable from the moment it is created.
//
// The melody's progress is not saved: a view left before the end comes back
// with every note out and the strings live.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "game/microgame/mode_game.h"

namespace Engine {
class AudioClip;
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Game::MicroGame::Viola {

enum class Mode : int32_t { Undefined = 0, Initialised = 1, Gameplay = 2, Finished = 3 };

// The four strings, lowest first.
enum class Tone : int32_t { C3 = 0, G3 = 1, D4 = 2, A4 = 3 };

using StateCustom = ModeStep<Mode>;

class Strings;
class Note;
class Button;

class Viola : public ModeGame<Mode, StateCustom, Start::AtCreation> {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Viola.Viola";

    std::vector<const Engine::AudioClip*> stringTone;  // one per string, indexed like `strings`
    const Engine::AudioClip* voiceFinish = nullptr;
    float delayAfterLastNote = 1;  // seconds from the last correct note to the end

    template <typename F>
    static void Fields(F& f) {
        f("stringTone", &Viola::stringTone);
        f("voiceFinish", &Viola::voiceFinish);
        f("delayAfterLastNote", &Viola::delayAfterLastNote);
    }

    // Run time.
    std::vector<Engine::Ref<Strings>> strings;  // in scene order
    std::vector<Engine::Ref<Note>> note;        // the melody, in scene order
    int step = 0;                               // melody notes played correctly so far

    void InitParts() override;
    void RefreshPartsVisibleAndInteractive() override;
    // Lets the strings' buttons look at input, or not at all.
    void ButtonsCollider(bool active);
    // A pluck of string `stringsId`, which plays `tone`.
    void Action(int stringsId, Tone tone);
    void DelayAfterLastNote();
    void ResetScore();

  protected:
    void EnterMode(Mode mode) override;
};

// One string: the object carries the button and its collider; its first child
// is the visible string, which swings in local x.
class Strings : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Viola.Strings";

    int attenuation = 60;     // half-swings before the vibration dies out
    float deflection = 0.1f;  // the widest swing, local units
    float wavelength = 0.2f;  // seconds of one full swing

    template <typename F>
    static void Fields(F& f) {
        f("attenuation", &Strings::attenuation);
        f("deflection", &Strings::deflection);
        f("wavelength", &Strings::wavelength);
    }

    Engine::Ref<Engine::Object> stringTransform;  // the first child
    int counter = 0;                              // half-swings left
    int direction = 1;                            // +1 or -1: the side of the next half-swing

    void Awake() override;

    // Starts the vibration afresh: full amplitude, first to the + side.
    void Strum();
    // One half-swing, then the next when it arrives, until it dies out.
    void Vibrate();

  private:
    Engine::Object* StringObject();
};

// One note of the melody: the string that plays it and its two pictures.
class Note : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Viola.Note";

    Tone tone = Tone::C3;
    const Engine::Sprite* noteOff = nullptr;
    const Engine::Sprite* noteOn = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("tone", &Note::tone);
        f("noteOff", &Note::noteOff);
        f("noteOn", &Note::noteOn);
    }

    // Shows a picture on the note's sprite renderer.
    void Image(const Engine::Sprite* sprite);

  private:
    Engine::Ref<Engine::SpriteRenderer> renderer_;
};

// The press button on a string's object.
class Button : public ButtonBase {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Viola.Button";

    Tone tone = Tone::C3;  // authored: the string's tone
    int stringsId = 0;     // the string's index in the game's `strings`, set by the game

    template <typename F>
    static void Fields(F& f) {
        f("tone", &Button::tone);
    }

    Engine::Ref<Viola> viola;

    void Awake() override;

  protected:
    void Pressed() override;
};

void Register();

}  // namespace Game::MicroGame::Viola

ENGINE_ENUM(Game::MicroGame::Viola::Tone, "Game.MicroGame.Viola.Tone", "C3", "G3", "D4", "A4");
