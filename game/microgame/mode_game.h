// The skeleton of a micro game that keeps a Mode and a StateCustom record:
// every game but Fifteen (whose saved form is its board). A game derives from
// ModeGame<Mode, StateCustom, start> and writes only its own rules; the
// skeleton does what they all share:
//
// - creation (Awake): a new record, InitParts(), ChangeMode(Initialised), and
//   for a game in play from its creation (Start::AtCreation) ChangeMode(Gameplay);
// - Play(): ChangeMode(Gameplay);
// - ChangeMode(mode): a mode other than the stored one is stored and entered
//   (EnterMode), the stored one repeated (RepeatMode); then, in every case,
//   RefreshPartsVisibleAndInteractive();
// - GetStateCustom(): unless Initialised, RecordParts() copies the live parts
//   into the record; then the record as JSON;
// - SetStateCustom(text): an empty text changes nothing. A text refused (not
//   the record, or a record RestoreProblem finds fault with) is reported once
//   (state_custom.h); a game in play from its creation then stays as it is,
//   any other starts afresh: ResetParts(), a new record, ChangeMode(Initialised),
//   and ChangeMode(Gameplay) when its target was started already, as nothing
//   would call Play again. An accepted record replaces the game's, ApplyState()
//   puts its fields onto the parts, ChangeMode(its mode) runs only RepeatMode
//   and the refresh (the mode is stored already: no entry action, no second
//   report), and Restored() follows.
//
// What a game must write: InitParts(), EnterMode() (the entry actions of its
// modes) and RefreshPartsVisibleAndInteractive() (its parts by the stored mode
// alone). The other hooks do nothing, and RestoreProblem refuses a mode
// outside Undefined to Finished (a game in play from its creation: any but
// Gameplay and Finished), until a game overrides them. A game that needs
// more at creation overrides Awake and calls ModeGame::Awake() from it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "game/microgame/micro_game.h"
#include "game/microgame/state_custom.h"

namespace Game::MicroGame {

// When a game enters Gameplay: on Play (the target's first step), or at once
// at its creation, so that it is playable as soon as its screen shows.
enum class Start { OnPlay, AtCreation };

// `Mode` has at least Undefined (0), Initialised, Gameplay and Finished (the
// last); `State` is the game's record, with its `mode` first.
template <typename Mode, typename State, Start start>
class ModeGame : public MicroGameBase {
  public:
    State stateCustom;

    void Awake() override {
        stateCustom = State{};
        InitParts();
        ChangeMode(Mode::Initialised);
        if constexpr (start == Start::AtCreation) ChangeMode(Mode::Gameplay);
    }

    // IMicroGame
    void Play() override { ChangeMode(Mode::Gameplay); }

    std::string GetStateCustom() override {
        if (stateCustom.mode != Mode::Initialised) RecordParts();
        return WriteState(stateCustom);
    }

    void SetStateCustom(const std::string& state) override {
        if (state.empty()) return;
        std::function<std::string(const State&)> check = [this](const State& r) {
            return RestoreProblem(r);
        };
        std::optional<State> record = ReadState<State>(state, TargetName(), check);
        if (!record) {
            if constexpr (start == Start::OnPlay) Afresh();
            return;
        }
        stateCustom = *record;
        ApplyState();
        ChangeMode(stateCustom.mode);
        Restored();
    }

    // Finds the game's parts among its children.
    virtual void InitParts() = 0;

    void ChangeMode(Mode mode) {
        if (mode != stateCustom.mode) {
            stateCustom.mode = mode;
            EnterMode(mode);
        } else {
            RepeatMode(mode);
        }
        RefreshPartsVisibleAndInteractive();
    }

    // Enables or disables the parts' colliders and renderers by the stored mode.
    virtual void RefreshPartsVisibleAndInteractive() = 0;

  protected:
    // The entry actions of `mode`, just stored.
    virtual void EnterMode(Mode mode) = 0;
    // What a change to the mode already stored does besides the refresh.
    virtual void RepeatMode(Mode) {}
    // Copies the live parts (positions, numbers) into the record.
    virtual void RecordParts() {}
    // What a parsed record holds that the game cannot use, or an empty text.
    virtual std::string RestoreProblem(const State& record) const {
        if constexpr (start == Start::AtCreation)
            return InPlayModeProblem(record.mode);  // never saved idle
        else
            return ModeProblem(record.mode, Mode::Undefined, Mode::Finished);
    }
    // Puts the parts back as created, before a refused record's fresh start.
    virtual void ResetParts() {}
    // Puts the fields of a record just restored onto the parts.
    virtual void ApplyState() {}
    // After a restored record's mode was applied.
    virtual void Restored() {}

  private:
    void Afresh() {
        ResetParts();
        stateCustom = State{};
        ChangeMode(Mode::Initialised);
        if (TargetStarted()) ChangeMode(Mode::Gameplay);
    }
};

}  // namespace Game::MicroGame
