#include "game/core/screen.h"

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "game/core/screenplay.h"
#include "game/services/safe_frame.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;

namespace {
// Commands and conditions name targets by their configuration asset.
std::string NameOf(const Data::ConfigTarget* subject) {
    return subject ? subject->assetName : std::string();
}
}  // namespace

void Screen::Start() {
    RegisterChildren();
    UpdateDashboard();
    if (!config) {
        Log::Warning("ConfigScreen of '{0}' is undefined!", object().name);
        return;
    }
    Screenplay* sp = Screenplay::SI;
    if (sp) {
        sp->CurrentScreen = this;
        if (IsPlace()) sp->ResetHistory();
    }
    MaintainState();
    if (!sp) return;
    if (IPuppeteer* puppeteer = Puppeteer.Get())
        puppeteer->PlacePuppet(sp->Teleport.coordinates, sp->Teleport.direction);
    if (Speaker* speaker = sp->Speaker.Get()) {
        // The mixer leaves a looping channel alone when asked for the clip it
        // plays already, so the same ambience runs on across screens.
        if (config->soundAmbience)
            speaker->Play(Type::Mix::Ambience, config->soundAmbience, true, 1, 1);
        else
            speaker->Stop(Type::Mix::Ambience);
        if (config->soundMusic)
            speaker->Play(Type::Mix::Music, config->soundMusic, true, 1, 1);
        else
            speaker->Stop(Type::Mix::Music);
        speaker->Play(Type::Mix::Voice, config->voiceEnter, false, 1, 1);
        speaker->PlayOneShot(Type::Mix::Target, config->soundFx);
    }
}

void Screen::Update() { SafeFrame::Fit(object()); }

void Screen::RegisterChildren() {
    target = {};
    for (Target* t : object().GetComponentsInChildren<Target>()) {
        if (!t->config) continue;  // reported by the target itself
        const std::string& name = t->config->name;
        if (target.Contains(name)) {
            Log::Warning("Screen '{0}' has two targets named '{1}'; '{2}' is ignored",
                         config ? config->name : object().name, name, t->object().Path());
            continue;
        }
        target.Set(name, t);
    }
    buttonBack = object().GetComponentInChildren<IButtonBack>();
    Puppeteer = GetComponent<IPuppeteer>();
}

void Screen::UpdateDashboard() {
    if (!config) return;
    // Only the hiding is forced here. A view whose configuration has the button leaves it to
    // ButtonBack(), which tests the same flag the other way round and so cannot bring a hidden
    // button back.
    if (IsView() && !config->ButtonBack)
        if (IButtonBack* button = buttonBack.Get())
            button->UpdateVisibility(Type::ButtonDashboard::Hide, true);
    if (Screenplay* sp = Screenplay::SI)
        if (IInventory* inventory = sp->Inventory.Get()) inventory->Visible(config->Inventory);
}

void Screen::MaintainState() {
    Screenplay* sp = Screenplay::SI;
    if (!sp || !sp->State || !config) return;
    std::shared_ptr<Data::StateScreen> state = sp->State->LoadStateScreen(config->name);
    if (!state)
        SaveState();  // first visit: the authored states are recorded
    else if (state->partial)
        MergeState(*state);
    else
        LoadState(*state);
    // Runs after all three branches, so the triggers act on recorded or restored state and not on
    // what the targets held before.
    ProcessAutoTriggers();
}

void Screen::SaveState() {
    Screenplay* sp = Screenplay::SI;
    if (!sp || !sp->State || !config) return;
    auto state = std::make_shared<Data::StateScreen>(config->name, false);
    for (auto& [name, ref] : target) {
        Target* t = ref.Get();
        if (!t) continue;
        // Init comes before GetState, so the record holds the initialised values.
        t->Init();
        state->stateTarget.Set(name, t->GetState());
    }
    sp->State->SaveStateScreen(state);
}

