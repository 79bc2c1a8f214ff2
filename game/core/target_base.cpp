#include "game/core/target_base.h"

#include "engine/physics2d/physics2d.h"
#include "game/core/target.h"

namespace Game {

Engine::Collider2D* TargetBase::Collider() const { return GetComponent<Engine::Collider2D>(); }

const Engine::Object* TargetBase::Transform() const {
    Engine::Collider2D* collider = Collider();
    return collider ? &collider->object() : &object();
}

void TargetBase::Command(Type::Condition conditionNow) {
    if (Target* target = GetComponentInParent<Target>()) target->CommandFromTargetBase(conditionNow);
}

void TargetBase::Back(Type::ButtonDashboard action, bool force) {
    if (Target* target = GetComponentInParent<Target>()) target->Back(action, force);
}

}  // namespace Game

namespace Game {

void TargetBase::ApplyVisibility(const Data::StateTarget& state) {
    bool available = IsYes(state.available);
    Available(available);
    Interactive(available && IsYes(state.interactive));
}

}  // namespace Game
