// Micro games: small games that a target hosts. The target sees one behaviour
// module, MicroGame; the game itself is a component beneath it that implements
// IMicroGame and talks back through MicroGameBase.
//
// The first step of the target starts the game (its collider goes off); every
// later report of the game becomes the target's Finish or Fail command. The
// game's progress travels as a string in the target's saved state: each game
// keeps a small record (its Mode and a few fields) written as JSON by the
// field-mapping writer (state_custom.h). What such games share, from creation
// to restore, is their skeleton (mode_game.h); each game writes only its rules.
//
// Each game lives in a folder of its own (game/microgame/<game>/) with its
// records, its components and its Register function; register.cpp lists them.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "game/core/target_base.h"
#include "game/data/types.h"
#include "game/microgame/config.h"
#include "game/services/user_input.h"

namespace Engine {
class AudioClip;
class PolygonCollider2D;
}  // namespace Engine

namespace Game {
class Speaker;
}

namespace Game::MicroGame {

class IMicroGame {
  public:
    virtual ~IMicroGame() = default;
    // Enters the game's gameplay mode.
    virtual void Play() = 0;
    // The game's progress as a string (live positions copied into the record first).
    virtual std::string GetStateCustom() = 0;
    // Restores the game from such a string; an empty one leaves it as created.
    virtual void SetStateCustom(const std::string& state) = 0;
};

class MicroGame : public TargetBase {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.MicroGame";

    const Data::ConfigMicroGame* config = nullptr;  // authored; names the object only
    IMicroGame* microGame = nullptr;                // the first game at or beneath this object

    template <typename F>
    static void Fields(F& f) {
        f("config", &MicroGame::config);
    }

    void Awake() override;

    std::string GetStateCustom() const override;
    void SetState(const Data::StateTarget& state) override;
    void AutoTrigger() override;
    void Step(bool successful) override;

    // The name a report about this game uses: the enclosing target's config
    // name, else the object's name.
    std::string TargetName() const;

  private:
    // The game while its component lives, else null.
    IMicroGame* Game() const { return gameAlive_.expired() ? nullptr : microGame; }
    void DisableCollider();
    std::weak_ptr<char> gameAlive_;
};

// The base of every game component: how a game reports and speaks.
class MicroGameBase : public Engine::Component, public IMicroGame {
  public:
    // Reports the end of play to the enclosing MicroGame (Finish or Fail).
    void Step(bool successful);
    // Shows or hides the screen's dashboard back button.
    void Back(Type::ButtonDashboard action, bool force);

  protected:
    // The Screenplay's mixer, or null in a scene without one: game sounds go
    // on Type::Mix::MicroGame, spoken lines on Type::Mix::Voice.
    static Speaker* TheSpeaker();
    // Speaks `line` on the Voice channel (no loop, volume 1, pitch 1), in
    // place of the line speaking; no line, or no mixer, says nothing.
    static void Speak(const Engine::AudioClip* line);
    // The enclosing MicroGame's report name (see MicroGame::TargetName).
    std::string TargetName() const;
    // Whether the enclosing MicroGame's target was started (its step is past
    // 0): nothing calls Play again, so a game made afresh then (a saved state
    // refused) goes on into play itself.
    bool TargetStarted() const;
};

// A part the player works through its own polygon collider, which the game
// switches on and off: a disabled collider cannot be hit by the point query
// of UserInput.
class ColliderPart : public Engine::Component {
  public:
    Engine::Ref<Engine::PolygonCollider2D> polygonCollider2D;

    bool Collider() const;
    void Collider(bool value) { UpdateCollider(value); }
    // Looks the collider up first when the reference is empty.
    void UpdateCollider(bool state);
};

// The press button several games share: each game has its own class named
// Button in its namespace, deriving from this one, whose Pressed() calls the
// game's Action. Whether a press can happen at all is the game's choice,
// through UpdateCollider.
class ButtonBase : public ColliderPart {
  public:
    std::unique_ptr<UserInput> userInput;

    void Awake() override;
    void Update() override;

  protected:
    // A press on the button's own transform this frame.
    virtual void Pressed() = 0;
};

}  // namespace Game::MicroGame
