#include "engine/core/world_local.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/world.h"

using namespace Engine;

namespace {

// Counts the values alive, to see a world's values freed with it.
struct Counted {
    static inline int alive = 0;
    int value = 0;
    Counted() { ++alive; }
    Counted(const Counted& o) : value(o.value) { ++alive; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
};

// What the components below read and write: their world's values.
WorldLocal<int> number;
WorldLocal<int> seven{7};
WorldLocal<std::string> text;
WorldLocal<Counted> counted;

// The single-instance pattern of the managers (Screenplay::SI, Kiboo::instance).
class Single : public Component {
  public:
    static inline WorldLocal<Single*> SI;
    static inline WorldLocal<std::vector<std::string>> seen;
    std::string tag;
    void Awake() override {
        if (!SI) SI = this;
    }
    void Update() override { seen->push_back(tag + " sees " + (SI ? SI->tag : "none")); }
    void OnDestroy() override {
        if (SI == this) SI = nullptr;
        seen->push_back(tag + " gone");
    }
};

// Lists itself where it is made, as a camera or the REST client does.
class Listed : public Component {
  public:
    static inline WorldLocal<std::vector<Listed*>> made;
    Listed() { made->push_back(this); }
};

Single& MakeSingle(World& world, const std::string& tag) {
    Object& o = world.CreateScene("Scene").CreateObject(tag);
    Single& single = o.AddComponent<Single>();
    single.tag = tag;
    world.Awaken(o);
    return single;
}

}  // namespace

TEST(WorldLocalTest, EachWorldKeepsItsOwnValues) {
    World a;
    number = 1;
    text = "a";
    World b;  // current from now on
    EXPECT_EQ(number, 0) << "a new world starts with its own value";
    EXPECT_EQ(text.Slot(), "");
    number = 2;
    text = "b";
    EXPECT_EQ(number.In(a), 1);
    EXPECT_EQ(number.In(b), 2);
    {
        WorldSlots::Entered running(a.slots());
        EXPECT_EQ(number, 1);
        EXPECT_EQ(text.Slot(), "a");
        number.Slot() += 10;
    }
    EXPECT_EQ(number, 2) << "the current world runs again";
    EXPECT_EQ(number.In(a), 11);
}

TEST(WorldLocalTest, ValuesStartAtTheirDeclaredStartInEveryNewWorld) {
    {
        World first;
        EXPECT_EQ(seven, 7);
        seven = 3;
        number = 5;
        EXPECT_EQ(seven, 3);
    }
    World second;
    EXPECT_EQ(seven, 7);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(second.slots().Count(), 2u) << "a slot is made on first use only";
}

// No World lives between the tests: each frees what it makes.
TEST(WorldLocalTest, WhatIsSetWhileNoWorldLivesIsSetForTheNextWorld) {
    number = 4;
    {
        World first;
        EXPECT_EQ(number, 4);
        World beside;
        EXPECT_EQ(number, 0) << "a World made beside another starts afresh";
        number = 5;
    }
    EXPECT_EQ(number, 0) << "taken by the first World, gone with it";
    World next;
    EXPECT_EQ(number, 0);
}

TEST(WorldLocalTest, ADestroyedWorldFreesItsValues) {
    const int before = Counted::alive;  // the start value of the declaration
    auto a = std::make_unique<World>();
    counted->value = 1;
    EXPECT_EQ(Counted::alive, before + 1);
    auto b = std::make_unique<World>();
    counted->value = 2;
    EXPECT_EQ(Counted::alive, before + 2);
    a.reset();
    EXPECT_EQ(Counted::alive, before + 1);
    EXPECT_EQ(counted->value, 2);
    b.reset();
    EXPECT_EQ(Counted::alive, before);
}

TEST(WorldLocalTest, TheWorldMadeLastIsCurrentAndTheNewestAliveComesBack) {
    auto a = std::make_unique<World>();
    number = 1;
    auto b = std::make_unique<World>();
    number = 2;
    auto c = std::make_unique<World>();
    number = 3;
    b.reset();  // not the current one: nothing changes
    EXPECT_EQ(number, 3);
    c.reset();
    EXPECT_EQ(number, 1) << "b is gone, so a comes back";
    auto d = std::make_unique<World>();
    EXPECT_EQ(number, 0);
    d.reset();
    EXPECT_EQ(number, 1);
}

TEST(WorldLocalTest, AWorldsFrameAndItsDestructionReachItsOwnValues) {
    auto a = std::make_unique<World>();
    Single& first = MakeSingle(*a, "first");
    auto b = std::make_unique<World>();
    Single& second = MakeSingle(*b, "second");
    EXPECT_EQ(Single::SI.In(*a), &first);
    EXPECT_EQ(Single::SI.In(*b), &second);

    a->Frame(0.1f);  // b is current, yet a's frame runs a
    b->Frame(0.1f);
    EXPECT_EQ(Single::seen.In(*a), (std::vector<std::string>{"first sees first"}));
    EXPECT_EQ(Single::seen.In(*b), (std::vector<std::string>{"second sees second"}));

    a.reset();  // its single clears its own world's SI, not b's
    EXPECT_EQ(Single::SI, &second);
    EXPECT_EQ(Single::seen.Slot(), (std::vector<std::string>{"second sees second"}));
}

TEST(WorldLocalTest, AComponentIsMadeInTheWorldOfItsObject) {
    World a;
    Object& inA = a.CreateScene("Scene").CreateObject("in a");
    World b;  // current
    Listed& listed = inA.AddComponent<Listed>();
    EXPECT_EQ(Listed::made.In(a), (std::vector<Listed*>{&listed}));
    EXPECT_TRUE(Listed::made.In(b).empty());
}

TEST(WorldLocalTest, EachWorldFindsItsOwnCameras) {
    auto a = std::make_unique<World>();
    Object& ca = a->CreateScene("Scene").CreateObject("Camera a");
    Camera& cameraA = ca.AddComponent<Camera>();
    World b;
    Object& cb = b.CreateScene("Scene").CreateObject("Camera b");
    Camera& cameraB = cb.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(*a), &cameraA);
    EXPECT_EQ(Camera::Main(b), &cameraB);
    // A camera on no object, listed in the world running when it was made,
    // may outlive that world.
    Object loose("Loose");
    {
        WorldSlots::Entered running(a->slots());
        loose.AddComponent<Camera>();
    }
    a.reset();
    EXPECT_EQ(Camera::Main(b), &cameraB);
}
