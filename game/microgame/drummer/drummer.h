// The drummer: a sleepy drummer wakes to a steady beat. The player taps the
// drum; at the end of every time window the taps of that window are counted.
// Two to five taps open the eyes a step more, any other count closes them a
// step (never past closed). When the count of good windows reaches `strokes`
// the drummer smiles, speaks a closing line and the game reports success.
// Playable from the moment it is created: the first window starts then.
//
// A window lasts 60 div `bpm` whole seconds (the integer quotient): above 60
// bpm every window is a single frame, which holds at most one press, so such
// a drummer can never be woken.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "game/microgame/mode_game.h"

namespace Engine {
class AudioClip;
class Sprite;
}  // namespace Engine

namespace Game::MicroGame::Drummer {

enum class Mode : int32_t { Undefined = 0, Initialised = 1, Gameplay = 2, Finished = 3 };

using StateCustom = ModeStep<Mode>;

class Button;
class Mouth;

class Drummer : public ModeGame<Mode, StateCustom, Start::AtCreation> {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Drummer.Drummer";

    int bpm = 120;                 // a window lasts 60 div bpm seconds
    int strokes = 10;              // good windows (net) that open the eyes fully
    float openingDuration = 0.3f;  // seconds of each eyelid move
    float eyelidTopMax = 0;        // local y of the upper eyelid, fully open
    float eyelidBottomMax = 0;     // local y of the lower eyelid, fully open
    const Engine::Sprite* mouthSmile = nullptr;
    const Engine::AudioClip* drum = nullptr;
    const Engine::AudioClip* voiceFinished = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("bpm", &Drummer::bpm);
        f("strokes", &Drummer::strokes);
        f("openingDuration", &Drummer::openingDuration);
        f("eyelidTopMax", &Drummer::eyelidTopMax);
        f("eyelidBottomMax", &Drummer::eyelidBottomMax);
        f("mouthSmile", &Drummer::mouthSmile);
        f("drum", &Drummer::drum);
        f("voiceFinished", &Drummer::voiceFinished);
    }

    // Run time.
    Engine::Ref<Button> button;
    Engine::Ref<Mouth> mouth;
    Engine::Ref<Engine::Object> eyelidTop;
    Engine::Ref<Engine::Object> eyelidBottom;
    float progress = 0;  // good windows minus bad ones, never below 0 between windows
    int counter = 0;     // taps in the current window

    void Awake() override;

    void InitParts() override;
    void RefreshPartsVisibleAndInteractive() override;
    // A tap on the drum.
    void Action();
    // The end of a window: counts it and starts the next one.
    void Timer();
    void UpdateEyelids();

    // Seconds of one window: 60 div bpm; 0 is the next frame.
    int WindowSeconds() const;

  protected:
    void EnterMode(Mode mode) override;

  private:
    void MoveEyelid(Engine::Object* eyelid, float y);
};

class Eyelid : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Drummer.Eyelid";
    enum class Location : int32_t { Top = 0, Bottom = 1 };

    Location location = Location::Top;

    template <typename F>
    static void Fields(F& f) {
        f("location", &Eyelid::location);
    }
};

class Mouth : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Drummer.Mouth";
    template <typename F>
    static void Fields(F&) {}

    // Shows `sprite` on the mouth's own sprite renderer.
    void ChangeImage(const Engine::Sprite* sprite);
};

// The drum: each press is a tap.
class Button : public ButtonBase {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Drummer.Button";
    template <typename F>
    static void Fields(F&) {}

    Engine::Ref<Drummer> drummer;

    void Awake() override;

  protected:
    void Pressed() override;
};

void Register();

}  // namespace Game::MicroGame::Drummer

ENGINE_ENUM(Game::MicroGame::Drummer::Eyelid::Location, "Game.MicroGame.Drummer.Eyelid.Location",
            "Top", "Bottom");
