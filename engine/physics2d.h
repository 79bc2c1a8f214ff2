// 2D colliders, point queries and trigger contacts.
//
// A collider's shape is given in its object's space (offset, size, radius,
// points) and follows the object's world transform: boxes and polygons turn,
// scale and shear with it; circles stay round, scaled by the larger axis.
// Points on an edge count as inside.
//
// Queries report enabled colliders on active objects that have awoken, in tree
// order: scenes in load order, objects depth first in authoring order,
// colliders in the order they were added. Triggers are reported too.
//
// Trigger contacts: once per frame, in the advance stage, every pair of
// overlapping colliders (on different objects, at least one a trigger) that
// did not overlap the frame before calls OnTriggerEnter(other) on every
// component of each of the two objects.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/world.h"

namespace Engine {

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vector2 offset;

    // The point (world units) lies inside.
    virtual bool OverlapPoint(Vector2 world) const = 0;
    // The centre of the shape, in world units.
    virtual Vector2 Center() const;
    // The outline in world units (circles: centre and radius instead).
    virtual std::vector<Vector2> WorldOutline() const = 0;
    virtual bool IsCircle(Vector2& centre, float& radius) const;
    // Enabled, on an active object, and taking part in queries.
    bool IsLive() const;

    void Awake() override;
    void OnDestroy() override;
};

class BoxCollider2D : public Collider2D {
public:
    static constexpr std::string_view kTypeName = "Engine.BoxCollider2D";
    Vector2 size{1, 1};

    template <typename F>
    static void Fields(F& f) {
        f("size", &BoxCollider2D::size);
        f("offset", &BoxCollider2D::offset);
        f("isTrigger", &BoxCollider2D::isTrigger);
        f("enabled", &BoxCollider2D::enabled);
    }
    bool OverlapPoint(Vector2 world) const override;
    std::vector<Vector2> WorldOutline() const override;
};

class CircleCollider2D : public Collider2D {
public:
    static constexpr std::string_view kTypeName = "Engine.CircleCollider2D";
    float radius = 0.5f;

    template <typename F>
    static void Fields(F& f) {
        f("radius", &CircleCollider2D::radius);
        f("offset", &CircleCollider2D::offset);
        f("isTrigger", &CircleCollider2D::isTrigger);
        f("enabled", &CircleCollider2D::enabled);
    }
    bool OverlapPoint(Vector2 world) const override;
    std::vector<Vector2> WorldOutline() const override;
    bool IsCircle(Vector2& centre, float& radius) const override;
    float WorldRadius() const;
};

// Any simple polygon, convex or not; fewer than three points contain nothing.
class PolygonCollider2D : public Collider2D {
public:
    static constexpr std::string_view kTypeName = "Engine.PolygonCollider2D";
    std::vector<Vector2> points;

    template <typename F>
    static void Fields(F& f) {
        f("points", &PolygonCollider2D::points);
        f("offset", &PolygonCollider2D::offset);
        f("isTrigger", &PolygonCollider2D::isTrigger);
        f("enabled", &PolygonCollider2D::enabled);
    }
    bool OverlapPoint(Vector2 world) const override;
    std::vector<Vector2> WorldOutline() const override;
    Vector2 Center() const override;
};

class Physics2D : public System {
public:
    static Physics2D& Of(World& world);

    // Every live collider containing the point, in tree order.
    static std::vector<Collider2D*> OverlapPointAll(const World& world, Vector2 point);
    // The first of those, or null.
    static Collider2D* OverlapPoint(const World& world, Vector2 point);
    // The two colliders' shapes share a point.
    static bool Overlap(const Collider2D& a, const Collider2D& b);

    void BeginFrame(World& world) override;
    void Advance(World& world) override;

private:
    friend class Collider2D;
    Physics2D() = default;
    const std::vector<Collider2D*>& Ordered(const World& world);
    void Add(Collider2D& c);
    void Remove(Collider2D& c);

    std::vector<Collider2D*> members_;  // awoken and not destroyed, in no order
    std::vector<Collider2D*> ordered_;
    bool dirty_ = true;
    std::set<std::pair<const Collider2D*, const Collider2D*>> touching_;
};

}  // namespace Engine
