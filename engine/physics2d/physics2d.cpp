#include "engine/physics2d/physics2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace Engine {

namespace {

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len2 = Dot(ab, ab);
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
        if (DistanceToSegment(p, a, b) <= kEdge) return true;
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
    float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    constexpr float kEdge = 1e-5f;
    return DistanceToSegment(c, a, b) <= kEdge || DistanceToSegment(d, a, b) <= kEdge ||
           DistanceToSegment(a, c, d) <= kEdge || DistanceToSegment(b, c, d) <= kEdge;
}

bool PolygonsOverlap(const std::vector<Vector2>& p, const std::vector<Vector2>& q) {
    if (p.size() < 3 || q.size() < 3) return false;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = 0; j < q.size(); ++j)
            if (SegmentsCross(p[i], p[(i + 1) % p.size()], q[j], q[(j + 1) % q.size()]))
                return true;
    return InPolygon(q, p[0]) || InPolygon(p, q[0]);
}

bool CirclePolygonOverlap(Vector2 c, float r, const std::vector<Vector2>& poly) {
    if (poly.size() < 3) return false;
    if (InPolygon(poly, c)) return true;
    for (size_t i = 0; i < poly.size(); ++i)
        if (DistanceToSegment(c, poly[i], poly[(i + 1) % poly.size()]) <= r) return true;
    return false;
}