// Completes a record that holds values for only some fields or targets. Recorded values win and
// the live target fills the gaps: an entry with step 2 and `interactive` Undefined keeps step 2
// and takes the live `interactive`.
void Screen::MergeState(Data::StateScreen& stateScreen) {
    for (auto& [name, ref] : target) {
        Target* t = ref.Get();
        if (!t) continue;
        Data::StateTarget* entry = stateScreen.stateTarget.Find(name);
        if (!entry) {
            // Recorded as on a first visit, so that local commands reach it at once.
            t->Init();
            stateScreen.stateTarget.Set(name, t->GetState());
            continue;
        }
        // Read before SetState below, which would otherwise overwrite the values needed to fill
        // the gaps.
        Data::StateTarget live = t->GetState();
        if (entry->available == Type::Is::Undefined) entry->available = live.available;
        if (entry->interactive == Type::Is::Undefined) entry->interactive = live.interactive;
        // A negative step means none was recorded; 0 is a real step and is kept.
        if (entry->step < 0) entry->step = live.step;
        if (!entry->stateCustom) entry->stateCustom = live.stateCustom;
        t->SetState(*entry);
    }
    // The merged object is the stored one; from now on it is a full state.
    stateScreen.partial = false;
}

// A target without an entry is initialised but not added to the record, unlike in MergeState.
void Screen::LoadState(const Data::StateScreen& stateScreen) {
    for (auto& [name, ref] : target) {
        Target* t = ref.Get();
        if (!t) continue;
        if (const Data::StateTarget* entry = stateScreen.stateTarget.Find(name))
            t->SetState(*entry);
        else
            t->Init();
    }
}

void Screen::ProcessAutoTriggers() {
    for (auto& [name, ref] : target)
        if (Target* t = ref.Get()) t->ProcessAutoTrigger();
}

void Screen::ScreenCondition() {
    // An empty list must leave here, since `all` would stay true and the commands would go out on
    // every call.
    if (!IsView() || config->conditionScreen.empty()) return;
    bool all = true;
    // Every condition is examined, so that each missing target is reported.
    for (const ConditionScreen& condition : config->conditionScreen) {
        // Conditions name their target by its configuration's name, as the map does.
        std::string name = condition.target ? condition.target->name : std::string();
        Engine::Ref<Target>* ref = target.Find(name);
        if (ref && *ref) {
            // The step must match exactly: a condition on step 2 fails for a target at 3. The
            // comparison stands before `all`, so it is still evaluated after an earlier failure.
            all = (*ref)->GetState().step == condition.step && all;
        } else {
            Log::Warning("Target '{0}' used in ScreenCondition is missing in View!", name);
            all = false;
        }
    }
    // Nothing here remembers that the conditions were met, so each further call while they hold
    // sends the commands again.
    if (all) CommandScreen();
}

void Screen::CommandScreen() {
    Screenplay* sp = Screenplay::SI;
    if (!sp || !config) return;
    CommandEvnelope envelope;
    envelope.origin = CommandEvnelope::Origin::Target;
    envelope.originName = config->name;
    envelope.commandLocal = config->commandLocal;
    envelope.commandRemote = config->commandRemote;
    sp->Command(envelope);
}

// Gives null both for a name not in the map and for a reference that no longer yields a target, so
// callers need only one test.
Target* Screen::Find(const Data::ConfigTarget* subject) {
    Engine::Ref<Target>* ref = target.Find(NameOf(subject));
    return ref ? ref->Get() : nullptr;
}

void Screen::CommandOverwrite(const CommandLocal& command) {
    Target* t = Find(command.subject);
    if (!t) {
        Log::Warning(
            "CommandOverwrite error, key '{0}' is not present in State in targetScreen or "
            "collectibleScreen",
            NameOf(command.subject));
        return;
    }
    switch (command.property) {
        case Type::Overwrite::Interactive:
            t->Interactive(command.value);
            break;
        case Type::Overwrite::Available:
            t->Available(command.value);
            break;
        case Type::Overwrite::Undefined:
            break;
    }
}

void Screen::CommandStep(const Data::ConfigTarget* subject) {
    if (Target* t = Find(subject))
        t->Step(false);
    else
        Log::Warning("Screen '{0}' does not contain Target '{1}'", config ? config->name : "",
                     NameOf(subject));
}

void Screen::CommandReset(const Data::ConfigTarget* subject) {
    // Only the step changes; the module shows it at its next step or state.
    if (Target* t = Find(subject))
        t->ResetStep();
    else
        Log::Warning("Screen '{0}' does not contain Target '{1}'", config ? config->name : "",
                     NameOf(subject));
}

void Screen::ButtonBack(Type::ButtonDashboard action, bool force) {
    if (!IsView() || !config->ButtonBack) return;
    if (IButtonBack* button = buttonBack.Get()) button->UpdateVisibility(action, force);
}

std::string Screen::DisplayName() const {
    if (!config) return object().name;
    return Engine::Format("{0} [ {1} ]", config->name, config->screen);
}

}  // namespace Game
