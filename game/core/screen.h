// A Screen: the root of one screen sub-scene. When its sub-scene has loaded it
// registers its targets, becomes the Screenplay's current screen, brings its
// targets into their saved state, runs auto triggers, places the character and
// starts its sounds; while current it carries out the local commands routed to
// it, evaluates its conditions and records its state.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "game/core/commands.h"
#include "game/core/config.h"
#include "game/core/links.h"
#include "game/core/target.h"
#include "game/data/ordered_map.h"
#include "game/data/state.h"

namespace Game {

class Screen : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Screen";

    const Data::ConfigScreen* config = nullptr;                 // authored
    Engine::Ref<IPuppeteer> Puppeteer;                          // on places
    Data::OrderedMap<std::string, Engine::Ref<Target>> target;  // registration order
    Engine::Ref<IButtonBack> buttonBack;

    template <typename F>
    static void Fields(F& f) {
        f("config", &Screen::config);
    }

    void Start() override;
    void Update() override;

    void RegisterChildren();
    void UpdateDashboard();
    void MaintainState();
    void SaveState();
    void MergeState(Data::StateScreen& stateScreen);
    void LoadState(const Data::StateScreen& stateScreen);
    void ProcessAutoTriggers();
    void ScreenCondition();
    void CommandScreen();
    void CommandOverwrite(const CommandLocal& command);
    void CommandStep(const Data::ConfigTarget* subject);
    void CommandReset(const Data::ConfigTarget* subject);
    void ButtonBack(Type::ButtonDashboard action, bool force);

    bool IsPlace() const { return config && config->screen == Type::Screen::Place; }
    bool IsView() const { return config && config->screen == Type::Screen::View; }
    // "{name} [ {kind} ]", as the editor shows a configured screen.
    std::string DisplayName() const;

  private:
    Target* Find(const Data::ConfigTarget* subject);
};

}  // namespace Game
