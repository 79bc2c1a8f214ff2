// A fixture for micro games: one view screen holding one target, "Game", whose
// module is a MicroGame with the game beneath it. The target's reports create
// items named after their condition ("Finish", "Fail"), so Reports() reads
// them back; Leave() and Return() go to another screen and back, so that the
// game is saved and restored as a player leaving it would have it.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "game/core/screen.h"
#include "game/microgame/micro_game.h"
#include "tests/game/fakes.h"

namespace Testing {

class MicroGameFixture : public GameFixture {
  protected:
    // `game`: the JSON of the game's object (one object: name, components,
    // children), placed under the target's module object. `targetFields`:
    // more members of the ConfigTarget (a trigger, for instance).
    void StartGame(const std::string& game, const std::string& targetFields = "",
                   const GameParts& parts = {}) {
        Asset("ConfigLevel", "Level1", R"("start": "Room")");
        Asset("ConfigScreen", "Room", R"("screen": "View")");
        Asset("ConfigScreen", "Hall", R"("screen": "View")");
        Asset("ConfigCollectible", "Finish");
        Asset("ConfigCollectible", "Fail");
        Asset("ConfigMicroGame", "TheGame");
        std::string config = R"("commandLocal": [
            {"condition": "Finish", "command": "Create", "create": "Finish"},
            {"condition": "Fail", "command": "Create", "create": "Fail"}])";
        if (!targetFields.empty()) config = targetFields + ", " + config;
        Asset("ConfigTarget", "Game", config);
        Scene("Room",
              R"({"objects": [{"name": "Room", "components": [{"type": "Screen", "config": "Room"}],
            "children": [{"name": "Game", "components": [{"type": "Target", "config": "Game"}],
              "children": [{"name": "Module", "components": [
                {"type": "Game.MicroGame.MicroGame", "config": "TheGame"},
                {"type": "BoxCollider2D", "size": [1, 1]}],
                "children": [)" +
                  game + "]}]}]}]}");
        Scene(
            "Hall",
            R"({"objects": [{"name": "Hall", "components": [{"type": "Screen", "config": "Hall"}]}]})");
        Start(parts);
        Reports();
    }

    Game::MicroGame::MicroGame* Host() {
        Game::Target* t = TargetNamed("Game");
        return t ? dynamic_cast<Game::MicroGame::MicroGame*>(t->targetBase.Get()) : nullptr;
    }
    template <typename T>
    T* GameOf() {
        return Find<T>();
    }
    // Presses the target (its collider is the module's 1 x 1 box at the origin
    // unless the game moved it): the first press starts the game.
    void PressTarget() {
        Game::Target* t = TargetNamed("Game");
        ASSERT_NE(t, nullptr);
        t->Step(true);
        Frames(1);
    }
    // The target's reports since the last call.
    std::vector<std::string> Reports() {
        auto* inventory = Find<FakeInventory>();
        std::vector<std::string> out;
        if (!inventory) return out;
        for (auto& c : inventory->calls)
            if (c.rfind("Add ", 0) == 0) out.push_back(c.substr(4, c.find(' ', 4) - 4));
        inventory->calls.clear();
        inventory->items.clear();
        inventory->configs.clear();
        return out;
    }
    // The saved custom string of the game's target on the current screen.
    std::string SavedCustom() {
        auto screen = Saved("Room");
        if (!screen) return {};
        auto* entry = screen->stateTarget.Find("Game");
        return entry && entry->stateCustom ? *entry->stateCustom : std::string();
    }
    // Replaces the saved custom string of the game's target (the screen must
    // have been left, so that its state is recorded).
    void SetSavedCustom(const std::string& text) {
        auto screen = Saved("Room");
        ASSERT_TRUE(screen && screen->stateTarget.Find("Game"));
        screen->stateTarget.Find("Game")->stateCustom = text;
    }
    // Leaves as the back button does (the screen records its state, then goes)
    // and comes back (the screen restores it).
    void Leave() {
        if (Game::Screen* screen = Current()) screen->SaveState();
        GoTo("Hall");
    }
    void Return() { GoTo("Room"); }
    // Comes back and stops in the frame the screen started (restored its state).
    void ReturnToStart() { GoTo("Room", true); }
    void GoTo(const std::string& screen, bool untilStarted = false) {
        screenplay->sceneNavigate = Game::SceneNavigate(Game::Navigate::Scene, screen);
        screenplay->Navigator();
        for (int i = 0; i < 90 && !(untilStarted && CurrentName() == screen); ++i) Frames(1);
    }
    // Audio lines of the micro-game and voice channels since the last call.
    std::vector<std::string> Sounds() {
        auto& audio = Engine::Audio::Of(*world);
        std::vector<std::string> out;
        for (auto& line : audio.Lines())
            if (line.find("Speaker/MicroGame") != std::string::npos ||
                line.find("Speaker/Voice") != std::string::npos)
                out.push_back(line);
        audio.ClearEvents();
        return out;
    }
    // Adds a silent clip media/NAME.wav and its AudioClip asset.
    void Clip(const std::string& name, int milliseconds = 100) {
        files.Add("media/" + name + ".wav",
                  SilentWav(static_cast<uint32_t>(milliseconds) * 8));  // 8000 Hz
    }
};

}  // namespace Testing
