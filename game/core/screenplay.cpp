// The Screenplay's levels: start, preparation, the inventory and the drag
// registers. Its command execution and navigation live beside it.
#include "game/core/screenplay.h"

#include <limits>

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "game/core/screen.h"
#include "game/core/target.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;
using Engine::Routine;

// The kit's REST client knows; the program wires it in (no player without it).
// Process-wide on purpose: wiring set once at start-up, as the type registry is.
bool (*Screenplay::IsUserLogged)() = [] { return false; };

Speaker* Screenplay::TheSpeaker() { return SI ? SI->Speaker.Get() : nullptr; }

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
    } else if (!State)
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
    if (IInventory* inventory = Inventory.Get(); inventory && Drag.DragCollectibleConfig)
        inventory->Remove(Drag.DragCollectibleConfig);
    // The target's reference stays for DropCollectibleOnTarget, which follows.
    Drag.Applied();
}

void Screenplay::DropCollectibleOnTarget(const Data::ConfigCollectible* item) {
    if (Target* target = Drag.DropTargetReference.Get()) target->Step(true);
    if (item && item->cloaseInventoryAfterApply)
        if (IInventory* inventory = Inventory.Get()) inventory->Show(false);
}

void Screenplay::MergeInInventory() {
    // Both registers are set by a drag that ended on another item; nothing else merges.
    if (IInventory* inventory = Inventory.Get();
        inventory && Drag.DragCollectibleConfig && Drag.DropCollectibleConfig)
        inventory->Merge(Drag.DragCollectibleConfig, Drag.DropCollectibleConfig);
    Drag.Merged();
}

}  // namespace Game
