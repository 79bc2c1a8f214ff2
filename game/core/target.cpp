#include "game/core/target.h"

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/core/world.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;

namespace {
// False without a Screenplay or a current screen config, so an unknown screen counts as not a
// place.
bool OnPlace() {
    Screenplay* sp = Screenplay::SI;
    const Data::ConfigScreen* screen = sp ? sp->CurrentScreenConfig() : nullptr;
    return screen && screen->screen == Type::Screen::Place;
}
}  // namespace

void Target::Awake() {
    if (!config) Log::Warning("Config of Target '{0}' is undefined!", object().name);
    targetBase = object().GetComponentInChildren<TargetBase>(true);
    waypoint = object().GetComponentInChildren<IWaypoint>(true);
    audioSource = object().GetComponentInChildren<Engine::AudioSource>(true);
    userInput = std::make_unique<UserInput>(world());
    // Every operation below tolerates a missing module; say so once here.
    if (!targetBase) Log::Warning("Target '{0}' has no module beneath it", object().name);
}

void Target::Init() {
    bool isAvailable = IsYes(available);
    if (targetBase) {
        targetBase->Available(isAvailable);
        // Availability gates interactivity: with available No and interactive Yes the module gets
        // false, while the field keeps its Yes.
        targetBase->Interactive(isAvailable && IsYes(interactive));
    }
    if (waypoint) waypoint->EnableCollider(isAvailable);
    if (audioSource) audioSource->enabled = isAvailable;
}

void Target::SetState(const Data::StateTarget& state) {
    available = state.available;
    interactive = state.interactive;
    // Undefined is not Yes, so an entry with an unrecorded flag also gives up the drop registers.
    if (!IsYes(available) || !IsYes(interactive)) ReleaseDrop();
    if (waypoint) waypoint->EnableCollider(IsYes(available));
    if (audioSource) audioSource->enabled = IsYes(available);
    if (targetBase) targetBase->SetState(state);
}

Data::StateTarget Target::GetState() const {
    // Without a module this yields step 0 and an empty custom state, which read as recorded
    // values, unlike the defaults of -1 and none.
    return Data::StateTarget(config ? config->name : std::string(), available, interactive,
                             ModuleStep(),
                             targetBase ? targetBase->GetStateCustom() : std::string());
}

void Target::Available(Type::Is value) {
    available = value;
    if (!IsYes(value)) ReleaseDrop();
    if (targetBase) targetBase->Available(IsYes(value));
}

void Target::Interactive(Type::Is value) {
    interactive = value;
    if (!IsYes(value)) ReleaseDrop();
    if (targetBase) targetBase->Interactive(IsYes(value) && IsYes(available));
}

void Target::ProcessAutoTrigger() {
    if (config && config->trigger == Type::Trigger::Auto && targetBase) targetBase->AutoTrigger();
}

void Target::Step(bool playStepSound) {
    if (targetBase) targetBase->Step(true);
    // Only this target's listeners: a target nested beneath tells its own.
    for (IStepListener* listener : object().GetComponentsInChildren<IStepListener>(true))
        if (listener->GetComponentInParent<Target>() == this) listener->TargetStepped(ModuleStep());
    // On a place the step's sounds travel in the envelope and play after the walk.
    Screenplay* sp = Screenplay::SI;
    const Data::ConfigScreen* screen = sp ? sp->CurrentScreenConfig() : nullptr;
    if (playStepSound && screen && screen->screen == Type::Screen::View) PlayStepSound();
}

void Target::ResetStep() {
    if (targetBase) targetBase->CurrentStep = 0;
}

void Target::PlayStepSound() {
    if (!config) return;
    Speaker* speaker = Screenplay::TheSpeaker();
    if (!speaker) return;
    int32_t s = ModuleStep();
    // Voice and sound are checked apart because their lists may differ in length; a step may have
    // one and not the other.
    if (IsStepInRange(config->voiceStep, s))
        speaker->Play(Type::Mix::Voice, config->voiceStep[static_cast<size_t>(s)], false, 1, 1);
    if (IsStepInRange(config->soundStep, s))
        speaker->PlayOneShot(Type::Mix::Target, config->soundStep[static_cast<size_t>(s)]);
}

bool Target::IsStepInRange(const std::vector<const Engine::AudioClip*>& clips, int32_t step) {
    // With 3 clips, steps 0 to 2 pass while 3 and -1 fail; an empty list fails for every step.
    return step >= 0 && static_cast<size_t>(step) < clips.size();
}

const Engine::AudioClip* Target::GetSoundIfExistAndScreenIsPlace(
    const std::vector<const Engine::AudioClip*>& clips, int32_t step) {
    // Null outside a place, because on a view Step plays the clips directly and an envelope
    // carrying them too could sound them twice.
    if (!IsStepInRange(clips, step) || !OnPlace()) return nullptr;
    return clips[static_cast<size_t>(step)];
}

void Target::CommandFromTargetBase(Type::Condition conditionNow) {
    Screenplay* sp = Screenplay::SI;
    if (!sp || !config) return;  // a target without its configuration stays inert
    Engine::Vector2 position = object().transform.localPosition.xy();
    CommandEvnelope envelope;
    envelope.origin = CommandEvnelope::Origin::Target;
    envelope.coordinatesPuppet = position;
    envelope.movePuppet = OnPlace();
    envelope.coordinatesTeleport = position;
    envelope.conditionNow = conditionNow;
    envelope.directionPuppet = Type::Direction::None;
    envelope.originName = config->name;
    // Replaces the target's own position, set above as the teleport point for configs without one.
    if (config->useTeleport) envelope.coordinatesTeleport = config->coordinatesTeleport;
    envelope.commandLocal = config->commandLocal;
    envelope.commandRemote = config->commandRemote;
    envelope.voice = GetSoundIfExistAndScreenIsPlace(config->voiceStep, ModuleStep());
    envelope.sound = GetSoundIfExistAndScreenIsPlace(config->soundStep, ModuleStep());
    envelope.allowTurnBack = config->allowTurnBack;
    sp->Command(envelope);
}

void Target::Back(Type::ButtonDashboard action, bool force) {
    Screenplay* sp = Screenplay::SI;
    if (sp && sp->CurrentScreen) sp->CurrentScreen->ButtonBack(action, force);
}

void Target::ReleaseDrop() {
    if (DragDrop* drag = DragDrop::Current()) drag->Withdraw(*this);
}

void Target::UserInputDetection() {
    if (!IsYes(available) || !IsYes(interactive) || !config || !targetBase || !userInput) {
        ReleaseDrop();
        return;
    }
    const Engine::Object* hit = targetBase->Transform();
    if (!hit) {
        ReleaseDrop();
        return;
    }
    Screenplay* sp = Screenplay::SI;
    switch (config->trigger) {
        case Type::Trigger::Press:
            if (userInput->Press(*hit)) Step(true);
            break;
        case Type::Trigger::Drop:
            if (!sp) break;
            if (sp->Drag.Dragging()) {
                sp->Drag.OfferTarget(*this, config, userInput->Rollover(*hit));
            } else if (userInput->Press(*hit)) {
                PlayStepSound();  // a hint of what the target wants, without stepping
            }
            break;
        case Type::Trigger::Auto:
        case Type::Trigger::None:
            break;
    }
}

std::string Target::DisplayName() const {
    if (!config) return object().name;
    return Engine::Format("{0} [ {1} ]", config->name, config->trigger);
}

}  // namespace Game
