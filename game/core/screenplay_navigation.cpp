// The Screenplay's navigation: the history of return addresses, the fade
// between screens and the swap of screen sub-scenes.
#include "engine/base/log.h"
#include "engine/core/world.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;
using Engine::Routine;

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
    // A navigation under way is carried out as begun: a second press would pop
    // another address and take over its fade.
    if (NavigationInProgress) return;
    if (history.empty()) {
        Log::Warning("History queue is empty!");
        return;
    }
    if (Screen* screen = CurrentScreen.Get()) screen->SaveState();
    KeepNavigationStart();
    HistoryBack();
    // As for a command's navigation: a command taken during the fade would drop
    // the pending request and leave the player on the cover with no screen.
    // The micro-game channel plays on.
    NavigationInProgress = true;
    const Data::ConfigScreen& screen = ScreenConfigOrDefaults();
    FadeInOrSwap(transition.Get(), screen, false);
}

void Screenplay::FadeInComplete() {
    // Nothing to swap to: the screen stays and the cover goes.
    if (!sceneNavigate) {
        StayAfterFailedNavigation();
        return;
    }
    StartRoutine(UnloadLastAndLoadNextSubscene(sceneNavigate->scene));
}

void Screenplay::Navigator() {
    if (!sceneNavigate) return;
    // The game left behind keeps no sound: its channel stops, and its volume
    // and pitch sweeps go too, or they would bend what the channel plays next.
    if (Game::Speaker* speaker = Speaker.Get()) {
        speaker->KillOscilation(Type::Mix::MicroGame, false);
        speaker->Stop(Type::Mix::MicroGame);
    }
    const Data::ConfigScreen& screen = ScreenConfigOrDefaults();
    ITransition* fade = transition.Get();
    NavigationInProgress = true;

    if (sceneNavigate->navigate == Navigate::Scene) {
        FadeInOrSwap(fade, screen, false);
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
        double seconds = director->StopStopwatch(finished);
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
        FadeInOrSwap(fade, screen, true);
    } else if (!director || !director->NavigateToHome()) {
        // Flagged as navigating for good, every later tap would be dropped.
        Log::Warning(
            "Level {0} was the last one and the home scene cannot be reached; play stays here",
            finished + 1);
        StayAfterFailedNavigation(false);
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
            FadeOutCover();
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
    FadeOutCover();
}

const Data::ConfigScreen& Screenplay::ScreenConfigOrDefaults() const {
    static const Data::ConfigScreen kDefaults;
    const Data::ConfigScreen* screen = CurrentScreenConfig();
    return screen ? *screen : kDefaults;
}

void Screenplay::FadeInOrSwap(ITransition* fade, const Data::ConfigScreen& screen,
                              bool levelStart) {
    if (!fade)
        StartRoutine(UnloadLastAndLoadNextSubscene(sceneNavigate->scene));
    else if (levelStart)
        fade->FadeIn(screen.transitionInDurationLevel, screen.transitionInDelayLevel,
                     IsUserLogged());
    else
        fade->FadeIn(screen.transitionInDuration, 0, false);
}

void Screenplay::FadeOutCover() {
    if (ITransition* t = transition.Get())
        t->FadeOut(ScreenConfigOrDefaults().transitionOutDuration);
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
