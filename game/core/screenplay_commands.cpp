// The Screenplay's command execution: an envelope's walk, voice and sound,
// its local, remote and special commands, and the navigation it asks for.
#include "engine/base/log.h"
#include "engine/core/world.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"
#include "game/core/target.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;
using Engine::Routine;

namespace {
// Envelopes nested deeper than any authored chain of Step and Screen commands goes.
constexpr int kMaxCommandDepth = 32;

bool IsPlace(const Data::ConfigScreen* screen) {
    return screen && screen->screen == Type::Screen::Place;
}
}  // namespace

void Screenplay::Command(CommandEvnelope envelope) {
    if (NavigationInProgress) {
        Log::Warning("Screenplay Command skipped, navigation in progress!");
        return;
    }
    if (commandDepth_ >= kMaxCommandDepth) {
        // Content whose commands step a target that answers with the same commands
        // again would recurse until the stack runs out.
        Log::Error(
            "Screenplay Command dropped: {0} '{1}' nests more than {2} envelopes (a command loop?)",
            envelope.origin, envelope.originName, kMaxCommandDepth);
        return;
    }
    Screen* screen = CurrentScreen.Get();
    const bool onPlace = IsPlace(CurrentScreenConfig());
    IPuppeteer* puppeteer = screen ? screen->Puppeteer.Get() : nullptr;
    if (onPlace && envelope.movePuppet && puppeteer) {
        // The character walks there first and hands the envelope back on arrival,
        // so a place's target envelope comes here twice, and must: the guards
        // above hold when it is raised (a press during a navigation is dropped
        // with its warning, never kept to run after a later walk; a command loop
        // is caught at its depth) and again on arrival, when a navigation may
        // have begun during the walk. Only the second pass runs its commands.
        puppeteer->MoveByCommand(envelope);
        return;
    }
    if (onPlace && (envelope.origin == CommandEvnelope::Origin::Waypoint ||
                    envelope.origin == CommandEvnelope::Origin::Target)) {
        Teleport.coordinates = envelope.coordinatesTeleport;
        Teleport.direction = envelope.directionPuppet;
    }
    if (Game::Speaker* speaker = Speaker.Get()) {
        speaker->Play(Type::Mix::Voice, envelope.voice, false, 1, 1);
        speaker->Play(Type::Mix::Target, envelope.sound, false, 1, 1);
    }
    // A Screen command runs the screen's envelope inside this one. Its requests
    // join this envelope's (the later replaces the earlier) and the outermost
    // envelope carries the last one out, once, after all its records ran.
    const bool nested = commandDepth_ > 0;
    if (!nested) sceneNavigate.reset();
    if (!nested) KeepNavigationStart();
    ++commandDepth_;
    if (!envelope.commandLocal.empty()) CommandLocal(envelope);
    if (!envelope.commandRemote.empty()) CommandRemote(envelope);
    if (!envelope.commandSpecial.empty()) CommandSpecial(envelope);
    --commandDepth_;
    if (Screen* current = CurrentScreen.Get()) current->SaveState();
    if (envelope.origin == CommandEvnelope::Origin::Target && envelope.allowTurnBack && onPlace &&
        puppeteer)
        puppeteer->TurnBack();
    if (!nested && sceneNavigate) Navigator();
}

// Gives null without a save state, a configured screen, a subject or a record. The local shared
// pointer ends with this call, so the result is good only while State itself still holds that
// screen's state.
Data::StateTarget* Screenplay::RecordedEntry(const Data::ConfigTarget* subject) const {
    const Data::ConfigScreen* screen = CurrentScreenConfig();
    if (!State || !screen || !subject) return nullptr;
    auto state = State->LoadStateScreen(screen->name);
    return state ? state->stateTarget.Find(subject->assetName) : nullptr;
}

