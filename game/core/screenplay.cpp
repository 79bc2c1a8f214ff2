#include "game/core/screenplay.h"

#include "engine/log.h"
#include "engine/world.h"

namespace Game {

using Engine::Log;
using Engine::Routine;

Screenplay* Screenplay::SI = nullptr;

void Screenplay::Awake() {
    SI = this;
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
    IScreen* screen = CurrentScreen.Get();
    return screen ? screen->Config() : nullptr;
}

void Screenplay::Init(int32_t levelId) {
    if (!config.empty())
        State = std::make_unique<Data::State>(levelId - 1, static_cast<int32_t>(config.size()));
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
    if (IInventory* inventory = Inventory.Get()) inventory->Remove(DragCollectibleConfig);
    DropTargetConfig = nullptr;
    DragCollectibleConfig = nullptr;
    // DropTargetReference stays for DropCollectibleOnTarget, which follows.
}

void Screenplay::DropCollectibleOnTarget(const Data::ConfigCollectible* item) {
    if (ITarget* target = DropTargetReference.Get()) target->Step(true);
    if (item && item->cloaseInventoryAfterApply)
        if (IInventory* inventory = Inventory.Get()) inventory->Show(false);
}

void Screenplay::MergeInInventory() {
    if (IInventory* inventory = Inventory.Get())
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
    if (IScreen* screen = CurrentScreen.Get()) screen->SaveState();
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
        // By the time the load is done, the new screen has started and is current.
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

Routine Screenplay::UnloadLastAndLoadNextSubscene(std::string sceneLoad) {
    auto unload = std::make_shared<std::shared_ptr<const Engine::SceneOperation>>();
    return Routine()
        .Do([this, unload] { *unload = world().UnloadScene(sceneLast); })
        .WaitUntil([unload] { return !*unload || (*unload)->done; })
        .Run([this, sceneLoad] {
            if (!sceneLoad.empty()) return LoadSubscene(sceneLoad);
            Log::Warning("Subscene to load is missing '{0}'!", sceneLoad);
            return Routine();
        });
}

}  // namespace Game
