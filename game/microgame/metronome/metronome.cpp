#include "game/microgame/metronome/metronome.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/asset.h"
#include "engine/core/registry.h"
#include "engine/physics2d/physics2d.h"
#include "game/services/safe_frame.h"
#include "game/services/speaker.h"

namespace Game::MicroGame::Metronome {

using Engine::Log;

// ---- Metronome

void Metronome::InitParts() {
    pendulum = GetComponentInChildren<Pendulum>();
    button = GetComponentInChildren<Button>();
    if (!pendulum)
        Log::Warning("Metronome '{0}' has no Pendulum among its children", object().Path());
    if (!button) Log::Warning("Metronome '{0}' has no Button among its children", object().Path());
}

void Metronome::EnterMode(Mode mode) {
    switch (mode) {
        case Mode::Initialised:
            stateCustom.step = 0;
            break;
        case Mode::Gameplay:
            Back(Type::ButtonDashboard::Hide, false);
            InitDrumLoop();
            if (pendulum) pendulum->Init();
            if (button) button->Init(0.2f);
            ChangeTempo(0.5f);
            break;
        case Mode::Finished:
            Speak(voiceFinish);
            Step(true);
            break;
        case Mode::Undefined:
            break;
    }
}

void Metronome::RefreshPartsVisibleAndInteractive() {
    if (button) button->UpdateCollider(stateCustom.mode == Mode::Gameplay);
}

void Metronome::ChangeTempo(float value) {
    if (pendulum) pendulum->MoveWeight(1 - value);
    duration = rangeDuration.min + (rangeDuration.max - rangeDuration.min) * (1 - value);
    retrig = true;
    step = 0;
}

// Mark 3 falls on a half beat and mark 5 on the end of the bar. With a crotchet of 0.5 s they come
// at 1.25 s and 2 s. The index is not checked, so it must be below kMarks.
float Metronome::MarkTime(int mark) const {
    static constexpr float beats[kMarks] = {0, 1, 2, 2.5f, 3, 4};
    return beats[mark] * crotchet;
}

void Metronome::Mark(int mark) {
    switch (mark) {
        case 0:
            PlayDrum(kick, true);
            break;
        case 1:
            PlayDrum(snare, false);
            break;
        case 2:
            PlayDrum(kick, true);
            break;
        case 3:
            PlayDrum(tom, false);
            break;
        case 4:
            PlayDrum(snare, false);
            break;
        default:
            PlayDrum(nullptr, false);  // the end of the bar
            CheckFinish();
            break;
    }
}

void Metronome::InitDrumLoop() {
    // Ends whichever driver is running, so that a second call cannot leave two of them marking the
    // same bar.
    StopDrumLoop();
    stopped_ = false;
    Speaker* speaker = TheSpeaker();
    Track* track = speaker && drumLoop ? speaker->track(Type::Mix::MicroGame) : nullptr;
    if (track) {
        float bar = 4 * crotchet;
        // Marks are placed by crotchet but read against the clip's position, so a clip of another
        // length would drift from them. A difference of up to 0.01 s is accepted.
        if (std::abs(drumLoop->length() - bar) > 0.01f)
            Log::Warning("Metronome '{0}': the drum loop '{1}' lasts {2} s, not a bar of {3} s",
                         object().Path(), drumLoop->assetName, drumLoop->length(), bar);
        speaker->Play(Type::Mix::MicroGame, drumLoop, true, 1, 1);
        following_ = track->Clip == drumLoop;
        // Below zero, because a mark counts only when it lies after the last heard position;
        // starting from 0 would skip the kick at time 0.
        heard_ = -1;
        if (following_) return;
    }
    // Reached when there is no speaker, track or drum loop, or when the track did not take the
    // clip. The sequence then times the marks and PlayDrum sounds each drum itself.
    loop = Engine::Tweens::Sequence(*this);
    for (int mark = 0; mark < kMarks; ++mark)
        loop.InsertCallback(MarkTime(mark), [this, mark] { Mark(mark); });
    loop.SetLoops(-1, Engine::LoopType::Restart);
}

// Every mark that the loop's play position passed since the last frame, in
// order, across the end of the clip as often as it came round (once at most
// between two frames: the clip is a whole bar).
void Metronome::Update() {
    if (!following_ || stopped_) return;
    Speaker* speaker = TheSpeaker();
    Track* track = speaker ? speaker->track(Type::Mix::MicroGame) : nullptr;
    if (!track || track->Clip != drumLoop || !track->IsPlaying()) {
        following_ = false;  // the channel was stopped or taken: the bar is over
        return;
    }
    double now = track->Time();
    auto passed = [this](double from, double to) {
        // Tests the flags before each mark, since a mark can finish the game and stop the loop
        // partway through this walk. The interval excludes its start and includes its end, so a
        // mark exactly on a frame's position is played once.
        for (int mark = 0; mark < kMarks && following_ && !stopped_; ++mark) {
            double at = MarkTime(mark);
            if (from < at && at <= to) Mark(mark);
        }
    };
    // A position that went backwards means the clip came round. With a crotchet of 0.5 s, going
    // from 1.9 to 0.1 plays the end mark at 2.0 and then, from -1, the kick at 0.
    if (now < heard_) {
        passed(heard_, 4.0 * crotchet);  // the rest of the bar, its end included
        heard_ = -1;
    }
    passed(heard_, now);
    heard_ = now;
}

void Metronome::StopDrumLoop() {
    loop.Kill();
    if (following_) {
        following_ = false;
        if (Speaker* speaker = TheSpeaker()) {
            Track* track = speaker->track(Type::Mix::MicroGame);
            // The track may hold another clip by now, and that one must not be cut off.
            if (track && track->Clip == drumLoop) speaker->Stop(Type::Mix::MicroGame);
        }
    }
}

// The loop plays on the speaker's track, not on this object, so it has to be stopped here.
void Metronome::OnDestroy() { StopDrumLoop(); }

void Metronome::PlayDrum(const Engine::AudioClip* clip, bool first) {
    if (clip && !following_)  // a drum loop carries its drums
        if (Speaker* speaker = TheSpeaker()) speaker->PlayOneShot(Type::Mix::MicroGame, clip);
    if (first) {
        // The comparison is exact, with no tolerance. Only kicks count, which makes two steps in a
        // bar.
        if (crotchet == duration) step += 1;
        // At the right tempo every kick restarts the swing, which keeps it on the beat: two swings
        // of one crotchet bring it back to angleMax just as the next kick falls. At another tempo
        // it restarts once and then runs freely.
        if (retrig || crotchet == duration) {
            retrig = false;
            ResetPendulum();
        }
    }
    // With steps = 4, the fourth matching kick locks the button and the eighth sets finish, so the
    // player hears the right tempo for a while before the game ends.
    if (step == steps && button) button->UpdateCollider(false);
    if (step == 2 * steps) finish = true;
}

void Metronome::ResetPendulum() {
    if (!pendulum) return;
    Engine::Object& o = pendulum->object();
    // The old swing repeats without end, so it must go before a new one turns the same object.
    Engine::Tweens::Kill(o);
    o.transform.localRotation = angleMax;
    Engine::Tweens::Rotate(o, -angleMax, duration)
        .SetEase(Engine::Ease::Linear)
        .SetLoops(-1, Engine::LoopType::Yoyo)
        .OnStepComplete([this] { PlayClick(); });
    PlayClick();
}

void Metronome::PlayClick() {
    if (Speaker* speaker = TheSpeaker()) speaker->PlayOneShot(Type::Mix::MicroGame, click);
}

void Metronome::CheckFinish() {
    if (!finish) return;
    // Update's walk over the marks tests this flag, so no further mark of the bar is played.
    stopped_ = true;
    StopDrumLoop();
    if (pendulum) {
        Engine::Object& o = pendulum->object();
        Engine::Tweens::Kill(o);
        // From the end of a swing to the middle is half the arc, so half the duration keeps the
        // same speed.
        Engine::Tweens::Rotate(o, 0, duration * 0.5f).SetEase(Engine::Ease::Linear);
    }
    ChangeMode(Mode::Finished);
}

// ---- Pendulum

void Pendulum::Init() {
    weight = object().children().empty() ? nullptr : object().children().front().get();
    metronome = GetComponentInParent<Metronome>();
    if (!weight) Log::Warning("Pendulum '{0}' has no weight (its first child)", object().Path());
}

void Pendulum::MoveWeight(float value) {
    // Looks the parts up again when they are not set, so the weight can be moved even before Init
    // has run.
    if (!weight && !object().children().empty()) weight = object().children().front().get();
    Engine::Object* w = weight.Get();
    if (!w || !metronome) {
        if (!metronome) metronome = GetComponentInParent<Metronome>();
        if (!w || !metronome) return;
    }
    const Interval& range = metronome->rangeWeight;
    w->transform.localPosition.x = 0;
    w->transform.localPosition.y = range.min + (range.max - range.min) * value;
}

// ---- Button

void Button::Init(float value) {
    userInput = std::make_unique<UserInput>(world());
    metronome = GetComponentInParent<Metronome>();
    polygonCollider2D = GetComponent<Engine::PolygonCollider2D>();
    if (!polygonCollider2D)
        Log::Warning("Metronome Button '{0}' has no PolygonCollider2D; it cannot be dragged",
                     object().Path());
    positionY = object().transform.localPosition.y;
    if (metronome) {
        const Interval& range = metronome->rangeButton;
        positionX = range.min + (range.max - range.min) * value;
    }
    object().transform.localPosition.x = positionX;
    object().transform.localPosition.y = positionY;
}

void Button::Update() { UserInputDetection(); }

float Button::Snap(float x) const {
    if (!metronome) return x;
    const Interval& range = metronome->rangeButton;
    // min and max, not clamp: an authored range the wrong way round must not be undefined.
    x = std::max(std::min(range.min, range.max), std::min(x, std::max(range.min, range.max)));
    // Written this way round so that a zero, negative or NaN step turns snapping off instead of
    // reaching the division.
    if (!(stepX > 0)) return x;
    // With a step of 0.5, 1.3 becomes 2.6 steps, rounds to 3 and gives 1.5, while 1.25 is 2.5
    // steps, rounds to 2 and gives 1.0.
    return std::nearbyint(x / stepX) * stepX;  // the default rounding: a half goes to even
}

void Button::UserInputDetection() {
    if (!userInput || !metronome) return;
    if (userInput->Drag(object(), coordinates)) {
        dragNow = true;
        positionX = Snap(coordinates.x);
        float r = SafeFrame::CurrentScaleRatio();
        Engine::Vector3 at = object().WorldPosition();
        object().SetWorldPosition({positionX * r, positionY * r, at.z});
        coordinates = {positionX * r, positionY * r};
    } else if (dragNow) {
        dragNow = false;
        positionX = Snap(coordinates.x);
        float half = std::abs(metronome->rangeButton.min);
        // Takes the range as symmetric about 0: from -3 to 3, a position of 1.5 gives 4.5 / 6 =
        // 0.75. A zero half would divide by zero, so it gives 0.
        positionNow = half > 0 ? (positionX + half) / (2 * half) : 0;
        // Letting go at the same place keeps the steps counted so far, which ChangeTempo would
        // clear.
        if (positionNow != positionLast) metronome->ChangeTempo(positionNow);
        positionLast = positionNow;
    }
}

// ---- registration

void Register() {
    auto& r = Engine::Registry::Instance();
    r.Register<Metronome>();
    r.Register<Pendulum>();
    r.Register<Button>();
}

}  // namespace Game::MicroGame::Metronome
