// The radio tuner: a needle swings back and forth across the dial while the
// tone of the letter being tuned slides in pitch with it (low at +angleMax,
// high at -angleMax, natural upright). A press of the tuning button with the
// needle near upright locks that letter of the word on the row of indicators
// and starts the next letter's tone; a press at the wrong moment clears the
// row. When every letter is locked the tone stops, the closing line is spoken
// and the game reports success. In play from the moment it is created.
//
// Only the mode is saved (`step` is always 0): a view left mid-word comes back
// with the word from its first letter; a finished one keeps swinging with its
// button locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "game/core/config.h"
#include "game/microgame/mode_game.h"

namespace Engine {
class AudioClip;
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Game::MicroGame::Tuner {

enum class Mode : int32_t { Undefined = 0, Initialised = 1, Gameplay = 2, Finished = 3 };

using StateCustom = ModeStep<Mode>;

// The needle: its object turns about its own origin (put the pivot there).
class Hand : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Tuner.Hand";
    template <typename F>
    static void Fields(F&) {}
};

// One letter cell: its renderers (its own, then its children's, in scene
// order) are the letter first and the cell's state second.
class Indicator : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Tuner.Indicator";

    enum class State : int32_t { Disabled = 0, Active = 1, Finished = 2 };

    const Engine::Sprite* indicatorDisabled = nullptr;
    const Engine::Sprite* indicatorActive = nullptr;
    const Engine::Sprite* indicatorFinished = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("indicatorDisabled", &Indicator::indicatorDisabled);
        f("indicatorActive", &Indicator::indicatorActive);
        f("indicatorFinished", &Indicator::indicatorFinished);
    }

    std::vector<Engine::Ref<Engine::SpriteRenderer>> spriteRenderer;

    State CurrentState() const { return state_; }
    void InsertLetter(const Engine::Sprite* indicatorLetter);
    void UpdateState(State state);

  private:
    void Collect();
    State state_ = State::Disabled;
    bool reported_ = false;
};

class Button;

class Tuner : public ModeGame<Mode, StateCustom, Start::AtCreation> {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Tuner.Tuner";

    float angleMax = 43;
    float angleThreshold = 10;
    Interval spread{1, 1};       // seconds of one swing, drawn for each swing
    Interval pitch{0.5f, 1.5f};  // min at +angleMax, max at -angleMax
    std::vector<const Engine::Sprite*>
        indicatorLetter;                              // the word; its length is the letters to tune
    std::vector<const Engine::AudioClip*> soundTone;  // one looped tone per letter
    const Engine::AudioClip* voiceFinished = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("angleMax", &Tuner::angleMax);
        f("angleThreshold", &Tuner::angleThreshold);
        f("spread", &Tuner::spread);
        f("pitch", &Tuner::pitch);
        f("indicatorLetter", &Tuner::indicatorLetter);
        f("soundTone", &Tuner::soundTone);
        f("voiceFinished", &Tuner::voiceFinished);
    }

    // Run time.
    Engine::Ref<Hand> hand;
    Engine::Ref<Button> button;
    std::vector<Engine::Ref<Indicator>> indicator;
    int direction = -1;  // the end the needle travels to
    int step = 0;        // the letter being tuned
    float swing = 0;     // seconds of the swing under way

    void InitParts() override;
    void RefreshPartsVisibleAndInteractive() override;
    // The tuning button's press.
    void Action();
    void RestartTuner();
    void TunerFlip();

    int Letters() const { return static_cast<int>(indicatorLetter.size()); }
    // The needle's rotation in degrees, 0 to 360 (0 when there is no needle).
    float HandAngle() const;

  protected:
    void EnterMode(Mode mode) override;

  private:
    void UpdateIndicator(int i, Indicator::State state);
};

class Button : public ButtonBase {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Tuner.Button";
    template <typename F>
    static void Fields(F&) {}

    Engine::Ref<Tuner> tuner;

    void Awake() override;

  protected:
    void Pressed() override;
};

void Register();

}  // namespace Game::MicroGame::Tuner
