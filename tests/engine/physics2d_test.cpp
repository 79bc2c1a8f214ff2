#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/physics2d.h"
#include "engine/registry.h"
#include "engine/world.h"

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;

std::vector<std::string> Names(const std::vector<Collider2D*>& hits) {
    std::vector<std::string> out;
    for (auto* c : hits) out.push_back(c->object().Path());
    return out;
}

class PhysicsTest : public testing::Test {
protected:
    World world;
    Scene& scene = world.CreateScene("Main");
    void Awake() {
        for (auto& root : scene.roots()) world.Awaken(*root);
    }
};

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
        {{2, 2}, &b, true},     {{2, 3}, &b, true},      {{2, 3.01f}, &b, false},
        {{2.25f, 2}, &b, true}, {{2.3f, 2}, &b, false},  {{2, 0.99f}, &b, false},
        {{1, 0}, &c, true},     {{1, 1.5f}, &c, true},   {{1, 1.6f}, &c, false},  // stays round: r 1.5
        {{-1.8f, 1}, &p, true}, {{-2, 0.3f}, &p, true},  {{-2.5f, 0.3f}, &p, false},  // the notch
        {{-2.5f, 1}, &p, false}, {{-2, 1.9f}, &p, true},  // on the inner edge
        {{-3, 0}, &p, true},    {{-1, 0}, &p, true},     {{-3.01f, 0}, &p, false},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.collider->OverlapPoint(k.point), k.inside)
            << k.collider->object().name << " at " << ToText(k.point);
    EXPECT_EQ(b.Center(), Vector2(2, 2));
    EXPECT_EQ(c.Center(), Vector2(1, 0));
}

TEST_F(PhysicsTest, PointQueriesReportLiveCollidersInTreeOrder) {
    Object& a = scene.CreateObject("A");
    a.AddComponent<BoxCollider2D>().size = {4, 4};
    Object& child = a.CreateChild("Child");
    child.AddComponent<CircleCollider2D>();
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
    late.AddComponent<BoxCollider2D>();

    EXPECT_EQ(Names(Physics2D::OverlapPointAll(world, {0, 0})),
              (std::vector<std::string>{"A", "A", "A/Child", "B"}));
    EXPECT_EQ(Physics2D::OverlapPoint(world, {0, 0}), a.GetComponent<BoxCollider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint(world, {9, 9}), nullptr);

    world.Frame(kFrame);  // now the late one has awoken
    EXPECT_EQ(Names(Physics2D::OverlapPointAll(world, {0, 0})),
              (std::vector<std::string>{"A", "A", "A/Child", "B", "Late"}));
    world.Destroy(b);
    world.Frame(kFrame);
    EXPECT_EQ(Names(Physics2D::OverlapPointAll(world, {0, 0})),
              (std::vector<std::string>{"A", "A", "A/Child", "Late"}));
}

TEST_F(PhysicsTest, NoCollidersNoHits) {
    EXPECT_TRUE(Physics2D::OverlapPointAll(world, {0, 0}).empty());
    EXPECT_EQ(Physics2D::OverlapPoint(world, {0, 0}), nullptr);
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
        {0.9f, box1, box2, true},       {1.1f, box1, box2, false},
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
    world.Frame(kFrame);
    EXPECT_TRUE(walkerLog.seen.empty());

    walker.transform.localPosition = {2.5f, 0};
    world.Frame(kFrame);
    world.Frame(kFrame);  // still inside: no second contact
    EXPECT_EQ(walkerLog.seen, std::vector<std::string>{"Door"});
    EXPECT_EQ(doorLog.seen, std::vector<std::string>{"Walker"});
    walker.transform.localPosition = {0, 0};
    world.Frame(kFrame);
    walker.transform.localPosition = {3, 0};
    world.Frame(kFrame);
    EXPECT_EQ(walkerLog.seen, (std::vector<std::string>{"Door", "Door"}));
    door.GetComponent<BoxCollider2D>()->enabled = false;
    world.Frame(kFrame);
    door.GetComponent<BoxCollider2D>()->enabled = true;
    world.Frame(kFrame);
    EXPECT_EQ(walkerLog.seen.size(), 3u);
    EXPECT_TRUE(wallLog.seen.empty());
}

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
    auto* box = world.FindFirst<BoxCollider2D>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size, Vector2(2, 3));
    EXPECT_TRUE(box->isTrigger);
    EXPECT_FALSE(world.FindFirst<CircleCollider2D>()->enabled);
    EXPECT_EQ(world.FindFirst<PolygonCollider2D>()->points.size(), 3u);
    EXPECT_EQ(Physics2D::OverlapPointAll(world, {1.2f, 1.2f}).size(), 2u);
    EXPECT_EQ(box->Center(), Vector2(1, 2));
}

}  // namespace
