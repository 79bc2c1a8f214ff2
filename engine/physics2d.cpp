#include "engine/physics2d.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Engine {

namespace {

// Positive when b points counter-clockwise of a, negative when clockwise, zero when parallel; the
// side tests and the hull rely on this sign.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len2 = Dot(ab, ab);
    // The clamp keeps the nearest point on the segment: for p (5,1), a (0,0), b (2,0), the raw t
    // is 10/4 = 2.5, so it becomes 1 and the distance is measured to b. A segment of zero length
    // uses t = 0, which avoids dividing by zero and measures to a.
    float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).Length();
}

// Inside or on the outline (even-odd rule, edges inclusive).
bool InPolygon(const std::vector<Vector2>& poly, Vector2 p) {
    size_t n = poly.size();
    if (n < 3) return false;
    constexpr float kEdge = 1e-5f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vector2 a = poly[i], b = poly[j];
        // Edges are settled before the parity count, which could go either way for a point lying
        // on the outline.
        if (DistanceToSegment(p, a, b) <= kEdge) return true;
        // The mixed > comparison counts a vertex shared by two edges once and skips horizontal
        // edges, so b.y - a.y cannot be zero in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    // d1 and d2 tell on which side of ab the points c and d lie, d3 and d4 on which side of cd the
    // points a and b lie. Strictly opposite signs in both pairs mean a proper crossing.
    float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
    float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    constexpr float kEdge = 1e-5f;
    // Shared endpoints, T-junctions and collinear overlaps give zero cross products and fail the
    // strict test above; in each of them some endpoint lies on the other segment.
    return DistanceToSegment(c, a, b) <= kEdge || DistanceToSegment(d, a, b) <= kEdge ||
           DistanceToSegment(a, c, d) <= kEdge || DistanceToSegment(b, c, d) <= kEdge;
}

bool PolygonsOverlap(const std::vector<Vector2>& p, const std::vector<Vector2>& q) {
    if (p.size() < 3 || q.size() < 3) return false;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = 0; j < q.size(); ++j)
            if (SegmentsCross(p[i], p[(i + 1) % p.size()], q[j], q[(j + 1) % q.size()]))
                return true;
    // With no edges meeting, the outlines are either apart or one lies wholly inside the other, so
    // testing a single vertex of each is enough.
    return InPolygon(q, p[0]) || InPolygon(p, q[0]);
}

bool CirclePolygonOverlap(Vector2 c, float r, const std::vector<Vector2>& poly) {
    if (poly.size() < 3) return false;
    // Catches a circle so deep inside the polygon that no edge comes within its radius.
    if (InPolygon(poly, c)) return true;
    for (size_t i = 0; i < poly.size(); ++i)
        if (DistanceToSegment(c, poly[i], poly[(i + 1) % poly.size()]) <= r) return true;
    return false;
}

}  // namespace

// ---- colliders

bool Collider2D::IsLive() const { return IsActiveAndEnabled(); }

Vector2 Collider2D::Center() const { return object().TransformPoint(offset); }

bool Collider2D::IsCircle(Vector2&, float&) const { return false; }

// Of creates the physics system if the world has none yet, so the first collider to awake brings
// it into being.
void Collider2D::Awake() { Physics2D::Of(world()).Add(*this); }

void Collider2D::OnDestroy() {
    // Looks the system up without creating it, so tearing down a collider cannot add a new system
    // to the world.
    if (auto* p = world().GetSystem<Physics2D>()) p->Remove(*this);
}

bool BoxCollider2D::OverlapPoint(Vector2 p) const {
    // The point is taken into the object's space instead of the box into the world, so a turned or
    // scaled box is still tested against plain half extents. The 1e-6 tolerance is therefore in
    // local units.
    Vector2 local = object().InverseTransformPoint(p) - offset;
    return std::abs(local.x) <= std::abs(size.x) / 2 + 1e-6f &&
           std::abs(local.y) <= std::abs(size.y) / 2 + 1e-6f;
}

std::vector<Vector2> BoxCollider2D::WorldOutline() const {
    float hx = size.x / 2, hy = size.y / 2;
    const Object& o = object();
    return {o.TransformPoint(offset + Vector2(-hx, -hy)), o.TransformPoint(offset + Vector2(hx, -hy)),
            o.TransformPoint(offset + Vector2(hx, hy)), o.TransformPoint(offset + Vector2(-hx, hy))};
}

float CircleCollider2D::WorldRadius() const {
    Vector2 s = object().LossyScale();
    return std::abs(radius) * std::max(std::abs(s.x), std::abs(s.y));
}

bool CircleCollider2D::OverlapPoint(Vector2 p) const {
    return (p - Center()).Length() <= WorldRadius() + 1e-6f;
}

// Empty on purpose: code that needs a shape must ask IsCircle first, as Overlap and SweepShape do.
std::vector<Vector2> CircleCollider2D::WorldOutline() const { return {}; }

bool CircleCollider2D::IsCircle(Vector2& centre, float& r) const {
    centre = Center();
    r = WorldRadius();
    return true;
}

