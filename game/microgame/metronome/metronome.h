// The metronome: a drum loop plays at a fixed beat while a pendulum swings and
// clicks at the player's tempo. Dragging the slider and letting it go sets the
// tempo (and slides the weight on the rod); a swing that lasts exactly one beat
// of the loop counts the loop's main beats, and after enough of them the slider
// locks, the loop stops, the pendulum stands upright, a closing line is spoken
// and the game reports success. Playable from the moment it is created.
//
// The beat: with a `drumLoop` clip (the whole bar as one clip, 4 beats long),
// the loop plays on the MicroGame channel and the bar's marks are read from
// where the player hears it (the channel's play position), so that a long frame
// cannot put the count out of step with the music; the drums are in the clip.
// Without it, a timeline on game time marks the bar and one-shots the drums.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/tween/tween.h"
#include "game/core/config.h"
#include "game/microgame/mode_game.h"
#include "game/services/user_input.h"

namespace Engine {
class AudioClip;
class PolygonCollider2D;
}  // namespace Engine

namespace Game::MicroGame::Metronome {

enum class Mode : int32_t { Undefined = 0, Initialised = 1, Gameplay = 2, Finished = 3 };

using StateCustom = ModeStep<Mode>;

class Pendulum;
class Button;

class Metronome : public ModeGame<Mode, StateCustom, Start::AtCreation> {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Metronome.Metronome";

    float angleMax = 45;
    Interval rangeButton;    // the slider's travel, symmetric about 0
    Interval rangeWeight;    // the weight's local heights on the rod
    Interval rangeDuration;  // seconds of one swing
    const Engine::AudioClip* click = nullptr;
    const Engine::AudioClip* kick = nullptr;
    const Engine::AudioClip* snare = nullptr;
    const Engine::AudioClip* tom = nullptr;
    const Engine::AudioClip* voiceFinish = nullptr;
    const Engine::AudioClip* drumLoop = nullptr;  // optional: the bar as one clip

    template <typename F>
    static void Fields(F& f) {
        f("angleMax", &Metronome::angleMax);
        f("rangeButton", &Metronome::rangeButton);
        f("rangeWeight", &Metronome::rangeWeight);
        f("rangeDuration", &Metronome::rangeDuration);
        f("click", &Metronome::click);
        f("kick", &Metronome::kick);
        f("snare", &Metronome::snare);
        f("tom", &Metronome::tom);
        f("voiceFinish", &Metronome::voiceFinish);
        f("drumLoop", &Metronome::drumLoop);
    }

    // Run time.
    Engine::Timeline loop;  // the bar on game time, when there is no drum loop clip
    Engine::Ref<Pendulum> pendulum;
    Engine::Ref<Button> button;
    float duration = 0;
    bool retrig = true;
    bool finish = false;
    float crotchet = 0.5f;
    int steps = 2;
    int step = 0;

    void Update() override;
    void OnDestroy() override;

    void InitParts() override;
    void RefreshPartsVisibleAndInteractive() override;
    void ChangeTempo(float value);
    void InitDrumLoop();
    void PlayDrum(const Engine::AudioClip* clip, bool first);
    void CheckFinish();
    void ResetPendulum();
    void PlayClick();

    // The drum loop clip plays and its marks are read from it.
    bool FollowsDrumLoop() const { return following_; }

  protected:
    void EnterMode(Mode mode) override;

  private:
    // The bar's marks in order: 0 kick, 1 snare, 2 kick, 3 tom, 4 snare, 5 end.
    static constexpr int kMarks = 6;
    float MarkTime(int mark) const;
    void Mark(int mark);
    void StopDrumLoop();

    bool following_ = false;
    bool stopped_ = false;  // the bar ended for good
    double heard_ = -1;     // the loop's play position at the last frame; -1: before its start
};

class Pendulum : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Metronome.Pendulum";

    Engine::Ref<Engine::Object> weight;  // the first child
    Engine::Ref<Metronome> metronome;

    template <typename F>
    static void Fields(F&) {}  // nothing authored: Init finds its parts

    void Init();
    void MoveWeight(float value);
};

// The slider: dragged sideways, snapped to `stepX`, it sets the tempo when let go.
class Button : public ColliderPart {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Metronome.Button";

    std::unique_ptr<UserInput> userInput;
    Engine::Ref<Metronome> metronome;
    Engine::Vector2 coordinates;
    bool dragNow = false;
    float positionX = 0, positionY = 0;
    float stepX = 0.5f;
    float positionNow = 0, positionLast = 0;

    template <typename F>
    static void Fields(F&) {}  // nothing authored: the game sets it up

    void Update() override;

    void Init(float value);
    void UserInputDetection();
    // x clamped to the travel and snapped to a multiple of stepX (halves to even).
    float Snap(float x) const;
};

void Register();

}  // namespace Game::MicroGame::Metronome
