#include "engine/physics2d/physics2d.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// Uses the full path, not the bare name, so a child shows as "A/Child" and the tree order can be
// read from the result.
std::vector<std::string> Names(const std::vector<Collider2D*>& hits) {
    std::vector<std::string> out;
    for (auto* c : hits) out.push_back(c->object().Path());
    return out;
}

class PhysicsTest : public testing::Test {
  protected:
    World world;
    Scene& scene = world.CreateScene("Main");
    // Awakens the objects without running a frame, so a query can be tested with no contact pass
    // or other update in between.
    void Awake() {
        for (auto& root : scene.roots()) world.Awaken(*root);
    }
};

// A shape flattened to nothing on either axis, by its own scale or a parent's,
// has no area: no point lies in it (a pop-up starts from scale 0).
TEST_F(PhysicsTest, AShapeAtScaleZeroHoldsNoPoint) {
    struct Case {
        const char* name;
        Vector3 scale;
        bool onParent;
        bool hitsCentre;
    };
    const Case cases[] = {
        {"whole", {1, 1, 1}, false, true},       {"zero", {0, 0, 1}, false, false},
        {"zero x", {0, 1, 1}, false, false},     {"zero y", {1, 0, 1}, false, false},
        {"parent zero", {0, 0, 1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Scene& s = w.CreateScene("Main");
        Object& parent = s.CreateObject("Parent");
        parent.transform.localPosition = {1, 1};
        std::vector<Object*> shapes;
        for (const char* name : {"Box", "Ring", "Tri"}) {
            Object& o = parent.CreateChild(name);
            o.transform.localScale = c.onParent ? Vector3{1, 1, 1} : c.scale;
            shapes.push_back(&o);
        }
        if (c.onParent) parent.transform.localScale = c.scale;
        shapes[0]->AddComponent<BoxCollider2D>().size = {1, 1};
        shapes[1]->AddComponent<CircleCollider2D>().radius = 0.5f;
        shapes[2]->AddComponent<PolygonCollider2D>().points = {
            {-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
        for (auto& root : s.roots()) w.Awaken(*root);
        for (Object* o : shapes) {
            const Collider2D* collider = o->GetComponent<Collider2D>();
            EXPECT_EQ(collider->OverlapPoint({1, 1}), c.hitsCentre) << o->name;
            EXPECT_FALSE(collider->OverlapPoint({4, -3})) << o->name << ": far away";
        }
    }
}

TEST_F(PhysicsTest, ShapesFollowTheirObjectsTransform) {
    Object& box = scene.CreateObject("Box");
    box.transform.localPosition = {2, 1};
    box.transform.localRotation = 90;
    box.transform.localScale = {2, 1, 1};
    auto& b = box.AddComponent<BoxCollider2D>();
    b.size = {1, 0.5f};
    b.offset = {0.5f, 0};
    Object& ring = scene.CreateObject("Ring");
    ring.transform.localScale = {1, 3, 1};
    auto& c = ring.AddComponent<CircleCollider2D>();
    c.radius = 0.5f;
    c.offset = {1, 0};
    Object& tri = scene.CreateObject("Tri");
    tri.transform.localPosition = {-3, 0};
    auto& p = tri.AddComponent<PolygonCollider2D>();
    p.points = {{0, 0}, {2, 0}, {1, 2}, {1, 0.5f}};  // a concave arrowhead
    Awake();

    struct Case {
        Vector2 point;
        const Collider2D* collider;
        bool inside;
    };
    // The box, turned a quarter and stretched 2x along its own x: local x runs up the world y.
    std::vector<Case> cases = {
        {{2, 2}, &b, true},         {{2, 3}, &b, true},
        {{2, 3.01f}, &b, false},    {{2.25f, 2}, &b, true},
        {{2.3f, 2}, &b, false},     {{2, 0.99f}, &b, false},
        {{1, 0}, &c, true},         {{1, 1.5f}, &c, true},
        {{1, 1.6f}, &c, false},  // stays round: r 1.5
        {{-1.8f, 1}, &p, true},     {{-2, 0.3f}, &p, true},
        {{-2.5f, 0.3f}, &p, false},                          // the notch
        {{-2.5f, 1}, &p, false},    {{-2, 1.9f}, &p, true},  // on the inner edge
        {{-3, 0}, &p, true},        {{-1, 0}, &p, true},
        {{-3.01f, 0}, &p, false},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.collider->OverlapPoint(k.point), k.inside)
            << k.collider->object().name << " at " << ToText(k.point);
    EXPECT_EQ(b.Center(), Vector2(2, 2));
    EXPECT_EQ(c.Center(), Vector2(1, 0));
}

// All the shapes lie over the origin, so whatever is absent from a result was left out for its
// state and not for its place.
TEST_F(PhysicsTest, PointQueriesReportLiveCollidersInTreeOrder) {
    Object& a = scene.CreateObject("A");
    a.AddComponent<BoxCollider2D>().size = {4, 4};
    Object& child = a.CreateChild("Child");
    child.AddComponent<CircleCollider2D>();
    // Added after the child's collider but expected before it: the order follows the tree, an
    // object's own colliders first and then its children's, not the time of creation.
    auto& second = a.AddComponent<BoxCollider2D>();
    second.isTrigger = true;  // triggers answer queries too
    Object& b = scene.CreateObject("B");
    b.AddComponent<BoxCollider2D>();
    Object& off = scene.CreateObject("Off");
    off.AddComponent<BoxCollider2D>().enabled = false;
    Object& hidden = scene.CreateObject("Hidden");
    hidden.AddComponent<BoxCollider2D>();
    hidden.SetActive(false);
    Object& late = scene.CreateObject("Late");  // not yet awoken: not in queries
    Awake();
    // Awake has already run, so this component waits for the next frame to be awoken.
    late.AddComponent<BoxCollider2D>();

    EXPECT_EQ(Names(Physics2D::OverlapPointAll(world, {0, 0})),
              (std::vector<std::string>{"A", "A", "A/Child", "B"}));
    // The single query gives the first entry of the full list, here the first box on A.
    EXPECT_EQ(Physics2D::OverlapPoint(world, {0, 0}), a.GetComponent<BoxCollider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint(world, {9, 9}), nullptr);

    world.Frame(kFrame);  // now the late one has awoken
    EXPECT_EQ(Names(Physics2D::OverlapPointAll(world, {0, 0})),
              (std::vector<std::string>{"A", "A", "A/Child", "B", "Late"}));
    // The next frame carries out the removal, so the query is made only after it.
    world.Destroy(b);
    world.Frame(kFrame);
    EXPECT_EQ(Names(Physics2D::OverlapPointAll(world, {0, 0})),
              (std::vector<std::string>{"A", "A", "A/Child", "Late"}));
}

TEST_F(PhysicsTest, NoCollidersNoHits) {
    EXPECT_TRUE(Physics2D::OverlapPointAll(world, {0, 0}).empty());
    EXPECT_EQ(Physics2D::OverlapPoint(world, {0, 0}), nullptr);
}

// The shared query answers as a fresh one would after every kind of change,
// within a frame too, and looks again only where something changed: a collider
// whose part may differ is tested again alone; another point, or a collider
// added or removed, makes a new query. The steps build on each other.
TEST_F(PhysicsTest, TheSharedQueryAnswersAsAFreshOneAndTestsAgainOnlyWhatChanged) {
    Object& screen = scene.CreateObject("Screen");
    Object& box = screen.CreateChild("Box");
    box.AddComponent<BoxCollider2D>().size = {2, 2};
    Object& ring = screen.CreateChild("Ring");
    ring.transform.localPosition = {0.5f, 0};
    ring.AddComponent<CircleCollider2D>();
    Object& tri = screen.CreateChild("Tri");
    auto& triCollider = tri.AddComponent<PolygonCollider2D>();
    triCollider.points = {{-1, -1}, {1, -1}, {0, 1}};
    auto& offCollider = screen.CreateChild("Off").AddComponent<BoxCollider2D>();
    offCollider.enabled = false;
    Object& far = screen.CreateChild("Far");
    far.transform.localPosition = {5, 5};
    auto& farCollider = far.AddComponent<BoxCollider2D>();
    Object& bar = scene.CreateObject("Bar");  // a thin bar just above the point
    bar.transform.localPosition = {0.25f, 1.5f};
    bar.AddComponent<BoxCollider2D>().size = {4, 0.2f};
    world.Frame(kFrame);
    const Vector2 point{0.25f, 0};

    // The shared answer after a change: its hits, the queries and the collider
    // tests it took, and the same as a fresh query's.
    auto check = [&](const char* change, const std::vector<std::string>& hits, int queries,
                     int tests) {
        SCOPED_TRACE(change);
        uint64_t q = Physics2D::PointQueries(world), t = Physics2D::PointTests(world);
        std::vector<std::string> shared = Names(Physics2D::OverlapPointAllShared(world, point));
        EXPECT_EQ(static_cast<int>(Physics2D::PointQueries(world) - q), queries);
        EXPECT_EQ(static_cast<int>(Physics2D::PointTests(world) - t), tests);
        EXPECT_EQ(shared, hits);
        EXPECT_EQ(shared, Names(Physics2D::OverlapPointAll(world, point))) << "as a fresh query";
    };
    check("the first ask", {"Screen/Box", "Screen/Ring", "Screen/Tri"}, 1, 6);
    check("nothing changed", {"Screen/Box", "Screen/Ring", "Screen/Tri"}, 0, 0);
    ring.transform.localPosition = {3, 0};
    check("a collider moved away", {"Screen/Box", "Screen/Tri"}, 0, 1);
    // Every enabled collider beneath it is tested again; the disabled one is not.
    screen.transform.localPosition = {0.1f, 0};
    check("the object above them moved", {"Screen/Box", "Screen/Tri"}, 0, 4);
    bar.transform.localRotation = 90;
    check("turned onto the point", {"Screen/Box", "Screen/Tri", "Bar"}, 0, 1);
    box.transform.localScale = {0, 1, 1};
    check("flattened", {"Screen/Tri", "Bar"}, 0, 1);
    triCollider.enabled = false;
    check("disabled", {"Bar"}, 0, 1);
    offCollider.enabled = true;
    check("enabled", {"Screen/Off", "Bar"}, 0, 1);
    screen.SetActive(false);
    check("the object above deactivated", {"Bar"}, 0, 4);
    screen.SetActive(true);
    check("and activated", {"Screen/Off", "Bar"}, 0, 4);
    // Within the frame the order stays the frame's, as a fresh query's does.
    ring.SetParent(&bar);
    ring.transform.localPosition = {-1.5f, 0};  // onto the point, in the turned bar
    check("given another parent", {"Bar/Ring", "Screen/Off", "Bar"}, 0, 1);
    world.Frame(kFrame);
    check("a frame later, the tree order read again", {"Screen/Off", "Bar", "Bar/Ring"}, 1, 6);
    offCollider.size = {0.1f, 0.1f};
    check("a box's size edited", {"Bar", "Bar/Ring"}, 0, 1);
    farCollider.offset = {-4.85f, -5};
    check("an offset edited", {"Screen/Far", "Bar", "Bar/Ring"}, 0, 1);
    triCollider.enabled = true;
    triCollider.points = {{4, 4}, {5, 4}, {4, 5}};
    check("a polygon's points edited", {"Screen/Far", "Bar", "Bar/Ring"}, 0, 1);
    world.Destroy(bar);
    check("being destroyed", {"Screen/Far"}, 0, 2);
    world.Frame(kFrame);
    check("removed at the end of the frame", {"Screen/Far"}, 1, 4);
    Object& late = scene.CreateObject("Late");
    late.AddComponent<CircleCollider2D>();
    late.transform.localPosition = {point.x, point.y, 0};
    world.Awaken(late);
    check("a collider added", {"Screen/Far", "Late"}, 1, 5);
    // Another point is another query; back at the first, another again.
    uint64_t queries = Physics2D::PointQueries(world);
    EXPECT_TRUE(Physics2D::OverlapPointAllShared(world, {9, 9}).empty());
    EXPECT_EQ(Names(Physics2D::OverlapPointAllShared(world, point)),
              (std::vector<std::string>{"Screen/Far", "Late"}));
    EXPECT_EQ(Physics2D::PointQueries(world) - queries, 2u);
}

TEST_F(PhysicsTest, ShapesOverlapEachOther) {
    Object& o1 = scene.CreateObject("One");
    Object& o2 = scene.CreateObject("Two");
    auto& box1 = o1.AddComponent<BoxCollider2D>();
    auto& circle1 = o1.AddComponent<CircleCollider2D>();
    auto& box2 = o2.AddComponent<BoxCollider2D>();
    auto& circle2 = o2.AddComponent<CircleCollider2D>();
    auto& poly2 = o2.AddComponent<PolygonCollider2D>();
    poly2.points = {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0, 0.1f}};
    struct Case {
        float x;
        const Collider2D& a;
        const Collider2D& b;
        bool overlap;
    };
    std::vector<Case> cases = {
        {0.9f, box1, box2, true},        {1.1f, box1, box2, false},
        {0.95f, circle1, circle2, true}, {1.05f, circle1, circle2, false},
        {0.9f, box1, circle2, true},     {1.1f, box1, circle2, false},
        {0.55f, box1, poly2, true},      {0.7f, box1, poly2, false},
        {0, box1, poly2, true},  // wholly inside
    };
    for (auto& k : cases) {
        o2.transform.localPosition = {k.x, 0};
        EXPECT_EQ(Physics2D::Overlap(k.a, k.b), k.overlap) << k.x;
    }
}

// Counts trigger contacts of its object.
class Contact : public Component {
  public:
    static constexpr std::string_view kTypeName = "Test.Contact";
    // Repeats are kept, so a second "Door" means that the contact ended and began anew.
    std::vector<std::string> seen;
    void OnTriggerEnter(Collider2D& other) override { seen.push_back(other.object().name); }
};

TEST_F(PhysicsTest, TriggerContactsBeginOncePerOverlap) {
    Object& walker = scene.CreateObject("Walker");
    walker.AddComponent<CircleCollider2D>().radius = 0.25f;
    auto& walkerLog = walker.AddComponent<Contact>();
    Object& door = scene.CreateObject("Door");
    door.transform.localPosition = {3, 0};
    door.AddComponent<BoxCollider2D>().isTrigger = true;
    auto& doorLog = door.AddComponent<Contact>();
    Object& wall = scene.CreateObject("Wall");  // two solid colliders: no contact
    wall.AddComponent<BoxCollider2D>();
    auto& wallLog = wall.AddComponent<Contact>();
    // The walker stands on the wall here, and neither is a trigger, so the overlap must tell
    // nothing.
    world.Frame(kFrame);
    EXPECT_TRUE(walkerLog.seen.empty());

    // The door spans x 2.5 to 3.5 and the walker has radius 0.25, so its centre is now right on
    // the door's edge.
    walker.transform.localPosition = {2.5f, 0};
    world.Frame(kFrame);
    world.Frame(kFrame);  // still inside: no second contact
    // Both sides are told, each with the other's collider, although only the door is a trigger.
    EXPECT_EQ(walkerLog.seen, std::vector<std::string>{"Door"});
    EXPECT_EQ(doorLog.seen, std::vector<std::string>{"Walker"});
    walker.transform.localPosition = {0, 0};
    world.Frame(kFrame);
    walker.transform.localPosition = {3, 0};
    world.Frame(kFrame);
    EXPECT_EQ(walkerLog.seen, (std::vector<std::string>{"Door", "Door"}));
    // Nobody moves from here on. One pass with the collider off is enough to end the contact, so
    // switching it on again begins a third.
    door.GetComponent<BoxCollider2D>()->enabled = false;
    world.Frame(kFrame);
    door.GetComponent<BoxCollider2D>()->enabled = true;
    world.Frame(kFrame);
    EXPECT_EQ(walkerLog.seen.size(), 3u);
    EXPECT_TRUE(wallLog.seen.empty());
}

// Writes down begins ("+Other") and ends ("-Other") of its object's contacts.
class ContactSpan : public Component {
  public:
    static constexpr std::string_view kTypeName = "Test.ContactSpan";
    // Begins and ends share one list, so their order can be checked as well as their number.
    std::vector<std::string> seen;
    void OnTriggerEnter(Collider2D& other) override { seen.push_back("+" + other.object().name); }
    void OnTriggerExit(Collider2D& other) override { seen.push_back("-" + other.object().name); }
};

TEST_F(PhysicsTest, TriggerContactsEndWhenApartDisabledOrDeactivated) {
    Object& walker = scene.CreateObject("Walker");
    walker.AddComponent<CircleCollider2D>().radius = 0.25f;
    auto& walkerLog = walker.AddComponent<ContactSpan>();
    Object& door = scene.CreateObject("Door");
    door.transform.localPosition = {3, 0};
    auto& doorBox = door.AddComponent<BoxCollider2D>();
    doorBox.isTrigger = true;
    auto& doorLog = door.AddComponent<ContactSpan>();
    using Seen = std::vector<std::string>;
    // Puts the walker in place and runs one frame, so each step is one move and one contact pass.
    auto step = [&](Vector2 at) {
        walker.transform.localPosition = at;
        world.Frame(kFrame);
    };
    step({0, 0});
    step({3, 0});
    step({3.2f, 0});  // still touching: nothing
    EXPECT_EQ(walkerLog.seen, Seen{"+Door"});
    step({0, 0});
    EXPECT_EQ(walkerLog.seen, (Seen{"+Door", "-Door"})) << "apart again";
    EXPECT_EQ(doorLog.seen, (Seen{"+Walker", "-Walker"}));
    // The walker stays apart for another pass, which must not tell the same end again.
    step({0, 0});
    EXPECT_EQ(walkerLog.seen.size(), 2u) << "an end is told once";

    walkerLog.seen.clear();
    step({3, 0});
    // The walker stays inside the door throughout, so the end and the new begin come from the
    // switch alone.
    doorBox.enabled = false;
    world.Frame(kFrame);
    doorBox.enabled = true;
    world.Frame(kFrame);
    EXPECT_EQ(walkerLog.seen, (Seen{"+Door", "-Door", "+Door"}))
        << "a disabled collider ends its contacts";

    walkerLog.seen.clear();
    door.SetActive(false);
    world.Frame(kFrame);
    EXPECT_EQ(walkerLog.seen, Seen{"-Door"}) << "so does a deactivated object";
    // Brings the contact back. The clear below drops its "+Door", and the contact is still running
    // for the next step to end, which is why the list there starts with "-Door".
    door.SetActive(true);
    world.Frame(kFrame);

    walkerLog.seen.clear();
    step({0, 0});
    // The walker is clear of the door both before and after this move, so only the sweep between
    // the two places can find the contact.
    step({10, 0});  // swept through in one move: begins, then ends at the next pass
    EXPECT_EQ(walkerLog.seen, (Seen{"-Door", "+Door"}));
    world.Frame(kFrame);
    EXPECT_EQ(walkerLog.seen, (Seen{"-Door", "+Door", "-Door"}));

    walkerLog.seen.clear();
    step({3, 0});
    world.Destroy(door);  // removed at the end of the next frame, after its pass
    // The step above already told the begin. Two frames follow so that the end is seen to be told
    // once, whether or not the object is gone yet.
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_EQ(walkerLog.seen, (Seen{"+Door", "-Door"}))
        << "a collider being destroyed is no longer live";
    EXPECT_EQ(scene.roots().size(), 1u);
}

// Writes down each contact with where along the move it began.
class SweptContact : public Component {
  public:
    static constexpr std::string_view kTypeName = "Test.SweptContact";
    struct Seen {
        std::string other;
        // Empty when ContactOf has nothing to tell, so a test can check for a value before reading
        // it.
        std::optional<Contact2D> contact;
    };
    std::vector<Seen> seen;
    void OnTriggerEnter(Collider2D& other) override {
        // The details can be had only while the hook runs, so they are stored here for the test to
        // read after the frame.
        seen.push_back({other.object().name, Physics2D::ContactOf(world(), object(), other)});
    }
};

TEST_F(PhysicsTest, AMoveIsSweptSoThatAThinTriggerCannotBeJumpedOver) {
    enum class Shape { Box, Circle, ConcavePolygon };
    struct Case {
        const char* name;
        Shape shape;
        Vector2 from, to;
        bool touches;
        float time;    // of the first touch
        float touchX;  // the mover's x at the touch
    };
    // A thin gate (0.1 wide, 2 high) at x = 0; movers half a unit wide each way.
    const Case cases[] = {
        {"box right", Shape::Box, {-3, 0}, {3, 0}, true, 2.45f / 6, -0.55f},
        {"box left", Shape::Box, {4, 0.5f}, {-2, 0.5f}, true, 3.45f / 6, 0.55f},
        {"circle", Shape::Circle, {-3, 0}, {3, 0}, true, 2.45f / 6, -0.55f},
        {"arrowhead hull", Shape::ConcavePolygon, {-3, 0}, {3, 0}, true, 2.45f / 6, -0.55f},
        {"passes above", Shape::Box, {-3, 1.6f}, {3, 1.6f}, false, 0, 0},
        {"stops short", Shape::Box, {-3, 0}, {-0.6f, 0}, false, 0, 0},
        {"ends on the edge", Shape::Box, {-3, 0}, {-0.55f, 0}, true, 1, -0.55f},
        // Its bottom edge reaches the gate's top corner (t 0.375) after its right edge passed x =
        // -0.05.
        {"diagonal across a corner", Shape::Box, {-2, 3}, {2, -1}, true, 0.375f, -0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        Scene& sc = w.CreateScene("Main");
        Object& gate = sc.CreateObject("Gate");
        auto& box = gate.AddComponent<BoxCollider2D>();
        box.size = {0.1f, 2};
        box.isTrigger = true;
        Object& mover = sc.CreateObject("Mover");
        mover.transform.localPosition = {k.from.x, k.from.y};
        switch (k.shape) {
            case Shape::Box:
                mover.AddComponent<BoxCollider2D>();
                break;
            case Shape::Circle:
                mover.AddComponent<CircleCollider2D>();
                break;
            case Shape::ConcavePolygon:
                // Its notch faces the gate; the sweep takes the hull, whose front is x = +0.5.
                mover.AddComponent<PolygonCollider2D>().points = {
                    {-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
                break;
        }
        auto& log = mover.AddComponent<SweptContact>();
        w.Frame(kFrame);
        mover.transform.localPosition = {k.to.x, k.to.y};
        w.Frame(kFrame);
        ASSERT_EQ(log.seen.size(), k.touches ? 1u : 0u);
        if (!k.touches) continue;
        EXPECT_EQ(log.seen[0].other, "Gate");
        ASSERT_TRUE(log.seen[0].contact);
        const float slack =
            k.shape == Shape::Circle ? 0.02f : 1e-4f;  // the circle sweeps as a 16-gon
        EXPECT_NEAR(log.seen[0].contact->time, k.time, slack / 6);
        EXPECT_NEAR(k.to.x - log.seen[0].contact->overshoot.x, k.touchX, slack);
        w.Frame(kFrame);  // the contact began once
        EXPECT_EQ(log.seen.size(), 1u);
        EXPECT_FALSE(Physics2D::ContactOf(w, mover, box)) << "only inside the hooks";
    }
}

// Writes down each contact with the number of the pass telling it.
class PassProbe : public Component {
  public:
    static constexpr std::string_view kTypeName = "Test.PassProbe";
    struct Seen {
        std::string other;
        // Empty outside a contact pass, so a number here shows that the hook was called from
        // within one.
        std::optional<uint64_t> pass;
    };
    // Points to a list owned by the test and has to be set before the first contact, since the
    // hook writes through it directly.
    std::vector<Seen>* out = nullptr;
    void OnTriggerEnter(Collider2D& other) override {
        out->push_back({other.object().name, Physics2D::ContactPass(world())});
    }
};

TEST_F(PhysicsTest, ContactsOfOnePassAreToldInTheOrderOfTheirTouch) {
    // The farther gate comes first in the tree; the mover passes both in one move.
    for (auto [name, x] : {std::pair{"Far", 2.0f}, std::pair{"Near", 0.0f}}) {
        Object& gate = scene.CreateObject(name);
        gate.transform.localPosition = {x, 0};
        auto& box = gate.AddComponent<BoxCollider2D>();
        box.size = {0.1f, 2};
        box.isTrigger = true;
    }
    Object& mover = scene.CreateObject("Mover");
    mover.transform.localPosition = {-3, 0};
    mover.AddComponent<BoxCollider2D>();
    auto& log = mover.AddComponent<SweptContact>();
    std::vector<PassProbe::Seen> passes;
    mover.AddComponent<PassProbe>().out = &passes;
    world.Frame(kFrame);
    // Over these 8 units the near gate is touched at x = -0.55, time 2.45 / 8 = 0.31, and the far
    // one at x = 1.45, time 4.45 / 8 = 0.56. Telling them in tree order would put Far first.
    mover.transform.localPosition = {5, 0};
    world.Frame(kFrame);
    ASSERT_EQ(log.seen.size(), 2u);
    EXPECT_EQ(log.seen[0].other, "Near");
    EXPECT_EQ(log.seen[1].other, "Far");
    EXPECT_LT(log.seen[0].contact->time, log.seen[1].contact->time);
    // Both in one pass, told as such; outside the hooks there is none.
    ASSERT_EQ(passes.size(), 2u);
    ASSERT_TRUE(passes[0].pass);
    EXPECT_EQ(passes[0].pass, passes[1].pass);
    EXPECT_FALSE(Physics2D::ContactPass(world));
    // Later passes have higher numbers.
    world.Frame(kFrame);
    // The frame above, with the mover beyond both gates, ended the two contacts, so the way back
    // can begin them again. Coming from the right it meets Far first.
    mover.transform.localPosition = {-3, 0};
    world.Frame(kFrame);
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_EQ(passes[2].other, "Far");
    EXPECT_GT(*passes[2].pass, *passes[0].pass);
}

TEST_F(PhysicsTest, OnlyRelativeMotionOfLiveCollidersSweeps) {
    Object& screen = scene.CreateObject("Screen");
    // Gate and walker are both children of the screen, so moving the screen changes their world
    // places by the same amount.
    Object& gate = screen.CreateChild("Gate");
    gate.AddComponent<BoxCollider2D>().isTrigger = true;
    gate.GetComponent<BoxCollider2D>()->size = {0.1f, 2};
    Object& walker = screen.CreateChild("Walker");
    walker.transform.localPosition = {-3, 0};
    walker.AddComponent<BoxCollider2D>();
    auto& log = walker.AddComponent<SweptContact>();
    world.Frame(kFrame);
    // Both carried along together: nothing swept.
    screen.transform.localPosition = {-20, 0};
    // Each collider has gone 20 units to the left, but their distance is unchanged, so there is no
    // relative move to sweep.
    world.Frame(kFrame);
    EXPECT_TRUE(log.seen.empty());
    // A collider live only from now on does not sweep its first move.
    gate.GetComponent<BoxCollider2D>()->enabled = false;
    // One pass without the gate, so that it has no earlier place when it is switched on again
    // below.
    world.Frame(kFrame);
    gate.GetComponent<BoxCollider2D>()->enabled = true;
    walker.transform.localPosition = {3, 0};
    // The walker crosses from -3 to 3 and ends clear of the gate. Only a sweep could find this
    // contact, and the gate has just become live.
    world.Frame(kFrame);
    EXPECT_TRUE(log.seen.empty());
    // From there on it does.
    walker.transform.localPosition = {-3, 0};
    world.Frame(kFrame);
    ASSERT_EQ(log.seen.size(), 1u);
    // Going left, the walker touches at 0.55 and ends at -3, so the rest is -3 - 0.55 = -3.55. The
    // sign follows the direction of the move.
    EXPECT_NEAR(log.seen[0].contact->overshoot.x, -3.55f, 1e-4f);  // touched at x = 0.55
}

// Asks, in its update, to hear about the end of the next contact pass.
class AfterContacts : public Component {
  public:
    static constexpr std::string_view kTypeName = "Test.AfterContacts";
    std::vector<std::string>* order = nullptr;
    bool ask = false;
    void Update() override {
        if (!ask) return;
        // Cleared before asking, so each time the test sets the flag it leads to one request and
        // not one in every frame.
        ask = false;
        // The component is handed over as the owner of the call, because the function uses its
        // members and must not run once it has been destroyed.
        Physics2D::Of(world()).AfterNextContacts(*this, [this] { order->push_back("after"); });
    }
    void OnTriggerEnter(Collider2D&) override { order->push_back("contact"); }
};

TEST_F(PhysicsTest, ACallAfterTheNextContactsComesAfterTheContactsOfTheMoveBeforeIt) {
    std::vector<std::string> order;
    Object& gate = scene.CreateObject("Gate");
    gate.AddComponent<BoxCollider2D>().isTrigger = true;
    Object& walker = scene.CreateObject("Walker");
    walker.transform.localPosition = {-3, 0};
    walker.AddComponent<BoxCollider2D>();
    auto& probe = walker.AddComponent<AfterContacts>();
    probe.order = &order;
    world.Frame(kFrame);
    walker.transform.localPosition = {3, 0};
    // The move and the request fall in the same frame: Update asks first, then the pass tells the
    // contact, and only then does the call come.
    probe.ask = true;
    world.Frame(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"contact", "after"}));
    world.Frame(kFrame);
    EXPECT_EQ(order.size(), 2u) << "once";
    probe.ask = true;
    // The owner is marked for removal before its Update could have its request answered, and two
    // frames give a late call the chance to show.
    world.Destroy(walker);
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_EQ(order.size(), 2u) << "not after its owner died";
}

// The tests above build colliders in code; here they are read from a scene file, to show that the
// fields arrive and that the shapes work with them.
TEST(PhysicsContentTest, CollidersAreAuthoredFields) {
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Main"]})");
    files.Add("scenes/Main.json", R"({"objects": [
        {"name": "Door", "position": [1, 1], "components": [
          {"type": "BoxCollider2D", "size": [2, 3], "offset": [0, 1], "isTrigger": true},
          {"type": "CircleCollider2D", "radius": 2, "enabled": false},
          {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]]}]}]})");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    World world(content.get());
    ASSERT_TRUE(world.LoadScene("Main"));
    world.Frame(kFrame);
    // Searches by type through the whole world, which does as the scene holds one collider of each
    // kind.
    auto* box = world.FindFirst<BoxCollider2D>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size, Vector2(2, 3));
    EXPECT_TRUE(box->isTrigger);
    // The search finds the circle although it is switched off, so the flag can be read here while
    // the query below still leaves it out.
    EXPECT_FALSE(world.FindFirst<CircleCollider2D>()->enabled);
    EXPECT_EQ(world.FindFirst<PolygonCollider2D>()->points.size(), 3u);
    // The box covers x 0 to 2 and y 0.5 to 3.5, and the triangle's corners are (1, 1), (2, 1) and
    // (1, 2), so both hold the point. The circle of radius 2 would hold it too, and its absence
    // makes the count 2 and not 3.
    EXPECT_EQ(Physics2D::OverlapPointAll(world, {1.2f, 1.2f}).size(), 2u);
    // The door's position (1, 1) plus the offset (0, 1).
    EXPECT_EQ(box->Center(), Vector2(1, 2));
}

}  // namespace