// Counter-clockwise convex hull (Andrew's monotone chain); collinear points dropped.
std::vector<Vector2> ConvexHull(std::vector<Vector2> pts) {
    std::sort(pts.begin(), pts.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return pts;
    std::vector<Vector2> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], pts[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], pts[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = pts[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The convex shape a collider sweeps with, shifted by `shift`.
std::vector<Vector2> SweepShape(const Collider2D& c, Vector2 shift) {
    Vector2 centre;
    float r = 0;
    std::vector<Vector2> shape;
    if (c.IsCircle(centre, r)) {
        constexpr int kSides = 16;
        constexpr float kPi = 3.14159265358979f;
        float outer = r / std::cos(kPi / kSides);  // the polygon holds the circle
        for (int i = 0; i < kSides; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / kSides;
            shape.push_back(centre + Vector2(std::cos(a), std::sin(a)) * outer);
        }
    } else {
        auto* polygon = dynamic_cast<const PolygonCollider2D*>(&c);
        if (polygon && polygon->points.size() < 3) return shape;  // contains nothing
        shape = ConvexHull(c.WorldOutline());
    }
    for (Vector2& p : shape) p = p + shift;
    return shape;
}

// Earliest t in [0, 1] at which `a` moved by t x `move` touches the still `b`
// (both convex): the separating-axis test with each axis's entry and exit times.
std::optional<float> SweptSeparatingAxes(const std::vector<Vector2>& a, Vector2 move,
                                         const std::vector<Vector2>& b) {
    if (a.empty() || b.empty()) return std::nullopt;
    constexpr float kEdge = 1e-5f;
    float first = 0, last = 1;
    auto axisOf = [&](const std::vector<Vector2>& poly, size_t i, Vector2& n) {
        Vector2 e = poly[(i + 1) % poly.size()] - poly[i];
        float len = e.Length();
        if (len <= 0) return false;
        n = {-e.y / len, e.x / len};
        return true;
    };
    auto project = [](const std::vector<Vector2>& poly, Vector2 n, float& lo, float& hi) {
        lo = hi = Dot(poly[0], n);
        for (Vector2 p : poly) {
            float d = Dot(p, n);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    };
    auto test = [&](Vector2 n) {
        float aLo, aHi, bLo, bHi;
        project(a, n, aLo, aHi);
        project(b, n, bLo, bHi);
        aLo -= kEdge;  // edges touch
        aHi += kEdge;
        float v = Dot(move, n);
        if (std::abs(v) < 1e-9f) return aHi >= bLo && aLo <= bHi;
        float t1 = (bLo - aHi) / v, t2 = (bHi - aLo) / v;
        first = std::max(first, std::min(t1, t2));
        last = std::min(last, std::max(t1, t2));
        return first <= last;
    };
    Vector2 n;
    // A segment or a point has one axis of its own besides its normal.
    for (const auto* poly : {&a, &b}) {
        for (size_t i = 0; i < poly->size(); ++i)
            if (axisOf(*poly, i, n) && !test(n)) return std::nullopt;
        if (poly->size() == 2 && axisOf(*poly, 0, n) && !test({n.y, -n.x})) return std::nullopt;
    }
    return first;
}

}  // namespace

// ---- colliders

bool Collider2D::IsLive() const { return IsActiveAndEnabled(); }

Vector2 Collider2D::Center() const { return object().TransformPoint(offset); }

bool Collider2D::IsCircle(Vector2&, float&) const { return false; }

void Collider2D::Awake() { Physics2D::Of(world()).Add(*this); }

void Collider2D::OnDestroy() {
    if (auto* p = world().GetSystem<Physics2D>()) p->Remove(*this);
}

// Flattened to nothing on an axis (a pop-up tween's first frames), a shape has
// no area; without this the inverse transform maps every point onto its centre.
static bool Flat(const Object& o) {
    Vector2 s = o.LossyScale();
    return s.x == 0 || s.y == 0;
}

bool BoxCollider2D::OverlapPoint(Vector2 p) const {
    if (Flat(object())) return false;
    Vector2 local = object().InverseTransformPoint(p) - offset;
    return std::abs(local.x) <= std::abs(size.x) / 2 + 1e-6f &&
           std::abs(local.y) <= std::abs(size.y) / 2 + 1e-6f;
}

void BoxCollider2D::ShapeKey(std::vector<float>& out) const {
    out.insert(out.end(), {offset.x, offset.y, size.x, size.y});
}

std::vector<Vector2> BoxCollider2D::WorldOutline() const {
    float hx = size.x / 2, hy = size.y / 2;
    const Object& o = object();
    return {o.TransformPoint(offset + Vector2(-hx, -hy)),
            o.TransformPoint(offset + Vector2(hx, -hy)), o.TransformPoint(offset + Vector2(hx, hy)),
            o.TransformPoint(offset + Vector2(-hx, hy))};
}

float CircleCollider2D::WorldRadius() const {
    Vector2 s = object().LossyScale();
    return std::abs(radius) * std::max(std::abs(s.x), std::abs(s.y));
}

bool CircleCollider2D::OverlapPoint(Vector2 p) const {
    if (Flat(object())) return false;
    return (p - Center()).Length() <= WorldRadius() + 1e-6f;
}

std::vector<Vector2> CircleCollider2D::WorldOutline() const { return {}; }

void CircleCollider2D::ShapeKey(std::vector<float>& out) const {
    out.insert(out.end(), {offset.x, offset.y, radius});
}

bool CircleCollider2D::IsCircle(Vector2& centre, float& r) const {
    centre = Center();
    r = WorldRadius();
    return true;
}

bool PolygonCollider2D::OverlapPoint(Vector2 p) const {
    if (Flat(object())) return false;
    return InPolygon(points, object().InverseTransformPoint(p) - offset);
}

std::vector<Vector2> PolygonCollider2D::WorldOutline() const {
    std::vector<Vector2> out;
    out.reserve(points.size());
    for (Vector2 q : points) out.push_back(object().TransformPoint(q + offset));
    return out;
}

void PolygonCollider2D::ShapeKey(std::vector<float>& out) const {
    // The count first: shapes of one list of colliders, one after the other, stay apart.
    out.insert(out.end(), {offset.x, offset.y, static_cast<float>(points.size())});
    for (Vector2 q : points) out.insert(out.end(), {q.x, q.y});
}

Vector2 PolygonCollider2D::Center() const {
    if (points.empty()) return Collider2D::Center();
    Vector2 sum;
    for (Vector2 q : points) sum = sum + q;
    return object().TransformPoint(sum * (1.0f / static_cast<float>(points.size())) + offset);
}

// ---- queries and contacts

Physics2D& Physics2D::Of(World& world) {
    if (auto* p = world.GetSystem<Physics2D>()) return *p;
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
    if (std::erase(ordered_, &c)) ++order_;
    lastCenter_.erase(&c);
    std::erase_if(touching_, [&c](const auto& p) { return p.first == &c || p.second == &c; });
}

const std::vector<Collider2D*>& Physics2D::Ordered(const World& world) {
    if (!dirty_) return ordered_;
    dirty_ = false;
    std::unordered_set<Collider2D*> known(members_.begin(), members_.end());
    previous_.swap(ordered_);
    ordered_.clear();
    for (Collider2D* c : world.FindAll<Collider2D>(true))
        if (known.count(c)) ordered_.push_back(c);
    if (ordered_ != previous_) ++order_;
    return ordered_;
}

// Objects may have moved between parents; the order is read afresh each frame.
void Physics2D::BeginFrame(World&) { dirty_ = true; }

std::vector<Collider2D*> Physics2D::OverlapPointAll(const World& world, Vector2 point) {
    std::vector<Collider2D*> out;
    auto* p = world.GetSystem<Physics2D>();
    if (!p) return out;
    ++p->pointQueries_;
    for (Collider2D* c : p->Ordered(world)) {
        ++p->pointTests_;
        if (c->IsLive() && c->OverlapPoint(point)) out.push_back(c);
    }
    return out;
}

Collider2D* Physics2D::OverlapPoint(const World& world, Vector2 point) {
    auto* p = world.GetSystem<Physics2D>();
    if (!p) return nullptr;
    ++p->pointQueries_;
    for (Collider2D* c : p->Ordered(world)) {
        ++p->pointTests_;
        if (c->IsLive() && c->OverlapPoint(point)) return c;
    }
    return nullptr;
}

namespace {
// Bit for bit, so that a value that is not a number still equals itself.
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }
bool Same(const Transform& a, const Transform& b) {
    static_assert(sizeof(Transform) == 7 * sizeof(float),
                  "a transform is seven floats, no padding");
    return std::memcmp(&a, &b, sizeof(Transform)) == 0;
}
}  // namespace

// What decides whether a collider contains a point (IsLive and OverlapPoint):
// its enabled flag, whether its object is being destroyed, the activity, parent
// and transform of its object and of each above it, and its shape. A collider
// that is not enabled, or whose object is being destroyed, contains nothing
// whatever the rest.
void Physics2D::Shared::Record(const std::vector<Collider2D*>& ordered) {
    reads.clear();
    links.clear();
    numbers.clear();
    for (Collider2D* c : ordered) {
        const Object& o = c->object();
        Read r{c->enabled, o.IsBeingDestroyed()};
        if (r.enabled && !r.destroying) {
            size_t l = links.size(), n = numbers.size();
            for (const Object* up = &o; up; up = up->parent())
                links.push_back({up, up->activeSelf(), up->transform});
            c->ShapeKey(numbers);
            r.links = static_cast<uint32_t>(links.size() - l);
            r.numbers = static_cast<uint32_t>(numbers.size() - n);
        }
        reads.push_back(r);
    }
}

bool Physics2D::Shared::Unchanged(const Collider2D& c, const Read& r, size_t link, size_t number) {
    const Object& o = c.object();
    if (c.enabled != r.enabled || o.IsBeingDestroyed() != r.destroying) return false;
    if (!r.enabled || r.destroying) return true;
    // Only live objects are walked: a recorded pointer is compared, never followed.
    uint32_t depth = 0;
    for (const Object* up = &o; up; up = up->parent(), ++depth) {
        if (depth == r.links) return false;
        const Link& k = links[link + depth];
        if (k.object != up || k.active != up->activeSelf() || !Same(k.transform, up->transform))
            return false;
    }
    if (depth != r.links) return false;
    scratch.clear();
    c.ShapeKey(scratch);
    if (scratch.size() != r.numbers) return false;
    for (size_t k = 0; k < scratch.size(); ++k)
        if (!Same(scratch[k], numbers[number + k])) return false;
    return true;
}

const std::vector<Collider2D*>& Physics2D::OverlapPointAllShared(const World& world,
                                                                 Vector2 point) {
    static const std::vector<Collider2D*> none;
    auto* p = world.GetSystem<Physics2D>();
    if (!p) return none;
    const std::vector<Collider2D*>& ordered = p->Ordered(world);
    Shared& s = p->shared_;
    auto test = [p, point](const Collider2D& c) {
        ++p->pointTests_;
        return c.IsLive() && c.OverlapPoint(point);
    };
    // The order first: with it unchanged, no collider was removed since, so
    // what was recorded of each one belongs to a collider that lives.
    if (!s.valid || s.order != p->order_ || s.reads.size() != ordered.size() ||
        !Same(s.point.x, point.x) || !Same(s.point.y, point.y)) {
        ++p->pointQueries_;
        s.inside.assign(ordered.size(), 0);
        for (size_t i = 0; i < ordered.size(); ++i) s.inside[i] = test(*ordered[i]);
    } else {
        bool changed = false;
        size_t link = 0, number = 0;
        for (size_t i = 0; i < ordered.size(); ++i) {
            const Read& r = s.reads[i];
            if (!s.Unchanged(*ordered[i], r, link, number)) {
                changed = true;
                s.inside[i] = test(*ordered[i]);
            }
            link += r.links;
            number += r.numbers;
        }
        if (!changed) return s.hits;
    }
    s.Record(ordered);
    s.hits.clear();
    for (size_t i = 0; i < ordered.size(); ++i)
        if (s.inside[i]) s.hits.push_back(ordered[i]);
    s.point = point;
    s.order = p->order_;
    s.valid = true;
    return s.hits;
}

uint64_t Physics2D::PointQueries(const World& world) {
    auto* p = world.GetSystem<Physics2D>();
    return p ? p->pointQueries_ : 0;
}

uint64_t Physics2D::PointTests(const World& world) {
    auto* p = world.GetSystem<Physics2D>();
    return p ? p->pointTests_ : 0;
}

bool Physics2D::Overlap(const Collider2D& a, const Collider2D& b) {
    Vector2 ca, cb;
    float ra = 0, rb = 0;
    bool circleA = a.IsCircle(ca, ra), circleB = b.IsCircle(cb, rb);
    if (circleA && circleB) return (ca - cb).Length() <= ra + rb;
    if (circleA) return CirclePolygonOverlap(ca, ra, b.WorldOutline());
    if (circleB) return CirclePolygonOverlap(cb, rb, a.WorldOutline());
    return PolygonsOverlap(a.WorldOutline(), b.WorldOutline());
}

std::optional<float> Physics2D::SweepTime(const Collider2D& a, Vector2 moveA, const Collider2D& b,
                                          Vector2 moveB) {
    // `b` stands still at its start; `a` moves by the difference.
    return SweptSeparatingAxes(SweepShape(a, moveA * -1), moveA - moveB, SweepShape(b, moveB * -1));
}

std::optional<Contact2D> Physics2D::ContactOf(const World& world, const Object& self,
                                              const Collider2D& other) {
    auto* p = world.GetSystem<Physics2D>();
    if (!p) return std::nullopt;
    for (auto& [pair, b] : p->begun_) {
        bool selfFirst = pair.second == &other && &pair.first->object() == &self;
        bool selfSecond = pair.first == &other && &pair.second->object() == &self;
        if (!selfFirst && !selfSecond) continue;
        Vector2 relative = selfFirst ? b.moveA - b.moveB : b.moveB - b.moveA;
        return Contact2D{b.time, relative * (1 - b.time)};
    }
    return std::nullopt;
}

std::optional<uint64_t> Physics2D::ContactPass(const World& world) {
    auto* p = world.GetSystem<Physics2D>();
    if (!p || !p->telling_) return std::nullopt;
    return p->pass_;
}

void Physics2D::AfterNextContacts(Component& owner, std::function<void()> call) {
    afterContacts_.push_back({owner.LifetimeToken(), std::move(call)});
}

void Physics2D::Advance(World& world) {
    std::vector<Collider2D*> live;
    bool anyTrigger = false;
    for (Collider2D* c : Ordered(world))
        if (c->IsLive()) {
            live.push_back(c);
            anyTrigger = anyTrigger || c->isTrigger;
        }
    // Each collider's move since the previous advance; none for those not live then.
    std::vector<std::optional<Vector2>> move(live.size());
    for (size_t i = 0; i < live.size(); ++i)
        if (auto it = lastCenter_.find(live[i]); it != lastCenter_.end())
            move[i] = live[i]->Center() - it->second;
    std::set<std::pair<const Collider2D*, const Collider2D*>> now;
    struct Told {
        float time;
        Ref<Collider2D> a, b;
    };
    std::vector<Told> begun;
    begun_.clear();
    ++pass_;
    // Each collider's shape at the start of its move, made once for all its pairs.
    std::vector<std::optional<std::vector<Vector2>>> startShape(live.size());
    auto shape = [&](size_t i) -> const std::vector<Vector2>& {
        if (!startShape[i]) startShape[i] = SweepShape(*live[i], *move[i] * -1);
        return *startShape[i];
    };
    if (anyTrigger) {
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j) {
                Collider2D *a = live[i], *b = live[j];
                if (!a->isTrigger && !b->isTrigger) continue;
                if (&a->object() == &b->object()) continue;
                bool overlap = Overlap(*a, *b);
                if (touching_.count({a, b})) {
                    if (overlap) now.insert({a, b});
                    continue;
                }
                std::optional<float> t;
                bool swept = move[i] && move[j] && !(*move[i] == *move[j]);
                if (swept) t = SweptSeparatingAxes(shape(i), *move[i] - *move[j], shape(j));
                if (t && *t <= 0) {
                    // Touching already where the move began (within the edge tolerance,
                    // like a mover set back to a touch): that contact goes on, it does not begin.
                    if (overlap) now.insert({a, b});
                    continue;
                }
                if (!overlap && !t) continue;
                // Touched along the way (or at the end): begun, and touching from now on.
                now.insert({a, b});
                float time = t ? *t : 1.0f;
                begun.push_back({time, a, b});
                begun_[{a, b}] =
                    Begun{time, swept ? *move[i] : Vector2(), swept ? *move[j] : Vector2()};
            }
    }
    // Pairs that touched and no longer do (apart, or one side no longer live),
    // in tree order.
    std::vector<Told> ended;
    {
        std::unordered_map<const Collider2D*, size_t> rank;
        const std::vector<Collider2D*>& all = Ordered(world);
        for (size_t i = 0; i < all.size(); ++i) rank[all[i]] = i;
        std::vector<std::pair<const Collider2D*, const Collider2D*>> gone;
        for (auto& pair : touching_)
            if (!now.count(pair) && rank.count(pair.first) && rank.count(pair.second))
                gone.push_back(pair);
        std::sort(gone.begin(), gone.end(), [&rank](const auto& x, const auto& y) {
            return std::pair(rank[x.first], rank[x.second]) <
                   std::pair(rank[y.first], rank[y.second]);
        });
        for (auto& [a, b] : gone)
            ended.push_back({1.0f, const_cast<Collider2D*>(a), const_cast<Collider2D*>(b)});
    }
    touching_ = std::move(now);
    // Hooks may destroy or disable anything: every call checks what still lives.
    auto tell = [](const Ref<Collider2D>& self, const Ref<Collider2D>& other, bool begins) {
        if (!self || !other) return;
        std::vector<Ref<Component>> listeners;
        for (auto& c : self->object().components()) listeners.push_back(c.get());
        for (auto& l : listeners) {
            if (!l || !other) continue;
            if (begins)
                l->OnTriggerEnter(*other);
            else
                l->OnTriggerExit(*other);
        }
    };
    // In the order things happened along the move, so that a mover stopped by its
    // first touch can tell the later ones apart; ties keep the tree order.
    std::stable_sort(begun.begin(), begun.end(),
                     [](const Told& x, const Told& y) { return x.time < y.time; });
    telling_ = true;
    // Ends first: a contact that ended cannot be mistaken for one still going on
    // by a listener that hears of a new one in the same pass.
    for (auto& told : ended) {
        tell(told.a, told.b, false);
        tell(told.b, told.a, false);
    }
    for (auto& told : begun) {
        tell(told.a, told.b, true);
        tell(told.b, told.a, true);
    }
    telling_ = false;
    begun_.clear();
    // Where everything stands after the hooks: the next advance sweeps from here.
    lastCenter_.clear();
    for (Collider2D* c : Ordered(world))
        if (c->IsLive()) lastCenter_[c] = c->Center();
    // Calls made now wait for the next pass.
    std::vector<Waiting> due = std::move(afterContacts_);
    afterContacts_.clear();
    for (auto& w : due)
        if (!w.alive.expired()) w.call();
}

}  // namespace Engine
