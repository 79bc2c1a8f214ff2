// Scene objects and their components.
//
// An Object is a node of a scene tree: a name, an active flag, a transform and
// components. Components carry behaviour; the World calls their hooks in a fixed
// order (see world.h). Lookups walk the tree depth first in authoring order.
#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/world_local.h"

namespace Engine {

class World;
class Scene;
class Object;
class Routine;
class Collider2D;
class Renderer;
struct AnimationEventArg;

using RoutineId = int;

// Local placement relative to the parent. Rotation is in degrees about z.
struct Transform {
    Vector3 localPosition;
    float localRotation = 0;
    Vector3 localScale{1, 1, 1};
};

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // A component is used on its object; calling these without one is a
    // programming error, caught in debug builds.
    Object& object() const {
        assert(object_ && "a component used before it is attached to an object");
        return *object_;
    }
    World& world() const;
    // Enabled and on an object active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const;
    bool enabled = true;

    // Lifecycle hooks. Awake: created, the whole tree it came with exists.
    // Start: first activation, before its first Update. OnDestroy: last call.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTriggerEnter(Collider2D& /*other*/) {}
    // A touching pair stopped touching: apart again, or one collider disabled
    // or its object deactivated (engine/physics2d.h).
    virtual void OnTriggerExit(Collider2D& /*other*/) {}
    virtual void OnDestroy() {}
    // An animation event of the animator on this object (engine/animator.h):
    // true when this component has the operation `name` and ran it.
    virtual bool OnAnimationEvent(std::string_view /*name*/, const AnimationEventArg& /*arg*/) {
        return false;
    }
    // Renderers (engine/visual.h) say so: the draw list finds them every frame without a cast.
    virtual const Renderer* AsRenderer() const { return nullptr; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    // Delayed calls by name, on game time; stopped with the component.
    void Invoke(std::string name, float delaySeconds, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelAllInvokes();
    bool IsInvoking(std::string_view name) const;

    // Stepwise routines, resumed once per frame; stopped with the component.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // "ObjectName (Qualified.TypeName)", the text form logs show.
    std::string TextForm() const;
    std::string_view TypeName() const;
    std::weak_ptr<char> LifetimeToken() const { return lifetime_.Token(); }

  private:
    friend class Object;
    friend class World;
    Object* object_ = nullptr;
    Lifetime lifetime_;
    bool awoken_ = false;
    bool started_ = false;
};

class Object {
  public:
    explicit Object(std::string name = "Object");
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    std::string name;
    Transform transform;

    // Hierarchy.
    Object* parent() const { return parent_; }
    // The root object above this one (itself when it has no parent).
    Object& Root();
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Object& CreateChild(std::string childName);
    // Moves this object under a new parent (null: a root of its scene), keeping local values.
    void SetParent(Object* newParent);
    // The same; with worldPositionStays its local values change instead, so that
    // its world position, rotation and scale stay where they were.
    void SetParent(Object* newParent, bool worldPositionStays);
    Object* FindChild(std::string_view childName) const;
    // "Root/Child/Grandchild" below this object.
    Object* FindPath(std::string_view path) const;
    std::string Path() const;
    Scene* scene() const;
    World* world() const { return world_; }

    // Activity.
    bool activeSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active) { active_ = active; }
    bool IsBeingDestroyed() const { return destroying_; }

    // World-space placement derived from the hierarchy (2D affine, z passed through).
    Vector3 WorldPosition() const;
    void SetWorldPosition(Vector3 p);
    Vector2 LossyScale() const;
    float WorldRotation() const;
    Vector2 TransformPoint(Vector2 local) const;
    Vector2 InverseTransformPoint(Vector2 world) const;

    // Components. One is made with this object's world running (world_local.h).
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        WorldSlots::Entered making(world_);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    void Attach(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The first T on this object or beneath it, depth first in authoring order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        return FindBelow<T>(includeInactive);
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        if (includeInactive || ActiveInHierarchy()) CollectBelow(out, includeInactive);
        return out;
    }
    // The nearest T at or above this object.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    std::weak_ptr<char> LifetimeToken() const { return lifetime_.Token(); }

  private:
    friend class World;
    friend class Scene;

    template <typename T>
    T* FindBelow(bool includeInactive) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_) {
            if (!includeInactive && !child->active_) continue;
            if (auto* t = child->FindBelow<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    void CollectBelow(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : children_) {
            if (!includeInactive && !child->active_) continue;
            child->CollectBelow(out, includeInactive);
        }
    }
    void Bind(World* world, Scene* scene);
    void MarkDestroying();

    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only; children ask their root
    World* world_ = nullptr;
    bool active_ = true;
    bool destroying_ = false;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime lifetime_;
};

template <typename T>
T* Component::GetComponent() const {
    return object().GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object().GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return object().GetComponentInParent<T>();
}

}  // namespace Engine
