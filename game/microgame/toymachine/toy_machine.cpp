#include "game/microgame/toymachine/toy_machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/random.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/tween/tween.h"
#include "game/services/safe_frame.h"
#include "game/services/speaker.h"
#include "game/services/tracker.h"

namespace Game::MicroGame::ToyMachine {

using Engine::Ease;
using Engine::Tweens;

namespace {
// How far beyond its ranges a saved toy may lie (a toy carried by the arm is
// saved relative to the arm) before the record counts as broken.
constexpr float kSavedToyMargin = 1.0f;
// Delays the rise and the way home; their motor sound starts without it. The descent follows the
// press at once.
constexpr float kPauseBeforeMove = 0.1f;
}  // namespace

void ToyMachine::InitParts() {
    arm = GetComponentInChildren<Arm>(true);
    toy = GetComponentInChildren<Toy>(true);
    button = GetComponentInChildren<Button>(true);
}

void ToyMachine::EnterMode(Mode mode) {
    switch (mode) {
        case Mode::Initialised:
            EnterInitialised();
            break;
        case Mode::Gameplay:
            EnterGameplay();
            break;
        case Mode::Finished:
            EnterFinished();
            break;
        case Mode::Undefined:
            break;
    }
}

void ToyMachine::RefreshPartsVisibleAndInteractive() {
    // One press per attempt: Action switches it off again at once.
    if (Button* b = button.Get())
        b->UpdateCollider(stateCustom.mode == Mode::Gameplay && !pressed_);
    // A won toy is in the bag: the machine shows it no more, also when the
    // view comes back finished (only a success stays Finished).
    if (Toy* t = toy.Get())
        for (auto* r : t->object().GetComponentsInChildren<Engine::SpriteRenderer>(true))
            r->enabled = stateCustom.mode != Mode::Finished;
}

void ToyMachine::EnterInitialised() {
    if (Arm* a = arm.Get()) a->Position({armRange.right, armRange.top});
    if (Toy* t = toy.Get()) {
        t->Position({Engine::Random::Range(toyRange.left, toyRange.right), toyRange.top});
        stateCustom.positionToy = t->Position();
    }
}

void ToyMachine::EnterGameplay() {
    pressed_ = false;
    Back(Type::ButtonDashboard::Hide, false);
    if (Arm* a = arm.Get()) {
        Engine::Object& o = a->object();
        Tweens::Kill(o);
        float start = o.WorldPosition().x;
        Tweens::Sequence(o)
            .Append(Tweens::MoveX(o, ApplyScaleRatio(armRange.left), armDurationHorizontal)
                        .SetEase(Ease::Linear))
            .Append(Tweens::MoveX(o, start, armDurationHorizontal).SetEase(Ease::Linear))
            .OnComplete([this] { ArmHorizontalFinished(); });
    }
    PlayEngine(soundEngineHorizontal, enginePitchInitial);
}

void ToyMachine::EnterFinished() {
    Tracker::ToyMachine(done);
    Back(Type::ButtonDashboard::Show, false);
    // Idle again before the report, so that what its commands record (or a
    // command that starts the machine again) finds a game ready to play.
    if (!done) stateCustom.mode = Mode::Undefined;
    Step(done);
    if (done)
        if (Speaker* speaker = TheSpeaker())
            speaker->PlayOneShot(Type::Mix::MicroGame, soundSolved);
}

void ToyMachine::Action() {
    // The mode stays Gameplay during the descent and the way home, so it takes pressed_ to turn
    // away a second press.
    if (stateCustom.mode != Mode::Gameplay || pressed_) return;
    pressed_ = true;
    if (Button* b = button.Get()) b->UpdateCollider(false);
    if (Arm* a = arm.Get()) {
        Engine::Object& o = a->object();
        Tweens::Kill(o);  // the sweep ends where it is, without calling back
        Tweens::MoveY(o, ApplyScaleRatio(armRange.bottom), armDurationVertical)
            .SetEase(Ease::Linear)
            .OnComplete([this] { ArmDownFinished(); });
    }
    if (Speaker* speaker = TheSpeaker()) speaker->PlayOneShot(Type::Mix::MicroGame, soundButton);
    PlayEngine(soundEngineVertical, 0.5f);
}

void ToyMachine::ArmDownFinished() {
    Arm* a = arm.Get();
    Toy* t = toy.Get();
    if (!a) return;
    done = false;
    if (t) {
        float armX = a->Position().x, toyX = t->Position().x;
        // The edges count as hits: with armAccuracy 0.5 and the arm at 1.0, a toy from 0.75 to
        // 1.25 is caught.
        done = toyX >= armX - armAccuracy / 2 && toyX <= armX + armAccuracy / 2;
    }
    if (done) {
        // Parented before it is placed, as Position is local: x 0 then means the arm's own x, and
        // the arm's moves carry the toy along.
        t->object().SetParent(&a->object(), true);
        t->Position({0, t->Position().y});  // centred under the claw
    }
    Tweens::MoveY(a->object(), ApplyScaleRatio(armRange.top), armDurationVertical)
        .SetEase(Ease::Linear)
        .SetDelay(kPauseBeforeMove)
        .OnComplete([this] { ArmUpFinished(); });
    PlayEngine(soundEngineVertical, 0.5f);
}

void ToyMachine::ArmUpFinished() {
    Arm* a = arm.Get();
    if (!a) return;
    float travel = armRange.right - armRange.left;
    float t =
        travel != 0 ? std::clamp((a->Position().x - armRange.left) / travel, 0.0f, 1.0f) : 1.0f;
    Tweens::MoveX(a->object(), ApplyScaleRatio(armRange.right), (1 - t) * armDurationHorizontal)
        .SetEase(Ease::Linear)
        .SetDelay(kPauseBeforeMove)
        .OnComplete([this] { ArmHorizontalFinished(); });
    PlayEngine(soundEngineHorizontal, 0.5f);
}

void ToyMachine::ArmHorizontalFinished() {
    // The motor first: what the end of the attempt sets off may start it again.
    if (Speaker* speaker = TheSpeaker()) speaker->Stop(Type::Mix::MicroGame);
    Toy* t = toy.Get();
    // Reached from a sweep without a press and from the way home. A toy that falls goes back under
    // the machine first, so that it no longer hangs from the arm, and Finished waits for ToyDown.
    if (done && t) {
        t->object().SetParent(&object(), true);
        Tweens::MoveY(t->object(), ApplyScaleRatio(toyRange.bottom), toyFallDuration)
            .SetEase(Ease::InSine)
            .OnComplete([this] { ToyDown(); });
    } else {
        ChangeMode(Mode::Finished);
    }
}

void ToyMachine::ToyDown() { ChangeMode(Mode::Finished); }

void ToyMachine::SoundStartVolumeAndPitch() {
    Speaker* speaker = TheSpeaker();
    if (!speaker) return;
    speaker->Volume(Type::Mix::MicroGame, 1, engineFadeDuration);
    speaker->Pitch(Type::Mix::MicroGame, 1, enginePitchDuration);
}

// The clip starts at volume 0, so the ramps up to 1 have to follow Play; without them the motor
// would stay silent.
void ToyMachine::PlayEngine(const Engine::AudioClip* clip, float pitch) {
    if (Speaker* speaker = TheSpeaker()) speaker->Play(Type::Mix::MicroGame, clip, true, 0, pitch);
    SoundStartVolumeAndPitch();
}

float ToyMachine::ApplyScaleRatio(float input) {
    return SafeFrame::SI ? input * SafeFrame::SI->ScaleRatio : input;
}

void ToyMachine::RecordParts() {
    if (Toy* t = toy.Get()) stateCustom.positionToy = t->Position();
}

std::string ToyMachine::RestoreProblem(const StateCustom& record) const {
    std::string mode = ModeGame::RestoreProblem(record);
    if (!mode.empty()) return mode;
    float left = std::min({toyRange.left, toyRange.right, armRange.left, armRange.right});
    float right = std::max({toyRange.left, toyRange.right, armRange.left, armRange.right});
    float bottom = std::min({toyRange.top, toyRange.bottom, armRange.top, armRange.bottom});
    float top = std::max({toyRange.top, toyRange.bottom, armRange.top, armRange.bottom});
    Engine::Vector2 p = record.positionToy;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "'positionToy' is not a finite position";
    if (p.x >= left - kSavedToyMargin && p.x <= right + kSavedToyMargin &&
        p.y >= bottom - kSavedToyMargin && p.y <= top + kSavedToyMargin)
        return {};
    char text[96];
    std::snprintf(text, sizeof text, "'positionToy' is (%g, %g), outside the machine", p.x, p.y);
    return text;
}

void ToyMachine::ApplyState() {
    if (Toy* t = toy.Get()) t->Position(stateCustom.positionToy);
}

void Button::Awake() {
    ButtonBase::Awake();
    toyMachine = GetComponentInParent<ToyMachine>();
}

void Button::Pressed() {
    if (ToyMachine* machine = toyMachine.Get()) machine->Action();
}

void Register() {
    auto& r = Engine::Registry::Instance();
    r.Register<ToyMachine>();
    r.Register<Arm>();
    r.Register<Toy>();
    r.Register<Button>();
}

}  // namespace Game::MicroGame::ToyMachine
