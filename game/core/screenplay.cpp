#include "game/core/screenplay.h"

#include <limits>

#include "engine/log.h"
#include "engine/world.h"
#include "game/character/puppeteer.h"
#include "game/core/screen.h"
#include "game/core/target.h"
#include "game/shell/speaker.h"

namespace Game {

using Engine::Log;
using Engine::Routine;

Screenplay* Screenplay::SI = nullptr;

// The kit's REST client knows; the program wires it in (no player without it).
bool (*Screenplay::IsUserLogged)() = [] { return false; };

void Screenplay::Awake() {
    SI = this;
    Speaker = world().FindFirst<Game::Speaker>();
    Inventory = world().FindFirst<IInventory>();
    transition = world().FindFirst<ITransition>();
    Teleport = Game::Teleport{};
}

void Screenplay::Start() {
    if (!development) return;  // the Director starts the level in a normal run
    Log::Warning("Screenplay is in Development mode, disable in inspector before publish!");
    Init(startLevel);
}

void Screenplay::OnDestroy() {
    if (SI == this) SI = nullptr;
}

const Data::ConfigLevel* Screenplay::CurrentLevelConfig() const {
    if (!State) return nullptr;
    int32_t id = State->LevelID();
    if (id < 0 || id >= static_cast<int32_t>(config.size())) return nullptr;
    return config[static_cast<size_t>(id)];
}

const Data::ConfigScreen* Screenplay::CurrentScreenConfig() const {
    Screen* screen = CurrentScreen.Get();
    return screen ? screen->config : nullptr;
}

void Screenplay::Init(int32_t levelId) {
    if (!config.empty()) {
        // The lowest level number has no index below it: it stays the lowest index.
        int32_t index = levelId > std::numeric_limits<int32_t>::min() ? levelId - 1 : levelId;
        State = std::make_unique<Data::State>(index, static_cast<int32_t>(config.size()));
    }
    else if (!State)
        return;
    int32_t index = State->LevelID();
    if (index >= static_cast<int32_t>(config.size())) {
        Log::Warning("LevelID is out of range '{0}/{1}'!", index, config.size());
        return;
    }
    // A level number below 1 has no configuration either.
    const Data::ConfigLevel* level = CurrentLevelConfig();
    if (!level) {
        Log::Warning("Level config of id '{0}' is not defined!", index);
        return;
    }
    PrepareLevel();
    // At level start no sub-scene is loaded, so nothing is unloaded first.
    StartRoutine(LoadSubscene(level->start));
}

void Screenplay::PrepareLevel() {
    ResetHistory();
    InventoryFill();
    if (const Data::ConfigLevel* level = CurrentLevelConfig()) {
        Teleport.coordinates = level->coordinatesCharacter;
        Teleport.direction = level->directionCharacter;
    }
}

void Screenplay::InventoryFill() {
    IInventory* inventory = Inventory.Get();
    if (inventory) inventory->Empty();
    const Data::ConfigLevel* level = CurrentLevelConfig();
    if (!level) return;
    for (size_t i = 0; i < level->collectibles.size(); ++i) {
        const Data::ConfigCollectible* item = level->collectibles[i];
        if (!item) {
            Log::Warning("Inventory item '{0}' in the config 'Level {1} ({2})' is missing!", i,
                         State->LevelID(), level->name);
            continue;
        }
        if (!inventory) continue;
        if (!inventory->Add(item, false)) {
            Log::Warning("Inventory is full '{0}/{1}'! ", i, inventory->Length());
            break;
        }
    }
}

bool Screenplay::AddToInventory(const Data::ConfigCollectible* item) {
    IInventory* inventory = Inventory.Get();
    return inventory && item && inventory->Add(item, true);
}

void Screenplay::RemoveFromInventory() {
    if (IInventory* inventory = Inventory.Get(); inventory && DragCollectibleConfig)
        inventory->Remove(DragCollectibleConfig);
    DropTargetConfig = nullptr;
    DragCollectibleConfig = nullptr;
    // DropTargetReference stays for DropCollectibleOnTarget, which follows.
}

void Screenplay::DropCollectibleOnTarget(const Data::ConfigCollectible* item) {
    if (Target* target = DropTargetReference.Get()) target->Step(true);
    if (item && item->cloaseInventoryAfterApply)
        if (IInventory* inventory = Inventory.Get()) inventory->Show(false);
}

void Screenplay::MergeInInventory() {
    // Both registers are set by a drag that ended on another item; nothing else merges.
    if (IInventory* inventory = Inventory.Get(); inventory && DragCollectibleConfig && DropCollectibleConfig)
        inventory->Merge(DragCollectibleConfig, DropCollectibleConfig);
    DragCollectibleConfig = nullptr;
    DropCollectibleConfig = nullptr;
}

void Screenplay::ResetHistory() { history.clear(); }

void Screenplay::HistoryBack() {
    if (history.empty()) {
        Log::Warning("History queue is empty!");
        return;
    }
    HistoryAddress address = history.back();
    history.pop_back();
    Teleport.coordinates = address.coordinatesCharacter;
    Teleport.direction = address.directionCharacter;
    sceneNavigate = SceneNavigate(Navigate::Scene, address.scene);
}

void Screenplay::NavigateHistory() {
    if (history.empty()) {
        Log::Warning("History queue is empty!");
        return;
    }
    if (Screen* screen = CurrentScreen.Get()) screen->SaveState();
    KeepNavigationStart();
    HistoryBack();
    const Data::ConfigScreen* screen = CurrentScreenConfig();
    float duration = screen ? screen->transitionInDuration : Data::ConfigScreen{}.transitionInDuration;
    if (ITransition* t = transition.Get())
        t->FadeIn(duration, 0, false);
    else
        StartRoutine(UnloadLastAndLoadNextSubscene(sceneNavigate->scene));
}

void Screenplay::FadeInComplete() {
    StartRoutine(UnloadLastAndLoadNextSubscene(sceneNavigate ? sceneNavigate->scene : ""));
}

// ---- command execution

namespace {
bool IsPlace(const Data::ConfigScreen* screen) {
    return screen && screen->screen == Type::Screen::Place;
}
}  // namespace

void Screenplay::Command(CommandEvnelope envelope) {
    if (NavigationInProgress) {
        Log::Warning("Screenplay Command skipped, navigation in progress!");
        return;
    }
    Screen* screen = CurrentScreen.Get();
    const bool onPlace = IsPlace(CurrentScreenConfig());
    Puppeteer* puppeteer = screen ? screen->Puppeteer.Get() : nullptr;
    if (onPlace && envelope.movePuppet && puppeteer) {
        // The character walks there first and hands the envelope back on arrival.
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
                    if (Puppeteer* puppeteer = screen->Puppeteer.Get())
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
                if (entry)
                    ++entry->step;
                else
                    state->stateTarget.Set(subject, {subject, Is::Undefined, Is::Undefined, 1, {}});
                break;
            case Type::CommandRemote::Overwrite:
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

void Screenplay::CommandSpecial(const CommandEvnelope& envelope) {
    for (const Game::CommandSpecial& c : envelope.commandSpecial) {
        switch (c.command) {
            case Type::CommandSpecial::Level:
                sceneNavigate = SceneNavigate(Navigate::Level, "");
                break;
            case Type::CommandSpecial::Navigate: {
                const Data::ConfigScreen* config = CurrentScreenConfig();
                if (IsPlace(config) || (config && config->addViewToHistory))
                    history.emplace_back(sceneLast, envelope.coordinatesTeleport,
                                         envelope.directionPuppet);
                sceneNavigate = SceneNavigate(Navigate::Scene, c.screen);
                break;
            }
        }
    }
}

void Screenplay::Navigator() {
    if (!sceneNavigate) return;
    if (Game::Speaker* speaker = Speaker.Get()) speaker->Stop(Type::Mix::MicroGame);
    const Data::ConfigScreen* screen = CurrentScreenConfig();
    const Data::ConfigScreen defaults;
    if (!screen) screen = &defaults;
    ITransition* fade = transition.Get();
    NavigationInProgress = true;

    if (sceneNavigate->navigate == Navigate::Scene) {
        if (fade)
            fade->FadeIn(screen->transitionInDuration, 0, false);
        else
            StartRoutine(UnloadLastAndLoadNextSubscene(sceneNavigate->scene));
        return;
    }

    // The end of a level. A next level whose first screen cannot be built
    // leaves the player in this one, unfinished: nothing is timed or saved.
    if (State && State->LevelID() + 1 < static_cast<int32_t>(config.size())) {
        const Data::ConfigLevel* next = config[static_cast<size_t>(State->LevelID() + 1)];
        if (next && IsBroken(next->start)) {
            StayAfterFailedNavigation(false);
            return;
        }
    }
    IDirector* director = world().FindFirst<IDirector>();
    int32_t finished = State ? State->LevelID() : 0;
    if (director) {
        float seconds = director->StopStopwatch(finished);
        director->StoreLevelTime(finished, seconds);
        director->TrackLevel(finished + 1, seconds);
    }
    if (State && State->NextLevel()) {
        PrepareLevel();
        const Data::ConfigLevel* level = CurrentLevelConfig();
        sceneNavigate->scene = level ? level->start : std::string();
        if (director) {
            director->SaveState(State->LevelID() + 1);
            director->StartStopwatch(State->LevelID());
        }
        if (fade)
            fade->FadeIn(screen->transitionInDurationLevel, screen->transitionInDelayLevel,
                         IsUserLogged());
        else
            StartRoutine(UnloadLastAndLoadNextSubscene(sceneNavigate->scene));
    } else if (director) {
        director->NavigateToHome();
    }
}

Routine Screenplay::LoadSubscene(std::string scene) {
    auto load = std::make_shared<std::shared_ptr<const Engine::SceneOperation>>();
    return Routine()
        .If([this, scene] {
            if (world().IsSceneInBuild(scene)) return true;
            Log::Warning("Scene '{0}' is missing in 'Build Settings...'!", scene);
            return false;
        })
        .Do([this, scene, load] {
            sceneLast = scene;
            *load = world().LoadSceneAdditive(scene);
        })
        // By the time the load is done, the new screen has started and is current
        // (unless the load failed: the world reported it, and input goes on).
        .WaitUntil([load] { return !*load || (*load)->done; })
        .Do([this] {
            NavigationInProgress = false;
            if (ITransition* t = transition.Get()) {
                const Data::ConfigScreen* screen = CurrentScreenConfig();
                t->FadeOut(screen ? screen->transitionOutDuration
                                  : Data::ConfigScreen{}.transitionOutDuration);
            }
        });
}

bool Screenplay::IsBroken(const std::string& scene) const {
    return !scene.empty() && world().IsSceneInBuild(scene) && !world().CanLoadScene(scene);
}

void Screenplay::KeepNavigationStart() {
    historyBefore_ = history;
    teleportBefore_ = Teleport;
}

void Screenplay::StayAfterFailedNavigation(bool fadedIn) {
    NavigationInProgress = false;
    sceneNavigate.reset();
    history = historyBefore_;
    Teleport = teleportBefore_;
    if (!fadedIn) return;
    if (ITransition* t = transition.Get()) {
        const Data::ConfigScreen* screen = CurrentScreenConfig();
        t->FadeOut(screen ? screen->transitionOutDuration : Data::ConfigScreen{}.transitionOutDuration);
    }
}

Routine Screenplay::UnloadLastAndLoadNextSubscene(std::string sceneLoad) {
    auto unload = std::make_shared<std::shared_ptr<const Engine::SceneOperation>>();
    return Routine()
        // A next screen whose file cannot be built must not cost the player the
        // current one: the world reports the file, and the player stays.
        .If([this, sceneLoad] {
            if (!IsBroken(sceneLoad)) return true;
            StayAfterFailedNavigation();
            return false;
        })
        .Do([this, unload] { *unload = world().UnloadScene(sceneLast); })
        .WaitUntil([unload] { return !*unload || (*unload)->done; })
        .Run([this, sceneLoad] {
            if (!sceneLoad.empty()) return LoadSubscene(sceneLoad);
            Log::Warning("Subscene to load is missing '{0}'!", sceneLoad);
            return Routine();
        });
}

}  // namespace Game