bool PolygonCollider2D::OverlapPoint(Vector2 p) const {
    return InPolygon(points, object().InverseTransformPoint(p) - offset);
}

std::vector<Vector2> PolygonCollider2D::WorldOutline() const {
    std::vector<Vector2> out;
    out.reserve(points.size());
    for (Vector2 q : points) out.push_back(object().TransformPoint(q + offset));
    return out;
}

Vector2 PolygonCollider2D::Center() const {
    if (points.empty()) return Collider2D::Center();
    Vector2 sum;
    // The average of the vertices, not the centroid of the area; many points along one side pull
    // it that way. Advance only uses differences between centres, so any point that follows the
    // shape serves there.
    for (Vector2 q : points) sum = sum + q;
    return object().TransformPoint(sum * (1.0f / static_cast<float>(points.size())) + offset);
}

// ---- queries and contacts

Physics2D& Physics2D::Of(World& world) {
    if (auto* p = world.GetSystem<Physics2D>()) return *p;
    // The constructor is private, which std::make_unique cannot reach, so the object is made with
    // new here.
    auto made = std::unique_ptr<Physics2D>(new Physics2D());
    Physics2D& ref = *made;
    world.AddSystem(std::move(made));
    return ref;
}

void Physics2D::Add(Collider2D& c) {
    if (std::find(members_.begin(), members_.end(), &c) != members_.end()) return;
    members_.push_back(&c);
    dirty_ = true;
}

void Physics2D::Remove(Collider2D& c) {
    std::erase(members_, &c);
    std::erase(ordered_, &c);
    std::erase_if(touching_, [&c](const auto& p) { return p.first == &c || p.second == &c; });
}

const std::vector<Collider2D*>& Physics2D::Ordered(const World& world) {
    if (!dirty_) return ordered_;
    dirty_ = false;
    // The world's search supplies the order and members_ supplies the filter: a collider it finds
    // that has not registered through Awake is left out.
    std::unordered_set<Collider2D*> known(members_.begin(), members_.end());
    ordered_.clear();
    for (Collider2D* c : world.FindAll<Collider2D>(true))
        if (known.count(c)) ordered_.push_back(c);
    return ordered_;
}

// Objects may have moved between parents; the order is read afresh each frame.
void Physics2D::BeginFrame(World&) { dirty_ = true; }

std::vector<Collider2D*> Physics2D::OverlapPointAll(const World& world, Vector2 point) {
    std::vector<Collider2D*> out;
    auto* p = world.GetSystem<Physics2D>();
    if (!p) return out;
    for (Collider2D* c : p->Ordered(world))
        if (c->IsLive() && c->OverlapPoint(point)) out.push_back(c);
    return out;
}

Collider2D* Physics2D::OverlapPoint(const World& world, Vector2 point) {
    auto* p = world.GetSystem<Physics2D>();
    if (!p) return nullptr;
    for (Collider2D* c : p->Ordered(world))
        if (c->IsLive() && c->OverlapPoint(point)) return c;
    return nullptr;
}

bool Physics2D::Overlap(const Collider2D& a, const Collider2D& b) {
    Vector2 ca, cb;
    float ra = 0, rb = 0;
    // IsCircle fills the centre and radius only when it returns true, and a circle's outline is
    // empty, so the circle cases must come before the polygon test.
    bool circleA = a.IsCircle(ca, ra), circleB = b.IsCircle(cb, rb);
    if (circleA && circleB) return (ca - cb).Length() <= ra + rb;
    if (circleA) return CirclePolygonOverlap(ca, ra, b.WorldOutline());
    if (circleB) return CirclePolygonOverlap(cb, rb, a.WorldOutline());
    return PolygonsOverlap(a.WorldOutline(), b.WorldOutline());
}

void Physics2D::Advance(World& world) {
    std::vector<Collider2D*> live;
    bool anyTrigger = false;
    for (Collider2D* c : Ordered(world))
        if (c->IsLive()) {
            live.push_back(c);
            anyTrigger = anyTrigger || c->isTrigger;
        }
    std::set<std::pair<const Collider2D*, const Collider2D*>> now;
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> begun;
    if (anyTrigger) {
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j) {
                Collider2D *a = live[i], *b = live[j];
                if (!a->isTrigger && !b->isTrigger) continue;
                if (&a->object() == &b->object() || !Overlap(*a, *b)) continue;
                now.insert({a, b});
                if (!touching_.count({a, b})) begun.push_back({a, b});
            }
    }
    touching_ = std::move(now);
    // Hooks may destroy or disable anything: every call checks what still lives.
    auto tell = [](const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
        if (!self || !other) return;
        std::vector<Ref<Component>> listeners;
        for (auto& c : self->object().components()) listeners.push_back(c.get());
        for (auto& l : listeners)
            if (l && other) l->OnTriggerEnter(*other);
    };
    for (auto& [a, b] : begun) {
        tell(a, b);
        tell(b, a);
    }
}

}  // namespace Engine
