#include "game/microgame/numericlock/numeric_lock.h"

#include "engine/base/log.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "game/services/speaker.h"

namespace Game::MicroGame::NumericLock {

namespace {

constexpr float kSolvedDelay = 1;  // seconds from the opening turn to the end

// With 10 digits, 0 to 9 pass and 10 or -1 fail; with no digits every number fails.
bool IsDigit(int32_t number, size_t count) {
    return number >= 0 && static_cast<size_t>(number) < count;
}

}  // namespace

std::string StateProblem(const StateCustom& state, const std::vector<size_t>& digitCounts) {
    // Undefined is never saved: a lock is Initialised from its creation on.
    std::string problem = ModeProblem(state.mode, Mode::Initialised, Mode::Finished);
    if (!problem.empty()) return problem;
    // This has to come before the loop, which indexes digitCounts by the saved numbers: three
    // numbers for two dials would read digitCounts[2], past the end.
    if (state.dialNumber.size() > digitCounts.size())
        return "'dialNumber' has " + std::to_string(state.dialNumber.size()) + " numbers for " +
               std::to_string(digitCounts.size()) + " dials";
    for (size_t i = 0; i < state.dialNumber.size(); ++i) {
        int32_t n = state.dialNumber[i];
        if (!IsDigit(n, digitCounts[i]))
            return "'dialNumber[" + std::to_string(i) + "]' is " + std::to_string(n) +
                   ", not one of its dial's " + std::to_string(digitCounts[i]) + " digits";
    }
    return {};
}

// ---- the dial

Engine::SpriteRenderer* Dial::Renderer() const { return GetComponent<Engine::SpriteRenderer>(); }
Engine::PolygonCollider2D* Dial::Collider() const {
    return GetComponent<Engine::PolygonCollider2D>();
}

void Dial::Awake() {
    if (!IsDigit(numberInit, digits.size())) {
        Engine::Log::Warning(
            "NumericLock dial '{0}' has no digit {1} among its {2}; it starts at 0", object().name,
            numberInit, digits.size());
        numberInit = 0;
    }
    if (!IsDigit(numberTarget, digits.size()))
        Engine::Log::Warning(
            "NumericLock dial '{0}' has no digit {1} among its {2}; the lock cannot open",
            object().name, numberTarget, digits.size());
    NumberCurrent = numberInit;
    ShowDigit();
    userInput = std::make_unique<UserInput>(world());
    numericLock = GetComponentInParent<NumericLock>();
    Enable(false);
}

void Dial::Update() {
    if (!userInput || !userInput->Press(object())) return;
    // The collider is off outside play; this also holds off a second dial
    // pressed in the frame the lock opened.
    NumericLock* lock = numericLock.Get();
    if (lock && lock->stateCustom.mode != Mode::Gameplay) return;
    // With 10 digits, 8 goes to 9, and 9 gives 10, which wraps to 0.
    int32_t next = NumberCurrent + 1;
    if (next >= static_cast<int32_t>(digits.size())) next = 0;
    // The number must be updated first, because DialChange reads this dial's NumberEquals along
    // with the others'.
    UpdateNumber(next);
    if (lock) lock->DialChange();
}

void Dial::UpdateNumber(int32_t num) {
    NumberCurrent = num;
    NumberEquals = num == numberTarget;
    ShowDigit();
}

void Dial::ResetNumber() {
    NumberCurrent = numberInit;
    NumberEquals = false;
    ShowDigit();
    Show(true);
    Enable(false);
}

void Dial::ShowDigit() {
    // A dial without digits still holds number 0, which is no valid index, so its picture is left
    // alone.
    if (!IsDigit(NumberCurrent, digits.size())) return;
    if (auto* r = Renderer()) r->sprite = digits[static_cast<size_t>(NumberCurrent)];
}

void Dial::Enable(bool state) {
    if (auto* c = Collider()) c->enabled = state;
}

void Dial::Show(bool state) {
    if (auto* r = Renderer()) r->enabled = state;
}

// ---- the lock

void NumericLock::InitParts() {
    dials.clear();
    for (Dial* d : object().GetComponentsInChildren<Dial>(true)) {
        d->numericLock = this;
        dials.emplace_back(d);
    }
    if (dials.empty())
        Engine::Log::Warning("NumericLock '{0}' has no Dial; it cannot be played", TargetName());
}

void NumericLock::DialChange() {
    // Starting from true for an empty list would open a lock that has no dials.
    bool open = !dials.empty();
    for (auto& d : dials)
        if (d && !d->NumberEquals) open = false;
    if (open) {
        ChangeMode(Mode::Solved);
        // The opening turn plays only the solved sound; the dial sound is for turns that leave the
        // lock closed.
        return;
    }
    if (Speaker* s = TheSpeaker()) s->PlayOneShot(Type::Mix::MicroGame, soundDial);
}

void NumericLock::EnterMode(Mode mode) {
    switch (mode) {
        case Mode::Solved:
            if (Speaker* s = TheSpeaker()) s->PlayOneShot(Type::Mix::MicroGame, soundSolved);
            ScheduleEnd();
            break;
        case Mode::Finished:
            Step(true);
            Back(Type::ButtonDashboard::Show, false);
            break;
        default:
            break;
    }
}

void NumericLock::LockSolvedDelay() { ChangeMode(Mode::Finished); }

void NumericLock::ScheduleEnd() {
    // The back button waits for the report; another way off the view may
    // still take the screen away within the second (see Restored).
    Back(Type::ButtonDashboard::Hide, false);
    CancelInvoke("LockSolvedDelay");
    Invoke("LockSolvedDelay", kSolvedDelay, [this] { LockSolvedDelay(); });
}

void NumericLock::RefreshPartsVisibleAndInteractive() {
    for (auto& d : dials) {
        if (!d) continue;
        switch (stateCustom.mode) {
            case Mode::Gameplay:
                d->Enable(true);
                break;
            case Mode::Solved:
                d->Enable(false);
                break;
            case Mode::Finished:
                // Only the picture changes here; a press would still be turned away by the mode
                // test in Dial::Update.
                d->Show(false);
                break;
            default:
                break;  // as created: shown, not tappable
        }
    }
}

void NumericLock::RecordParts() {
    stateCustom.dialNumber.clear();
    for (auto& d : dials)
        if (d) stateCustom.dialNumber.push_back(d->NumberCurrent);
}

std::string NumericLock::RestoreProblem(const StateCustom& record) const {
    std::vector<size_t> digitCounts;
    for (auto& d : dials) digitCounts.push_back(d ? d->digits.size() : 0);
    return StateProblem(record, digitCounts);
}

void NumericLock::ResetParts() {
    // A fresh lock: no end due, every dial on its first number.
    CancelInvoke("LockSolvedDelay");
    for (auto& d : dials)
        if (d) d->ResetNumber();
}

void NumericLock::ApplyState() {
    // One number per dial that has one; a dial without keeps its own (a lock
    // saved before its first play writes none).
    for (size_t i = 0; i < stateCustom.dialNumber.size() && i < dials.size(); ++i)
        if (dials[i]) dials[i]->UpdateNumber(stateCustom.dialNumber[i]);
}

void NumericLock::Restored() {
    // A lock saved Solved was left within the second after opening: its end
    // was never reported (the mode is Finished before the report goes), so
    // it is due again. Delayed, the report comes after the screen's load,
    // when commands are taken again.
    if (stateCustom.mode == Mode::Solved) ScheduleEnd();
}

void Register() {
    auto& r = Engine::Registry::Instance();
    r.Register<NumericLock>();
    r.Register<Dial>();
}

}  // namespace Game::MicroGame::NumericLock
