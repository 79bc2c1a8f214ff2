// The Screenplay: the level driver of the game scene.
//
// It owns the level list, the save state of the play, the character's next
// placement, the drag-and-drop registers (drag_drop.h), the pending navigation and the history
// of return addresses; it starts levels, fills the inventory and swaps screen
// sub-scenes in and out beside the game scene.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/commands.h"
#include "game/core/config.h"
#include "game/core/drag_drop.h"
#include "game/core/links.h"
#include "game/data/state.h"

namespace Game {

class Screen;
class Speaker;
class Target;

class Screenplay : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Screenplay";
    static inline Engine::WorldLocal<Screenplay*> SI;  // the running world's (world_local.h)
    // The speaker of the running Screenplay; null without one.
    static Game::Speaker* TheSpeaker();

    // Authored.
    bool development = false;
    int32_t startLevel = 1;
    std::vector<const Data::ConfigLevel*> config;

    // Run time.
    Engine::Ref<Game::Speaker> Speaker;
    std::unique_ptr<Data::State> State;
    Engine::Ref<IInventory> Inventory;
    Engine::Ref<Screen> CurrentScreen;
    Game::Teleport Teleport;
    DragDrop Drag;  // the drag-and-drop registers
    bool NavigationInProgress = false;
    Engine::Ref<ITransition> transition;
    std::optional<SceneNavigate> sceneNavigate;
    std::string sceneLast;
    std::vector<HistoryAddress> history;  // newest at the back

    template <typename F>
    static void Fields(F& f) {
        f("development", &Screenplay::development);
        f("startLevel", &Screenplay::startLevel);
        f("config", &Screenplay::config);
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Starts a level (1-based): new save state, level preparation, first screen.
    void Init(int32_t levelId);
    void PrepareLevel();
    void InventoryFill();
    bool AddToInventory(const Data::ConfigCollectible* item);
    void RemoveFromInventory();
    void MergeInInventory();
    void DropCollectibleOnTarget(const Data::ConfigCollectible* item);
    void NavigateHistory();
    void HistoryBack();
    void ResetHistory();
    void FadeInComplete();

    // Executes a command envelope: walk first on a place, then the voice and
    // sound, the local, remote and special commands, a fresh record of the
    // screen, the character's turn back and at most one navigation.
    void Command(CommandEvnelope envelope);
    void CommandLocal(const CommandEvnelope& envelope);
    void CommandRemote(const CommandEvnelope& envelope);
    void CommandSpecial(const CommandEvnelope& envelope);
    void Navigator();

    // Stepwise routines; run them with StartRoutine.
    Engine::Routine LoadSubscene(std::string scene);
    Engine::Routine UnloadLastAndLoadNextSubscene(std::string sceneLoad);

    // The configuration of the level being played, or null.
    const Data::ConfigLevel* CurrentLevelConfig() const;
    // The current screen's configuration, or null.
    const Data::ConfigScreen* CurrentScreenConfig() const;

    // The current screen's recorded entry of that target, or null.
    Data::StateTarget* RecordedEntry(const Data::ConfigTarget* subject) const;

    // Whether a player is logged in with the broadcaster (the level-end picture).
    static bool (*IsUserLogged)();

  private:
    // A navigation that cannot reach its screen ends where it began: commands are
    // taken again, the return addresses and the next placement are as they were
    // before it, and the transition fades back out (when it had faded in).
    void StayAfterFailedNavigation(bool fadedIn = true);
    // What a navigation may change before it is known to reach its screen.
    void KeepNavigationStart();
    // A scene of the build whose file cannot be built (the world reports which).
    bool IsBroken(const std::string& scene) const;
    // The current screen's configuration, or the defaults without a screen.
    const Data::ConfigScreen& ScreenConfigOrDefaults() const;
    // Fades the cover in with the screen's timings (a level start's when
    // levelStart), or swaps the sub-scenes at once without a transition.
    void FadeInOrSwap(ITransition* fade, const Data::ConfigScreen& screen, bool levelStart);
    // Fades the cover out over the current screen's transitionOutDuration.
    void FadeOutCover();

    int commandDepth_ = 0;  // envelopes being executed, a Screen command's inside another
    std::vector<HistoryAddress> historyBefore_;  // as the latest navigation found them
    Game::Teleport teleportBefore_;
};

}  // namespace Game
