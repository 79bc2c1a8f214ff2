// The contract of every behaviour module: what a target asks of the module it
// carries. A module owns the step counter and everything the object shows and
// does; it reports outcomes by asking its target to raise a command envelope.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "game/data/state.h"
#include "game/data/types.h"
#include "game/services/user_input.h"

namespace Engine {
class Collider2D;
}

namespace Game {

class TargetBase : public Engine::Component, public GroundPressBlocker {
  public:
    // The module's step index, recorded in the save state.
    int32_t CurrentStep = 0;

    // The overridable operations, in this order.
    // The area the player touches: by default the 2D collider on the module's object.
    virtual Engine::Collider2D* Collider() const;
    // What input hit tests use: by default the object of Collider() (or this object).
    virtual const Engine::Object* Transform() const;
    // The module's own state for the save state; SetState gets it back in stateCustom.
    virtual std::string GetStateCustom() const { return {}; }
    // Applies a recorded entry: step, own state, availability and interactivity.
    virtual void SetState(const Data::StateTarget& /*state*/) {}
    // Shows or hides the module; hidden modules take no input.
    virtual void Available(bool /*available*/) {}
    virtual void Interactive(bool /*interactive*/) {}
    // Runs on screen entry for Auto targets.
    virtual void AutoTrigger() {}
    // Advances one step; when the step is complete, calls Command.
    virtual void Step(bool /*successful*/) {}

    // Asks the nearest target above to raise its envelope with this condition.
    void Command(Type::Condition conditionNow);
    // Asks for the view's back button to be shown or hidden.
    void Back(Type::ButtonDashboard action, bool force);

  protected:
    // Visibility and input from a recorded entry: shown when available is Yes,
    // taking input when interactive is Yes too.
    void ApplyVisibility(const Data::StateTarget& state);
};

}  // namespace Game
