// The claw crane. A toy lies at a random spot on the machine's floor; started,
// the arm sweeps once to the far side and back. One press of the button stops
// it, lowers it, raises it and brings it home: when the claw came down close
// enough above the toy, the toy rides along and drops into the chute (a
// success); otherwise, or without a press, the attempt fails and the game
// goes back to idle, ready to be started again.
//
// The arm and the toy are direct children of the machine's object, so their
// local x values compare directly. The ranges are in the screen's design
// units; the moves go to world positions scaled by the safe frame's ratio,
// which is right when the machine sits at its screen's origin, unscaled.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "game/microgame/mode_game.h"
#include "game/module/corridor.h"

namespace Game::MicroGame::ToyMachine {

enum class Mode : int32_t { Undefined = 0, Initialised = 1, Gameplay = 2, Finished = 3 };

struct StateCustom {
    Mode mode = Mode::Undefined;
    Vector2Record positionToy;  // the toy's local position

    template <typename F>
    static void Fields(F& f) {
        f("mode", &StateCustom::mode);
        f("positionToy", &StateCustom::positionToy);
    }
};

// A part that is placed by its local position (z 0).
class Part : public Engine::Component {
  public:
    Engine::Vector2 Position() const { return object().transform.localPosition.xy(); }
    void Position(Engine::Vector2 p) { SetPosition(p); }
    void SetPosition(Engine::Vector2 p) { object().transform.localPosition = {p.x, p.y, 0}; }
};

class Arm : public Part {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.ToyMachine.Arm";
    template <typename F>
    static void Fields(F&) {}
};

class Toy : public Part {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.ToyMachine.Toy";
    template <typename F>
    static void Fields(F&) {}

  private:
    [[maybe_unused]] float radius = 0.2f;  // for drawing it in an editor only
};

class Button;

class ToyMachine : public ModeGame<Mode, StateCustom, Start::OnPlay> {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.ToyMachine.ToyMachine";

    float toyFallDuration = 0.5f;
    float armAccuracy = 0.5f;  // width of the catch window around the arm's x
    float armDurationHorizontal = 3;
    float armDurationVertical = 1;
    Boundary
        toyRange;  // left..right: where the toy may lie; top: its height; bottom: the chute floor
    Boundary armRange;  // left..right: the arm's travel; top: raised; bottom: lowered
    const Engine::AudioClip* soundButton = nullptr;
    const Engine::AudioClip* soundEngineHorizontal = nullptr;
    const Engine::AudioClip* soundEngineVertical = nullptr;
    const Engine::AudioClip* soundSolved = nullptr;
    float engineFadeDuration = 0.2f;
    float enginePitchDuration = 0.25f;
    float enginePitchInitial = 0.5f;

    template <typename F>
    static void Fields(F& f) {
        f("toyFallDuration", &ToyMachine::toyFallDuration);
        f("armAccuracy", &ToyMachine::armAccuracy);
        f("armDurationHorizontal", &ToyMachine::armDurationHorizontal);
        f("armDurationVertical", &ToyMachine::armDurationVertical);
        f("toyRange", &ToyMachine::toyRange);
        f("armRange", &ToyMachine::armRange);
        f("soundButton", &ToyMachine::soundButton);
        f("soundEngineHorizontal", &ToyMachine::soundEngineHorizontal);
        f("soundEngineVertical", &ToyMachine::soundEngineVertical);
        f("soundSolved", &ToyMachine::soundSolved);
        f("engineFadeDuration", &ToyMachine::engineFadeDuration);
        f("enginePitchDuration", &ToyMachine::enginePitchDuration);
        f("enginePitchInitial", &ToyMachine::enginePitchInitial);
    }

    Engine::Ref<Arm> arm;
    Engine::Ref<Toy> toy;
    Engine::Ref<Button> button;
    bool done = false;  // the last descent caught the toy

    void InitParts() override;
    void RefreshPartsVisibleAndInteractive() override;
    // The button press: stops the sweep and lowers the arm.
    void Action();
    void ArmDownFinished();
    void ArmUpFinished();
    void ArmHorizontalFinished();
    void ToyDown();
    void SoundStartVolumeAndPitch();
    // A design value in world units: times the safe frame's ratio, when there is one.
    static float ApplyScaleRatio(float input);

  protected:
    void EnterMode(Mode mode) override;
    void RecordParts() override;
    // Besides a mode out of range, a toy not finite or far outside the machine.
    std::string RestoreProblem(const StateCustom& record) const override;
    void ApplyState() override;

  private:
    void EnterInitialised();
    void EnterGameplay();
    void EnterFinished();
    void PlayEngine(const Engine::AudioClip* clip, float pitch);
    bool pressed_ = false;  // the button was pressed during this attempt
};

class Button : public ButtonBase {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.ToyMachine.Button";
    template <typename F>
    static void Fields(F&) {}

    Engine::Ref<ToyMachine> toyMachine;

    void Awake() override;

  protected:
    void Pressed() override;
};

void Register();

}  // namespace Game::MicroGame::ToyMachine
