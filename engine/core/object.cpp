#include "engine/core/object.h"

#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace Engine {

// ---- Component

World& Component::world() const {
    World* world = object().world();
    assert(world && "a component used on an object that is in no world");
    return *world;
}

bool Component::IsActiveAndEnabled() const {
    return enabled && object_ && !object_->IsBeingDestroyed() && object_->ActiveInHierarchy();
}

void Component::Invoke(std::string name, float delaySeconds, std::function<void()> call) {
    world().Invoke(*this, std::move(name), delaySeconds, std::move(call));
}
void Component::CancelInvoke(std::string_view name) { world().CancelInvoke(*this, name); }
void Component::CancelAllInvokes() { world().CancelInvokes(*this); }
bool Component::IsInvoking(std::string_view name) const { return world().IsInvoking(*this, name); }

RoutineId Component::StartRoutine(Routine routine) {
    return world().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { world().StopRoutine(*this, id); }
void Component::StopAllRoutines() { world().StopRoutines(*this); }

std::string_view Component::TypeName() const {
    const TypeInfo* info = Registry::Instance().Find(std::type_index(typeid(*this)));
    return info ? std::string_view(info->qualifiedName) : std::string_view("Component");
}

std::string Component::TextForm() const {
    return object().name + " (" + std::string(TypeName()) + ")";
}

// ---- Object

Object::Object(std::string n) : name(std::move(n)) {}

Object::~Object() = default;

Object& Object::CreateChild(std::string childName) {
    auto child = std::make_unique<Object>(std::move(childName));
    child->parent_ = this;
    child->Bind(world_, nullptr);
    children_.push_back(std::move(child));
    return *children_.back();
}

void Object::Bind(World* world, Scene* scene) {
    world_ = world;
    scene_ = scene;
    for (auto& child : children_) child->Bind(world, nullptr);
}

void Object::SetParent(Object* newParent) {
    if (newParent == parent_) return;
    for (Object* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    std::unique_ptr<Object> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (it->get() == this) {
                self = std::move(*it);
                siblings.erase(it);
                break;
            }
        }
    } else if (scene_) {
        self = scene_->ReleaseRoot(*this);
    }
    if (!self) return;
    Scene* homeScene = scene();
    if (newParent) {
        parent_ = newParent;
        Bind(newParent->world_, nullptr);
        newParent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        Scene* target = homeScene;
        if (target) target->AdoptRoot(std::move(self));
    }
}

void Object::SetParent(Object* newParent, bool worldPositionStays) {
    Object* before = parent_;
    if (!worldPositionStays || newParent == before) {
        SetParent(newParent);
        return;
    }
    Vector3 position = WorldPosition();
    float rotation = WorldRotation();
    Vector2 scale = LossyScale();
    SetParent(newParent);
    if (parent_ != newParent) return;  // refused: a cycle, or not in a tree
    float parentRotation = parent_ ? parent_->WorldRotation() : 0;
    Vector2 parentScale = parent_ ? parent_->LossyScale() : Vector2{1, 1};
    transform.localRotation = rotation - parentRotation;
    // Per axis, as LossyScale is; a parent flattened to 0 leaves the scale as it was.
    if (parentScale.x != 0) transform.localScale.x = scale.x / parentScale.x;
    if (parentScale.y != 0) transform.localScale.y = scale.y / parentScale.y;
    SetWorldPosition(position);
}

Scene* Object::scene() const {
    const Object* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

Object* Object::FindChild(std::string_view childName) const {
    for (auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

Object* Object::FindPath(std::string_view path) const {
    const Object* o = this;
    while (!path.empty() && o) {
        auto slash = path.find('/');
        o = o->FindChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(o);
}

Object& Object::Root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

std::string Object::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

bool Object::ActiveInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void Object::MarkDestroying() {
    destroying_ = true;
    for (auto& child : children_) child->MarkDestroying();
}

void Object::Attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    components_.push_back(std::move(component));
}

// 2D affine placement: scale, then rotate, then translate, parent after child.
namespace {
Vector2 Apply(const Transform& t, Vector2 p) {
    float rad = t.localRotation * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    float x = p.x * t.localScale.x, y = p.y * t.localScale.y;
    return {x * c - y * s + t.localPosition.x, x * s + y * c + t.localPosition.y};
}
Vector2 Unapply(const Transform& t, Vector2 p) {
    float rad = -t.localRotation * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    float x = p.x - t.localPosition.x, y = p.y - t.localPosition.y;
    float rx = x * c - y * s, ry = x * s + y * c;
    return {t.localScale.x != 0 ? rx / t.localScale.x : 0,
            t.localScale.y != 0 ? ry / t.localScale.y : 0};
}
}  // namespace

Vector2 Object::TransformPoint(Vector2 local) const {
    Vector2 p = local;
    for (const Object* o = this; o; o = o->parent_) p = Apply(o->transform, p);
    return p;
}

Vector2 Object::InverseTransformPoint(Vector2 world) const {
    Vector2 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    return Unapply(transform, p);
}

Vector3 Object::WorldPosition() const {
    Vector2 p = parent_ ? parent_->TransformPoint(transform.localPosition.xy())
                        : transform.localPosition.xy();
    float z = 0;
    for (const Object* o = this; o; o = o->parent_) z += o->transform.localPosition.z;
    return {p.x, p.y, z};
}

void Object::SetWorldPosition(Vector3 p) {
    float parentZ = 0;
    for (const Object* o = parent_; o; o = o->parent_) parentZ += o->transform.localPosition.z;
    Vector2 local = parent_ ? parent_->InverseTransformPoint(p.xy()) : p.xy();
    transform.localPosition = {local.x, local.y, p.z - parentZ};
}

Vector2 Object::LossyScale() const {
    Vector2 s{1, 1};
    for (const Object* o = this; o; o = o->parent_)
        s = {s.x * o->transform.localScale.x, s.y * o->transform.localScale.y};
    return s;
}

float Object::WorldRotation() const {
    float r = 0;
    for (const Object* o = this; o; o = o->parent_) r += o->transform.localRotation;
    return r;
}

}  // namespace Engine
