// NumericLock: a combination lock. A row of dials each shows one digit; a tap
// turns a dial to its next digit, round to the first after the last. When
// every dial shows its target at once the lock clicks open, the dials lock,
// and a second later the digits go and the game reports success. A lock saved
// within that second has its end still due: restored, it ends a second later.
//
// A dial counts only once its number was set by a turn or a restore: one that
// is created showing its target does not open the lock until it has gone
// round (or came back from a saved state on it).
//
// The dials are found among the lock's children, in scene order; each has its
// own sprite renderer (the digit shown) and polygon collider (the tap).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "game/microgame/mode_game.h"
#include "game/services/user_input.h"

namespace Engine {
class AudioClip;
class PolygonCollider2D;
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Game::MicroGame::NumericLock {

enum class Mode : int32_t {
    Undefined = 0,
    Initialised = 1,
    Gameplay = 2,
    Solved = 3,
    Finished = 4
};

struct StateCustom {
    Mode mode = Mode::Undefined;
    std::vector<int32_t> dialNumber;  // each dial's number, in dial order; empty while Initialised

    template <typename F>
    static void Fields(F& f) {
        f("mode", &StateCustom::mode);
        f("dialNumber", &StateCustom::dialNumber);
    }
};

// What a stored record holds that a lock with dials of `digitCounts` digits
// cannot use, or an empty text. Fewer numbers than dials are fine (the dials
// without one keep theirs); more are not, nor a number that is not one of its
// dial's digits.
std::string StateProblem(const StateCustom& state, const std::vector<size_t>& digitCounts);

class NumericLock;

class Dial : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.NumericLock.Dial";

    int32_t numberInit = 0;                     // shown at creation
    int32_t numberTarget = 0;                   // opens the lock
    std::vector<const Engine::Sprite*> digits;  // one picture per number

    template <typename F>
    static void Fields(F& f) {
        f("numberInit", &Dial::numberInit);
        f("numberTarget", &Dial::numberTarget);
        f("digits", &Dial::digits);
    }

    int32_t NumberCurrent = 0;  // the number shown, an index into digits
    bool NumberEquals = false;  // set only by UpdateNumber: false at creation
    std::unique_ptr<UserInput> userInput;
    Engine::Ref<NumericLock> numericLock;

    void Awake() override;
    void Update() override;

    void UpdateNumber(int32_t num);
    void Enable(bool state);
    void Show(bool state);
    // As created: its first number, not counting yet, shown, not tappable.
    void ResetNumber();

    Engine::SpriteRenderer* Renderer() const;
    Engine::PolygonCollider2D* Collider() const;

  private:
    void ShowDigit();
};

class NumericLock : public ModeGame<Mode, StateCustom, Start::OnPlay> {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.NumericLock.NumericLock";

    const Engine::AudioClip* soundDial = nullptr;    // a turn
    const Engine::AudioClip* soundSolved = nullptr;  // the lock opens

    template <typename F>
    static void Fields(F& f) {
        f("soundDial", &NumericLock::soundDial);
        f("soundSolved", &NumericLock::soundSolved);
    }

    std::vector<Engine::Ref<Dial>> dials;  // the dials among the children, in scene order

    void DialChange();
    void LockSolvedDelay();
    void InitParts() override;
    void RefreshPartsVisibleAndInteractive() override;

  protected:
    void EnterMode(Mode mode) override;
    void RecordParts() override;
    std::string RestoreProblem(const StateCustom& record) const override;
    void ResetParts() override;
    void ApplyState() override;
    void Restored() override;

  private:
    // Hides the back button and calls LockSolvedDelay a second from now.
    void ScheduleEnd();
};

void Register();

}  // namespace Game::MicroGame::NumericLock