void Screenplay::CommandLocal(const CommandEvnelope& envelope) {
    for (const Game::CommandLocal& c : envelope.commandLocal) {
        if (c.condition != envelope.conditionNow) continue;
        Screen* screen = CurrentScreen.Get();
        const Data::ConfigScreen* config = CurrentScreenConfig();
        switch (c.command) {
            case Type::CommandLocal::Navigate: {
                if (IsPlace(config)) {
                    Engine::Vector2 at = envelope.coordinatesTeleport;
                    if (IPuppeteer* puppeteer = screen->Puppeteer.Get())
                        at = puppeteer->GetCoordinatesInCorridor(at).value_or(at);
                    history.emplace_back(sceneLast, at, envelope.directionPuppet);
                } else if (config && config->addViewToHistory) {
                    history.emplace_back(sceneLast, envelope.coordinatesTeleport,
                                         envelope.directionPuppet);
                }
                sceneNavigate = SceneNavigate(Navigate::Scene, c.screen);
                break;
            }
            case Type::CommandLocal::Overwrite: {
                Data::StateTarget* entry = RecordedEntry(c.subject);
                if (c.property == Type::Overwrite::Undefined || !screen || !entry) break;
                if (c.property == Type::Overwrite::Available)
                    entry->available = c.value;
                else
                    entry->interactive = c.value;
                screen->CommandOverwrite(c);
                break;
            }
            case Type::CommandLocal::Step:
                if (screen) screen->CommandStep(c.subject);
                break;
            case Type::CommandLocal::Create:
                AddToInventory(c.create);
                break;
            case Type::CommandLocal::Screen:
                if (screen) screen->ScreenCondition();
                break;
            case Type::CommandLocal::Reset: {
                Data::StateTarget* entry = RecordedEntry(c.subject);
                if (!screen || !entry) break;
                entry->step = 0;
                screen->CommandReset(c.subject);
                break;
            }
            case Type::CommandLocal::Level:
                if (screen) screen->ButtonBack(Type::ButtonDashboard::Hide, false);
                sceneNavigate = SceneNavigate(Navigate::Level, "");
                break;
            case Type::CommandLocal::Back:
                HistoryBack();
                break;
        }
    }
}

// Works purely on saved screen states, creating one where none exists; no live target is touched
// here.
void Screenplay::CommandRemote(const CommandEvnelope& envelope) {
    if (!State) return;
    for (const Game::CommandRemote& c : envelope.commandRemote) {
        if (c.condition != envelope.conditionNow) continue;
        if (!c.screen || !c.subject) {
            // Nothing to record it under: an entry named '' would only clutter the save.
            Log::Warning("Remote command {0} has no screen or no subject; skipped", c.command);
            continue;
        }
        std::string screenName = c.screen->assetName;
        auto state = State->LoadStateScreen(screenName);
        if (!state) state = std::make_shared<Data::StateScreen>(screenName, true);
        std::string subject = c.subject->assetName;
        Data::StateTarget* entry = state->stateTarget.Find(subject);
        using Is = Type::Is;
        switch (c.command) {
            case Type::CommandRemote::Reset:
                if (entry) entry->step = 0;
                break;
            case Type::CommandRemote::Step:
                // A target without a record counts as being at step 0, so its first remote Step
                // records 1 and a second makes it 2. Undefined leaves its other two properties
                // without a recorded value.
                if (entry)
                    ++entry->step;
                else
                    state->stateTarget.Set(subject, {subject, Is::Undefined, Is::Undefined, 1, {}});
                break;
            case Type::CommandRemote::Overwrite:
                // A new entry carries just the overwritten property, with step 0 and the other one
                // Undefined. An Undefined property matches neither branch and changes no entry.
                if (c.property == Type::Overwrite::Interactive) {
                    if (entry)
                        entry->interactive = c.value;
                    else
                        state->stateTarget.Set(subject, {subject, Is::Undefined, c.value, 0, {}});
                } else if (c.property == Type::Overwrite::Available) {
                    if (entry)
                        entry->available = c.value;
                    else
                        state->stateTarget.Set(subject, {subject, c.value, Is::Undefined, 0, {}});
                }
                break;
        }
        // Stored even when nothing changed, so an untouched new partial state is kept too.
        State->SaveStateScreen(state);
    }
}

// Unlike local and remote commands, these run whatever conditionNow holds.
void Screenplay::CommandSpecial(const CommandEvnelope& envelope) {
    for (const Game::CommandSpecial& c : envelope.commandSpecial) {
        switch (c.command) {
            case Type::CommandSpecial::Level:
                sceneNavigate = SceneNavigate(Navigate::Level, "");
                break;
            case Type::CommandSpecial::Navigate: {
                const Data::ConfigScreen* config = CurrentScreenConfig();
                // The return address takes the envelope's coordinates as they are, without the
                // corridor lookup that a local Navigate makes on a place.
                if (IsPlace(config) || (config && config->addViewToHistory))
                    history.emplace_back(sceneLast, envelope.coordinatesTeleport,
                                         envelope.directionPuppet);
                sceneNavigate = SceneNavigate(Navigate::Scene, c.screen);
                break;
            }
        }
    }
}

}  // namespace Game
