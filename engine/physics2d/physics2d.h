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
// OverlapPointAllShared gives everyone who asks about one point (the pointer's
// readers) the answer of one query. The answer is kept while the point and the
// colliders' order stay as they were; a collider whose part in it may have
// changed since (enabled or disabled, its shape edited, its object or one above
// it moved, turned, scaled, (de)activated or given another parent, or being
// destroyed) is tested again alone, within a frame too; another point, or a
// collider added or removed, makes a new query. So each reader sees what a
// query of its own would have found at that moment.
//
// Trigger contacts: once per frame, in the advance stage, every pair of
// colliders (on different objects, at least one a trigger) that begins to
// touch calls OnTriggerEnter(other) on every component of each of the two
// objects, and every such pair that stops touching (apart again, or one of the
// colliders disabled or its object deactivated) calls OnTriggerExit(other) the
// same way at the next pass, before that pass's begins. A collider being
// destroyed is not live, so a pass before its removal ends its contacts; one
// removed first (destroyed after the frame's pass, or unloaded with its scene)
// ends them silently: there is no other left to tell about.
// A pair swept through in one move begins, and ends at the next pass unless it
// still overlaps. Contacts are continuous: each collider's move since the previous
// advance is swept (as a translation of its shape as it is now), so that a
// fast mover or a long frame cannot pass through a thin trigger unnoticed; a
// pair that touched somewhere along the way counts, even when it no longer
// overlaps at the end. Within a pass, contacts are told in the order of their
// first touch along the move (ties, and contacts that were not swept, in tree
// order). During the hooks, ContactOf tells where along the move the first
// touch was, and ContactPass which pass is telling. Sweeps use convex shapes: a concave polygon
// sweeps as its convex hull, a circle as the 16-gon around it. A collider that was not live at the
// previous advance (new, enabled again, its object activated) does not sweep, and moves made inside
// the hooks are not swept either: they place.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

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
    // Appends the numbers its shape is made of, in its object's space (the
    // offset included): equal numbers, the same shape.
    virtual void ShapeKey(std::vector<float>& out) const = 0;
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
    void ShapeKey(std::vector<float>& out) const override;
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
    void ShapeKey(std::vector<float>& out) const override;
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
    void ShapeKey(std::vector<float>& out) const override;
};

// Where, along the frame's move, a contact that begins in this advance first touched.
struct Contact2D {
    // Fraction of the move (0..1) at the first touch; 1 when nothing was swept.
    float time = 1;
    // How far the asking collider went on past the first touch, relative to the
    // other one, in world units: subtract it to put it back at the touch.
    Vector2 overshoot;
};

class Physics2D : public System {
  public:
    static Physics2D& Of(World& world);

    // Every live collider containing the point, in tree order.
    static std::vector<Collider2D*> OverlapPointAll(const World& world, Vector2 point);
    // The first of those, or null.
    static Collider2D* OverlapPoint(const World& world, Vector2 point);
    // OverlapPointAll's answer, shared (see the top of this file). The list
    // stays as it is until the next call.
    static const std::vector<Collider2D*>& OverlapPointAllShared(const World& world, Vector2 point);
    // How many point queries the world has run (calls of OverlapPointAll and
    // OverlapPoint, and shared calls that looked afresh) and how many times a
    // collider was tested against a point (by any of them, a shared call's
    // tests of what changed included): what measurements and tests count.
    static uint64_t PointQueries(const World& world);
    static uint64_t PointTests(const World& world);
    // The two colliders' shapes share a point.
    static bool Overlap(const Collider2D& a, const Collider2D& b);
    // The earliest fraction t of the move (0..1) at which `a` shifted by
    // t x `moveA` from `a - moveA`, and `b` likewise, touch; none when they
    // never do. Both shapes are taken as they are now, convex (see above).
    static std::optional<float> SweepTime(const Collider2D& a, Vector2 moveA, const Collider2D& b,
                                          Vector2 moveB);
    // Inside OnTriggerEnter: the contact of a collider of `self` with `other`
    // that began in this advance. None at any other time.
    static std::optional<Contact2D> ContactOf(const World& world, const Object& self,
                                              const Collider2D& other);
    // Inside OnTriggerEnter: the number of the contact pass telling it (one per
    // advance, rising), so that a listener can tell contacts of one pass from the
    // next's. None outside the hooks.
    static std::optional<uint64_t> ContactPass(const World& world);
    // Runs `call` once, at the end of the next contact pass (in this frame's
    // advance stage if it is still to come, else in the next frame's), while
    // `owner` lives. A mover that arrives says so through it, so that a contact
    // along its last step is told before the arrival, whatever the order in
    // which the tweens and the physics advance.
    void AfterNextContacts(Component& owner, std::function<void()> call);

    void BeginFrame(World& world) override;
    void Advance(World& world) override;

  private:
    friend class Collider2D;
    Physics2D() = default;
    const std::vector<Collider2D*>& Ordered(const World& world);
    void Add(Collider2D& c);
    void Remove(Collider2D& c);

    std::vector<Collider2D*> members_;  // awoken and not destroyed, in no order
    std::vector<Collider2D*> ordered_, previous_;
    bool dirty_ = true;
    uint64_t order_ = 0;  // rises whenever ordered_ changes
    std::set<std::pair<const Collider2D*, const Collider2D*>> touching_;
    // Each live collider's centre at the end of the previous advance.
    std::unordered_map<const Collider2D*, Vector2> lastCenter_;
    struct Begun {
        float time;
        Vector2 moveA, moveB;  // of the pair's first and second collider
    };
    std::map<std::pair<const Collider2D*, const Collider2D*>, Begun> begun_;  // during the hooks
    struct Waiting {
        std::weak_ptr<char> alive;
        std::function<void()> call;
    };
    std::vector<Waiting> afterContacts_;
    uint64_t pass_ = 0;
    bool telling_ = false;
    uint64_t pointQueries_ = 0, pointTests_ = 0;
    // The shared query's last answer, and what it read of each collider of
    // ordered_ (in that order) to find it.
    struct Link {  // an object on the way from a collider's object to its root
        const Object* object;
        bool active;
        Transform transform;
    };
    struct Read {
        bool enabled = false, destroying = false;
        uint32_t links = 0, numbers = 0;  // its runs in links and numbers below
    };
    struct Shared {
        bool valid = false;
        Vector2 point;
        uint64_t order = 0;
        std::vector<Collider2D*> hits;
        std::vector<Read> reads;
        std::vector<Link> links;
        std::vector<float> numbers, scratch;
        std::vector<char> inside;  // per collider of ordered_: live and containing the point
        // Reads what decides each collider's answer, as it is now.
        void Record(const std::vector<Collider2D*>& ordered);
        // Whether what Record read of `c` (as `r`, its runs beginning at
        // `link` and `number`) is as it was.
        bool Unchanged(const Collider2D& c, const Read& r, size_t link, size_t number);
    } shared_;
};

}  // namespace Engine
