#include <algorithm>

#include "engine/base/log.h"
#include "engine/physics2d/physics2d.h"
#include "game/core/screenplay.h"
#include "game/core/target.h"
#include "game/module/audio_stepper.h"
#include "game/module/image_changer.h"
#include "game/module/remote_step_receiver.h"
#include "game/module/simple_command.h"
#include "game/services/speaker.h"

namespace Game::Module {

using Engine::Log;

// ---- PictureModule

void PictureModule::Awake() {
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    // The picture's outline; another kind of collider serves when there is none.
    Engine::Collider2D* c = GetComponent<Engine::PolygonCollider2D>();
    collider2d = c ? c : GetComponent<Engine::Collider2D>();
}

void PictureModule::Available(bool available) {
    if (auto* r = spriteRenderer.Get()) r->enabled = available;
}

void PictureModule::Interactive(bool interactive) {
    if (auto* c = collider2d.Get()) c->enabled = interactive;
}

// With 3 entries, a recorded step 7 becomes 7 % 3 = 1 in Loop mode and 2 in Once mode. A step
// already below count, even a negative one, passes unchanged. So does any step for an empty list,
// which also keeps the modulo from dividing by zero.
int FitStep(int step, int count, Type::Mode mode) {
    if (count <= 0 || step < count) return step;
    return mode == Type::Mode::Loop ? step % count : count - 1;
}

// With 3 entries in Once mode, step 0 becomes 1 and reports Step, then 1 becomes 2 and reports
// Finish. The step is not held there: a further call gives 3 and Finish again, so a caller must
// check the range before using it as an index.
Type::Condition AdvanceStep(int32_t& step, int count, Type::Mode mode) {
    ++step;
    if (mode == Type::Mode::Loop) {
        if (step >= count) step = 0;
        return Type::Condition::Step;
    }
    return step + 1 < count ? Type::Condition::Step : Type::Condition::Finish;
}

// ---- ImageChanger

void ImageChanger::Awake() {
    PictureModule::Awake();
    target = GetComponentInParent<Target>();
    if (!config)
        Log::Warning("Config of ImageChanger '{0}' is undefined!", object().name);
    else if (config->image.size() <= 1)
        // The wording is the established one; logs are read for it.
        Log::Warning("Config of ImageChanger '{0}' contains less then 2 images!", config->name);
}

int ImageChanger::ImageCount() const { return config ? static_cast<int>(config->image.size()) : 0; }

void ImageChanger::ShowImage() {
    int n = ImageCount();
    if (n < 1 || CurrentStep < 0 || CurrentStep >= n) return;
    if (auto* r = spriteRenderer.Get()) r->sprite = config->image[static_cast<size_t>(CurrentStep)];
}

// A missing target or target configuration counts as not silent, so the reports still go out.
bool ImageChanger::Silent() const {
    const Target* t = target.Get();
    return t && t->config && t->config->trigger == Type::Trigger::None;
}

void ImageChanger::SetState(const Data::StateTarget& state) {
    CurrentStep = FitStep(state.step, ImageCount(), config ? config->mode : Type::Mode::Once);
    ApplyVisibility(state);
    ShowImage();
}

void ImageChanger::Step(bool) {
    if (!config) return;  // reported at creation; inert
    int n = ImageCount();
    ++CurrentStep;
    if (config->mode == Type::Mode::Loop) {
        if (CurrentStep >= n) CurrentStep = 0;
        ShowImage();
        if (Silent()) return;
        Command(Type::Condition::Step);
        Interactive(true);  // back on even if the report made the target non-interactive
        return;
    }
    if (CurrentStep >= n) return;  // past the last image: nothing changes, nothing reported
    ShowImage();
    if (Silent()) return;
    // With 3 images, the step to index 1 reports Step and the step to index 2 reports Finish. A
    // list of one image never gets here, because its first step is already past the end.
    if (CurrentStep + 1 >= n) {
        Command(Type::Condition::Finish);  // left as the commands set it
        return;
    }
    Command(Type::Condition::Step);
    Interactive(true);
}

// ---- AudioStepper

void AudioStepper::Awake() {
    if (!config) Log::Warning("Config of AudioStepper '{0}' is undefined!", object().name);
}

Engine::Collider2D* AudioStepper::Collider() const {
    return object().GetComponentInChildren<Engine::Collider2D>(true);
}

const Engine::Object* AudioStepper::Transform() const {
    Engine::Collider2D* c = Collider();
    return c ? &c->object() : &object();
}

void AudioStepper::SetState(const Data::StateTarget& state) {
    CurrentStep = FitStep(state.step, LineCount(), config ? config->mode : Type::Mode::Once);
    ApplyVisibility(state);
}

void AudioStepper::Available(bool available) {
    for (auto* r : object().GetComponentsInChildren<Engine::SpriteRenderer>(true))
        r->enabled = available;
}

void AudioStepper::Interactive(bool interactive) {
    for (auto* c : object().GetComponentsInChildren<Engine::Collider2D>(true))
        c->enabled = interactive;
}

void AudioStepper::Speak() {
    // AutoTrigger comes here without testing config, so this range check has to hold before config
    // is read below.
    if (CurrentStep < 0 || CurrentStep >= LineCount()) return;
    if (Speaker* speaker = Screenplay::TheSpeaker())
        speaker->Play(Type::Mix::Voice, config->voice[static_cast<size_t>(CurrentStep)], false, 1,
                      1);
}

void AudioStepper::AutoTrigger() { Speak(); }

void AudioStepper::Step(bool) {
    if (!config) return;  // reported at creation; inert
    int n = LineCount();
    ++CurrentStep;
    if (config->mode == Type::Mode::Loop) {
        // A step only chooses the line that the next automatic trigger speaks.
        if (CurrentStep >= n) CurrentStep = 0;
        return;
    }
    // With no lines at all the step stays at 0: nothing to speak, no negative step recorded.
    if (CurrentStep >= n) CurrentStep = std::max(n - 1, 0);
    // Further steps in Once mode speak the held last line again: with 3 lines, step 2 goes to 3
    // and back to 2.
    Speak();
}

// ---- RemoteStepReceiver

void RemoteStepReceiver::Awake() {
    PictureModule::Awake();
    target = GetComponentInParent<Target>();
    if (!config) Log::Warning("Config of RemoteStepReceiver '{0}' is undefined!", object().name);
    // Must follow PictureModule::Awake, which fills in the renderer that receives the picture.
    ShowImage();
}

void RemoteStepReceiver::ShowImage() {
    // Counts without a picture keep the previous one.
    if (!config || CurrentStep < 0 || CurrentStep >= static_cast<int>(config->image.size())) return;
    if (auto* r = spriteRenderer.Get()) r->sprite = config->image[static_cast<size_t>(CurrentStep)];
}

void RemoteStepReceiver::SetState(const Data::StateTarget& state) {
    CurrentStep = state.step;
    // Only the top is capped: with 3 steps a recorded 5 becomes 3, and the equality test in Step
    // then sees a full count.
    if (config && CurrentStep > config->steps) CurrentStep = config->steps;
    ShowImage();
    ApplyVisibility(state);
}

void RemoteStepReceiver::Step(bool) {
    if (!config) return;  // reported at creation; inert
    Command(CurrentStep == config->steps ? Type::Condition::Finish : Type::Condition::Step);
}

}  // namespace Game::Module
