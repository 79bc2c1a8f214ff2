#include "game/core/target_base.h"

#include "engine/physics2d/physics2d.h"
#include "game/core/target.h"

namespace Game {

Engine::Collider2D* TargetBase::Collider() const { return GetComponent<Engine::Collider2D>(); }

const Engine::Object* TargetBase::Transform() const {
    Engine::Collider2D* collider = Collider();
    // Falls back to the module's own object, so this default does not return null.
    return collider ? &collider->object() : &object();
}

// The nearest target at or above the module when it reports, looked for then
// rather than handed down by the target that steps it: a report may come
// frames after its step (an animation's end, a micro game's result), with no
// target on the way; the target that stepped a module is not always its
// nearest (one whose module lies beneath a target nested in it); and modules
// have no common Awake in which to find it once. The walk up is a few objects.
void TargetBase::Command(Type::Condition conditionNow) {
    if (Target* target = GetComponentInParent<Target>())
        target->CommandFromTargetBase(conditionNow);
}

void TargetBase::Back(Type::ButtonDashboard action, bool force) {
    if (Target* target = GetComponentInParent<Target>()) target->Back(action, force);
}

}  // namespace Game

namespace Game {

void TargetBase::ApplyVisibility(const Data::StateTarget& state) {
    bool available = IsYes(state.available);
    // Undefined counts as not Yes: available Undefined with interactive Yes gives false for both.
    Available(available);
    Interactive(available && IsYes(state.interactive));
}

}  // namespace Game
