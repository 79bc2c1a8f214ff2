// The waiter: a choice game. A tray holds one place (a Button) per good; the
// goods are shuffled onto the places at creation and pop up when the game is
// played. Picking one speaks that good's line, the offer shrinks away, and the
// game reports success when the pick was good 0, the ordered one. A customer,
// when given, shows the pick in her face: the ordered good flies to her and she
// smiles; a wrong one shakes on the tray and she looks sad. A failed
// game goes back to idle, so that a later Play pops the same arrangement up
// again; the arrangement is not saved, a new screen draws a new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "game/microgame/mode_game.h"

namespace Engine {
class Sprite;
}

namespace Game::MicroGame::Waiter {

enum class Mode : int32_t { Undefined = 0, Initialised = 1, Gameplay = 2, Finished = 3 };

using StateCustom = ModeStep<Mode>;

class Button;

class Waiter : public ModeGame<Mode, StateCustom, Start::OnPlay> {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Waiter.Waiter";

    std::vector<const Engine::Sprite*> goods;      // index 0 is the ordered one
    std::vector<const Engine::AudioClip*> voice;   // the line for picking each good
    float duration = 0.5f;                         // seconds of each pop-up and disappearance
    Engine::Ref<Engine::SpriteRenderer> customer;  // her face; none: the goods alone tell
    const Engine::Sprite* faceHappy = nullptr;     // once the ordered good reached her
    const Engine::Sprite* faceSad = nullptr;       // at a wrong pick, until the next offer
    Engine::Vector2 serve;  // where the ordered good lands, from her picture's centre
    float hold = 0;         // seconds she shows her joy before the success is reported

    template <typename F>
    static void Fields(F& f) {
        f("goods", &Waiter::goods);
        f("voice", &Waiter::voice);
        f("duration", &Waiter::duration);
        f("customer", &Waiter::customer);
        f("faceHappy", &Waiter::faceHappy);
        f("faceSad", &Waiter::faceSad);
        f("serve", &Waiter::serve);
        f("hold", &Waiter::hold);
    }

    std::vector<Engine::Ref<Button>> button;  // the tray's places, in scene order
    bool success = false;                     // the last pick was good 0

    // The longest delay before a good pops up: they come slightly out of step.
    static constexpr float kOfferDelayMax = 0.2f;

    void Awake() override;

    void InitParts() override;
    void RefreshPartsVisibleAndInteractive() override;
    // A pick of the good `id`.
    void Action(int id);
    void MakeOffer();
    void UpdateButtons(bool state);

  protected:
    void EnterMode(Mode mode) override;
    void ResetParts() override;
    void ApplyState() override;

  private:
    void EnterFinished();
    void Face(const Engine::Sprite* face);
    // The picked place's own answer beside the shrink: the ordered good flies
    // to the customer, a wrong one shakes where it stands.
    void Answer(Button& picked, bool ordered);
    // The goods are out and not yet picked from: only then can a place be hit
    // (a place at scale 0 still holds its collider's centre).
    bool offered_ = false;
    const Engine::Sprite* faceWaiting_ = nullptr;  // the customer's authored face
    std::vector<Engine::Vector3> rest_;            // each place's authored position
};

// One place on the tray: its first child shows the good `Id`.
class Button : public ButtonBase {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Waiter.Button";
    template <typename F>
    static void Fields(F&) {}

    Engine::Ref<Waiter> bar;

    int Id() const { return id_; }
    void Id(int id) { id_ = id; }

    void Awake() override;

  protected:
    void Pressed() override;

  private:
    int id_ = -1;  // no good until the game sets one
};

void Register();

}  // namespace Game::MicroGame::Waiter
