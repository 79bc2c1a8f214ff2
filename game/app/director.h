// The Director: the application's flow between the home scene ("1 Home") and
// the game scene ("2 Game"), and the owner of what outlives a game.
//
// A single instance survives scene loads (a later copy destroys its object).
// It reacts to every scene load by name: a name containing "Home" sets the
// start level to 1 and finds the home screen; one containing "Game" starts the
// Screenplay at the start level. It runs the home buttons, times each level
// (one stopwatch per level), reacts to the settings menu's events, and keeps
// the level reached: in the device's preference store under "state" on phone
// and tablet builds, and remotely through its Connector.
//
// A level read back (stored, remote, or the start level itself) counts only
// when it is one of the game's levels (LevelCount); any other, and a stored
// value that is not a number, is reported once and ignored, so that a stale
// or broken value (a content update with fewer levels, say) starts level 1
// instead of an empty game.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "engine/base/ref.h"
#include "game/app/button_home.h"
#include "game/app/connector.h"
#include "game/core/links.h"
#include "kit/settings/settings_event.h"

namespace Game {

class Home;

class Director : public IDirector {
  public:
    static constexpr std::string_view kTypeName = "Game.Director";
    static constexpr int kLevels = 3;  // the timing slots: the game has at most three levels
    using SettingsResponse = Tamvoro::Settings::SettingsEvent::Response;

    static inline Engine::WorldLocal<Director*> SI;  // the running world's (world_local.h)

    Engine::Ref<Tamvoro::Settings::SettingsMenu> settings;
    std::unique_ptr<Data::Connector> connector;
    Engine::Ref<Home> home;
    // Game seconds (unscaled) at which each level's stopwatch started; empty: none.
    std::array<std::optional<double>, kLevels> stopwatch;
    std::array<double, kLevels> levelTime{};
    int32_t StartLevelId = 1;
    bool allowContest = false;

    template <typename F>
    static void Fields(F&) {}

    void Awake() override;
    void OnDestroy() override;

    // ---- flow
    bool DetectSingleton();
    void InitListeners();
    void OnLoadCallback(const std::string& scene);
    void InitHome();
    void InitGame();
    void LoadGameStateOrShowButtons();
    void AnimInComplete() { ShowButtons(); }
    void ShowButtons();
    void ButtonsPress(ButtonHome::Type type);
    void ButtonsInComplete() {}
    bool NavigateToHome() override;
    void NavigateToGame(ButtonHome::Type type);

    // ---- the settings menu's events
    void MenuOpenHandler(const SettingsResponse&);
    void MenuCloseHandler(const SettingsResponse&);
    void TokenHandler(const SettingsResponse&);
    void LoginAutoHandler(const SettingsResponse&);
    void LoginManualHandler(const SettingsResponse&);
    void LogoutHandler(const SettingsResponse&);

    // ---- progress
    void SaveLocalState(int32_t level);
    void SaveState(int level) override { SaveLocalState(level); }
    int32_t LoadAndCompareLocalState(int32_t level) const;
    void LoadGameStateComplete(int levelId);
    void AppStateRemoved();
    // How many levels the game has: the running Screenplay's, else the length
    // of the level list of the Screenplay in the game scene's file (read, not
    // built; an object's children are searched, templates are not). Empty when
    // neither tells.
    std::optional<int32_t> LevelCount() const;

    // ---- level timing, for the Screenplay
    void StartStopwatch(int levelIndex) override;
    double StopStopwatch(int levelIndex) override;
    void StoreLevelTime(int levelIndex, double seconds) override;
    void TrackLevel(int level, double seconds) override;

    // Back to the state of a fresh start (tests).
    static void ResetForNewRun() { SI = nullptr; }

  private:
    Home* PresentHome() const;
    void HideSettings();
    // Whether `level` is one of the game's levels; when not, warns that the
    // level `whose` ("Stored", "Remote", "Start") is ignored.
    bool IsLevel(int32_t level, std::string_view whose) const;
    // Once for each text in a row: a stored value is read again at every
    // token and login event.
    void WarnOnce(const std::string& text) const;
    mutable std::string warned_;
};

}  // namespace Game
