#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/physics2d.h"
#include "engine/world.h"
#include "game/character/user_input.h"

using namespace Game;
using Engine::Platform;
using Engine::Vector2;

namespace {

constexpr float kFrame = 1.0f / 60;

// Stands in for a collectible, a target module or the inventory.
class Blocker : public Engine::Component, public GroundPressBlocker {};
class Scenery : public Engine::Component {};

class UserInputTest : public testing::Test {
protected:
    Engine::World world;
    Engine::Scene& scene = world.CreateScene("Screen");
    Engine::Object& target = scene.CreateObject("Target");    // a 2 x 2 box at the origin
    Engine::Object& parent = scene.CreateObject("Parent");    // its collider is on a child
    Engine::Object& item = scene.CreateObject("Item");        // carries a blocker
    Engine::Object& wall = scene.CreateObject("Wall");        // scenery with a collider
    UserInput input{world};

    void SetUp() override {
        target.AddComponent<Engine::BoxCollider2D>().size = {2, 2};
        parent.transform.localPosition = {5, 0};
        parent.CreateChild("Hand").AddComponent<Engine::BoxCollider2D>();
        item.transform.localPosition = {-5, 0};
        item.AddComponent<Engine::CircleCollider2D>();
        item.AddComponent<Blocker>();
        wall.transform.localPosition = {0, 3};
        wall.AddComponent<Engine::BoxCollider2D>();
        wall.AddComponent<Scenery>();
        world.Frame(kFrame);
    }
    Vector2 Px(Vector2 worldPoint) { return Engine::WorldToScreen(world, worldPoint); }
    void Frame() { world.Frame(kFrame); }
    void MouseTo(Vector2 p) { world.input.FeedMouseMove(Px(p)); }
};

// The whole table of pointer states against the four questions, on both kinds
// of platform. "Drag" is the new dragNow from false and from true.
TEST_F(UserInputTest, SummaryOfEveryQuestionByPointerState) {
    const Vector2 on{0.5f, 0.5f}, alsoOn{-0.5f, 0.2f};
    struct Row {
        const char* state;
        Platform platform;
        std::function<void()> setUp;  // leaves the pointer in that state after a frame
        bool rollover, press, dragFromFalse, dragFromTrue, pressNoColliders;
    };
    auto& in = world.input;
    std::vector<Row> rows = {
        {"mouse went down", Platform::Desktop, [&] { MouseTo(on); in.FeedMouseButton(true); Frame(); },
         true, true, true, true, true},
        {"mouse held", Platform::Browser, [&] { MouseTo(on); in.FeedMouseButton(true); Frame(); Frame(); },
         true, false, false, true, false},
        {"mouse went up", Platform::Desktop,
         [&] { MouseTo(on); in.FeedMouseButton(true); Frame(); in.FeedMouseButton(false); Frame(); },
         true, false, false, false, false},
        {"mouse hovering", Platform::Browser, [&] { MouseTo(on); Frame(); },
         true, false, false, true, false},
        {"mouse down elsewhere", Platform::Desktop,
         [&] { MouseTo({0, -4}); in.FeedMouseButton(true); Frame(); },
         false, false, false, false, true},
        {"touch Began", Platform::Touch, [&] { in.FeedTouchDown(0, Px(on)); Frame(); },
         false, true, true, true, true},
        {"touch Moved", Platform::Touch,
         [&] { in.FeedTouchDown(0, Px(on)); Frame(); in.FeedTouchMove(0, Px(alsoOn)); Frame(); },
         true, false, false, true, true},
        {"touch Stationary", Platform::Touch, [&] { in.FeedTouchDown(0, Px(on)); Frame(); Frame(); },
         true, false, false, true, true},
        {"touch Ended", Platform::Touch,
         [&] { in.FeedTouchDown(0, Px(on)); Frame(); in.FeedTouchUp(0, Px(on)); Frame(); },
         true, false, false, false, true},
        {"touch Canceled", Platform::Touch,
         [&] { in.FeedTouchDown(0, Px(on)); Frame(); in.FeedTouchCancel(0); Frame(); },
         false, false, false, true, true},
        {"no touch", Platform::Touch, [&] { Frame(); },
         false, false, false, true, false},
    };
    for (auto& row : rows) {
        // A fresh pointer: release everything and let it settle.
        in.FeedMouseButton(false);
        for (int f = 0; f < 4; ++f) {
            if (in.IsFingerDown(0)) in.FeedTouchUp(0, Px(on));
            Frame();
        }
        in.platform = row.platform;
        row.setUp();
        SCOPED_TRACE(row.state);
        EXPECT_EQ(input.Rollover(target), row.rollover);
        EXPECT_EQ(input.Press(target), row.press);
        EXPECT_EQ(input.Press(target), row.press) << "asked twice in a frame";
        Vector2 at;
        input.dragNow = false;
        EXPECT_EQ(input.Drag(target, at), row.dragFromFalse);
        input.dragNow = true;
        EXPECT_EQ(input.Drag(target, at), row.dragFromTrue);
        EXPECT_EQ(input.dragNow, row.dragFromTrue);
        Vector2 ground;
        EXPECT_EQ(input.PressNoColliders(ground), row.pressNoColliders);
        EXPECT_EQ(input.IsMobile(), row.platform == Platform::Touch);
    }
}

TEST_F(UserInputTest, OnlyTheFirstFingerCounts) {
    world.input.platform = Platform::Touch;
    world.input.FeedTouchDown(0, Px({0, -4}));
    Frame();
    world.input.FeedTouchDown(1, Px({0, 0}));  // the second finger lands on the target
    Frame();
    EXPECT_FALSE(input.Press(target));
    EXPECT_FALSE(input.Rollover(target));
}

TEST_F(UserInputTest, ATouchPressesInItsFirstFrameAndRollsOverFromTheNext) {
    world.input.platform = Platform::Touch;
    world.input.FeedTouchDown(0, Px({0, 0}));
    Frame();
    EXPECT_TRUE(input.Press(target));
    EXPECT_FALSE(input.Rollover(target));
    Frame();
    EXPECT_FALSE(input.Press(target));
    EXPECT_TRUE(input.Rollover(target));
}

TEST_F(UserInputTest, ACanceledTouchKeepsTheDragUntilANewTouchBegins) {
    world.input.platform = Platform::Touch;
    Vector2 at;
    world.input.FeedTouchDown(0, Px({0, 0}));
    Frame();
    EXPECT_TRUE(input.Drag(target, at));
    world.input.FeedTouchMove(0, Px({3, -2}));
    Frame();
    EXPECT_TRUE(input.Drag(target, at));  // dragged off the object: still dragging
    EXPECT_NEAR(at.x, 3, 1e-4);
    world.input.FeedTouchCancel(0);
    Frame();
    EXPECT_TRUE(input.Drag(target, at));
    Frame();  // no touch at all now: flag and coordinates stay
    EXPECT_EQ(world.input.touchCount(), 0);
    EXPECT_TRUE(input.Drag(target, at));
    EXPECT_NEAR(at.x, 3, 1e-4);
    EXPECT_NEAR(at.y, -2, 1e-4);
    world.input.FeedTouchDown(0, Px({0, -4}));  // a new touch, away from the object
    Frame();
    EXPECT_FALSE(input.Drag(target, at));
}

TEST_F(UserInputTest, MouseReleaseAnywhereEndsADrag) {
    Vector2 at;
    MouseTo({0, 0});
    world.input.FeedMouseButton(true);
    Frame();
    EXPECT_TRUE(input.Drag(target, at));
    MouseTo({7, 4});
    Frame();
    EXPECT_TRUE(input.Drag(target, at));
    EXPECT_NEAR(at.x, 7, 1e-4);
    world.input.FeedMouseButton(false);
    Frame();
    EXPECT_FALSE(input.Drag(target, at));
    MouseTo({0, 0});  // moving onto it with the button held starts nothing
    Frame();
    world.input.FeedMouseButton(true);
    MouseTo({0, -4});
    Frame();
    EXPECT_FALSE(input.Drag(target, at));
    MouseTo({0, 0});
    Frame();
    EXPECT_FALSE(input.Drag(target, at));
}

TEST_F(UserInputTest, ChildCollidersNeverAnswerForTheirParent) {
    Engine::Object& hand = *parent.FindChild("Hand");
    MouseTo({5, 0});
    world.input.FeedMouseButton(true);
    Frame();
    EXPECT_FALSE(input.Press(parent));
    EXPECT_FALSE(input.Rollover(parent));
    EXPECT_FALSE(input.DetectCollision(parent, {5, 0}));
    EXPECT_TRUE(input.Press(hand));
    EXPECT_TRUE(input.DetectCollision(hand, {5, 0}));
}

TEST_F(UserInputTest, OnlyBlockersHideTheGround) {
    struct Case {
        const char* spot;
        Vector2 point;
        bool free;
    };
    std::vector<Case> cases = {
        {"empty background", {-3, -3}, true},
        {"a blocker", {-5, 0}, false},
        {"scenery", {0, 3}, true},
        {"a collider with nothing on it", {0, 0}, true},
    };
    for (auto& c : cases) {
        Vector2 at;
        EXPECT_EQ(input.NoColliders(at, Px(c.point)), c.free) << c.spot;
        EXPECT_NEAR(at.x, c.point.x, 1e-4) << c.spot;
        EXPECT_NEAR(at.y, c.point.y, 1e-4) << c.spot;
    }
}

TEST_F(UserInputTest, GroundPressesOncePerClickOrEveryFrameOfATouch) {
    Vector2 at;
    MouseTo({-3, -3});
    world.input.FeedMouseButton(true);
    world.input.FeedMouseButton(false);  // a whole click between two frames
    int mousePresses = 0;
    for (int f = 0; f < 5; ++f) {
        Frame();
        mousePresses += input.PressNoColliders(at);
    }
    EXPECT_EQ(mousePresses, 1);

    world.input.platform = Platform::Touch;
    world.input.FeedTouchDown(0, Px({-3, -3}));
    int touchPresses = 0;
    for (int f = 0; f < 5; ++f) {
        Frame();
        touchPresses += input.PressNoColliders(at);
    }
    EXPECT_EQ(touchPresses, 5);
    world.input.FeedTouchUp(0, Px({-3, -3}));
    Frame();  // the frame it lifts still counts
    EXPECT_TRUE(input.PressNoColliders(at));
    Frame();
    EXPECT_FALSE(input.PressNoColliders(at));
}

TEST_F(UserInputTest, PositionsGoThroughTheMainCamera) {
    Engine::Object& cam = scene.CreateObject("Camera");
    cam.transform.localPosition = {10, 0};
    cam.AddComponent<Engine::Camera>().orthographicSize = 9;  // zoomed out twice
    target.transform.localPosition = {12, 2};
    world.input.FeedMouseMove({800 + 100, 450 + 100});  // 2 world units right and up of centre
    Frame();
    EXPECT_TRUE(input.Rollover(target));
}

}  // namespace
