#include "game/services/user_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"

using namespace Game;
using Engine::Device;
using Engine::Vector2;

namespace {

constexpr float kFrame = 1.0f / 60;

// Stands in for a collectible, a target module or the inventory.
class Blocker : public Engine::Component, public GroundPressBlocker {};
// Carries no blocker, so a collider on its object must not hide the ground.
class Scenery : public Engine::Component {};

class UserInputTest : public testing::Test {
  protected:
    Engine::World world;
    Engine::Scene& scene = world.CreateScene("Screen");
    Engine::Object& target = scene.CreateObject("Target");  // a 2 x 2 box at the origin
    Engine::Object& parent = scene.CreateObject("Parent");  // its collider is on a child
    Engine::Object& item = scene.CreateObject("Item");      // carries a blocker
    Engine::Object& wall = scene.CreateObject("Wall");      // scenery with a collider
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
        // This first frame counts in world.time.frameCount, which a later test checks.
        world.Frame(kFrame);
    }
    // Converts with the view as it is at the moment of the call, so a point must be converted
    // after any camera change that should affect it.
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
        Device platform;
        std::function<void()> setUp;  // leaves the pointer in that state after a frame
        bool rollover, press, dragFromFalse, dragFromTrue, pressNoColliders;
    };
    auto& in = world.input;
    std::vector<Row> rows = {
        {"mouse went down", Device::Desktop,
         [&] {
             MouseTo(on);
             in.FeedMouseButton(true);
             Frame();
         },
         true, true, true, true, true},
        {"mouse held", Device::Browser,
         [&] {
             MouseTo(on);
             in.FeedMouseButton(true);
             Frame();
             Frame();
         },
         true, false, false, true, false},
        {"mouse went up", Device::Desktop,
         [&] {
             MouseTo(on);
             in.FeedMouseButton(true);
             Frame();
             in.FeedMouseButton(false);
             Frame();
         },
         true, false, false, false, false},
        {"mouse hovering", Device::Browser,
         [&] {
             MouseTo(on);
             Frame();
         },
         true, false, false, true, false},
        {"mouse down elsewhere", Device::Desktop,
         [&] {
             MouseTo({0, -4});
             in.FeedMouseButton(true);
             Frame();
         },
         false, false, false, false, true},
        {"touch Began", Device::Touch,
         [&] {
             in.FeedTouchDown(0, Px(on));
             Frame();
         },
         false, true, true, true, true},
        {"touch Moved", Device::Touch,
         [&] {
             in.FeedTouchDown(0, Px(on));
             Frame();
             in.FeedTouchMove(0, Px(alsoOn));
             Frame();
         },
         true, false, false, true, true},
        {"touch Stationary", Device::Touch,
         [&] {
             in.FeedTouchDown(0, Px(on));
             Frame();
             Frame();
         },
         true, false, false, true, true},
        {"touch Ended", Device::Touch,
         [&] {
             in.FeedTouchDown(0, Px(on));
             Frame();
             in.FeedTouchUp(0, Px(on));
             Frame();
         },
         true, false, false, false, true},
        {"touch Canceled", Device::Touch,
         [&] {
             in.FeedTouchDown(0, Px(on));
             Frame();
             in.FeedTouchCancel(0);
             Frame();
         },
         false, false, false, true, true},
        {"no touch", Device::Touch, [&] { Frame(); }, false, false, false, true, false},
    };
    for (auto& row : rows) {
        // A fresh pointer: release everything and let it settle.
        in.FeedMouseButton(false);
        for (int f = 0; f < 4; ++f) {
            if (in.IsFingerDown(0)) in.FeedTouchUp(0, Px(on));
            Frame();
        }
        in.device = row.platform;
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
        EXPECT_EQ(input.IsMobile(), row.platform == Device::Touch);
    }
}

TEST_F(UserInputTest, OnlyTheFirstFingerCounts) {
    world.input.device = Device::Touch;
    world.input.FeedTouchDown(0, Px({0, -4}));
    Frame();
    world.input.FeedTouchDown(1, Px({0, 0}));  // the second finger lands on the target
    Frame();
    EXPECT_FALSE(input.Press(target));
    EXPECT_FALSE(input.Rollover(target));
}

TEST_F(UserInputTest, ATouchPressesInItsFirstFrameAndRollsOverFromTheNext) {
    world.input.device = Device::Touch;
    world.input.FeedTouchDown(0, Px({0, 0}));
    Frame();
    EXPECT_TRUE(input.Press(target));
    EXPECT_FALSE(input.Rollover(target));
    Frame();
    EXPECT_FALSE(input.Press(target));
    EXPECT_TRUE(input.Rollover(target));
}

TEST_F(UserInputTest, ACanceledTouchKeepsTheDragUntilANewTouchBegins) {
    world.input.device = Device::Touch;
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
    // The button is let go at (7, 4), far from the target, and the drag still ends.
    world.input.FeedMouseButton(false);
    Frame();
    EXPECT_FALSE(input.Drag(target, at));
    MouseTo({0, 0});  // moving onto it with the button held starts nothing
    Frame();
    // The button and the move are fed before the same frame, so the press counts at (0, -4).
    // Sliding onto the target afterwards with the button held must not start a drag, because the
    // press did not happen on it.
    world.input.FeedMouseButton(true);
    MouseTo({0, -4});
    Frame();
    EXPECT_FALSE(input.Drag(target, at));
    MouseTo({0, 0});
    Frame();
    EXPECT_FALSE(input.Drag(target, at));
}

// Hand sits at its parent's position, (5, 0), so the pointer is over both. Just the object that
// owns the collider answers.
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
        // NoColliders takes a screen point and hands back the world point. The two checks below
        // run for the blocked spot too, so the position is filled in whether the answer is true or
        // false.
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

    world.input.device = Device::Touch;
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
    // An orthographic size of 9 shows 18 units over the 900 pixels of height, so 100 pixels are 2
    // units and the pointer is at (10 + 2, 0 + 2). Without the camera's offset it would be at (2,
    // 2), nowhere near the target.
    world.input.FeedMouseMove({800 + 100, 450 + 100});  // 2 world units right and up of centre
    Frame();
    EXPECT_TRUE(input.Rollover(target));
}

}  // namespace

// ---- the runner's pointer commands, read back through UserInput

namespace {

// Runs a call every frame, for reading the pointer as a component would.
class Probe : public Engine::Component {
  public:
    // May be empty, in which case Update does nothing. A test that sets it to a lambda with
    // references must clear it before those variables go away.
    std::function<void()> each;
    void Update() override {
        if (each) each();
    }
};

class ScriptedPointerTest : public UserInputTest {
  protected:
    Adventure::ScriptRunner runner{world};
    // The second argument names the origin of the line and comes back as the "test: " prefix of
    // error messages.
    bool Run(const std::string& line) { return runner.Execute(line, "test"); }
};

TEST_F(ScriptedPointerTest, ClicksAndTapsPressWhatIsThere) {
    EXPECT_TRUE(Run("mouse 0.5 0.5"));
    Frame();
    EXPECT_TRUE(input.Rollover(target));
    EXPECT_TRUE(Run("down"));
    Frame();
    EXPECT_TRUE(input.Press(target));
    EXPECT_TRUE(Run("up"));
    Frame();
    EXPECT_TRUE(world.input.GetMouseButtonUp());

    // click runs the frame of the press; the release shows in the next frame.
    EXPECT_TRUE(Run("click -0.9 0.9"));
    // One frame from SetUp, three run above and one run by click itself make 5.
    EXPECT_EQ(world.time.frameCount, 5);
    EXPECT_TRUE(input.Press(target));
    Frame();
    EXPECT_TRUE(world.input.GetMouseButtonUp());
    EXPECT_FALSE(input.Press(target));

    EXPECT_TRUE(Run("tap Hand"));
    // The mouse has moved to Hand at x = 5, so tap aims at the object it names. It uses the mouse
    // here because the platform was not set to touch.
    EXPECT_NEAR(Engine::ScreenToWorld(world, world.input.mousePosition()).x, 5, 1e-3);
}

TEST_F(ScriptedPointerTest, FingersLandMoveLiftAndCancel) {
    world.input.device = Device::Touch;
    EXPECT_TRUE(Run("touch 0 0"));
    Frame();
    EXPECT_TRUE(input.Press(target));
    EXPECT_TRUE(Run("touch2 3 3"));
    EXPECT_TRUE(Run("touch 0.5 0"));
    Frame();
    EXPECT_EQ(world.input.touchCount(), 2);
    EXPECT_EQ(world.input.GetTouch(0).phase, Engine::TouchPhase::Moved);
    EXPECT_EQ(world.input.GetTouch(1).phase, Engine::TouchPhase::Began);
    EXPECT_TRUE(Run("lift"));
    EXPECT_TRUE(Run("cancel") == false);  // the first finger is already lifting
    Frame();
    EXPECT_EQ(world.input.GetTouch(0).phase, Engine::TouchPhase::Ended);
    EXPECT_TRUE(Run("lift2"));
    EXPECT_TRUE(Run("touch 0 0"));
    Frame();
    EXPECT_TRUE(Run("cancel"));
    Frame();
    EXPECT_EQ(world.input.GetTouch(0).phase, Engine::TouchPhase::Canceled);

    EXPECT_TRUE(Run("tap Target"));  // a finger on touch devices
    EXPECT_TRUE(input.Press(target));
    Frame();
    EXPECT_EQ(world.input.GetTouch(0).phase, Engine::TouchPhase::Ended);
}

TEST_F(ScriptedPointerTest, BadPointerLinesFailWithTheReason) {
    Engine::LogCapture log;
    parent.FindChild("Hand")->GetComponent<Engine::BoxCollider2D>()->enabled = false;
    std::vector<std::string> lines = {"mouse",
                                      "mouse 1",
                                      "mouse 1 2 3",
                                      "click a b",
                                      "touch 1e9 0",
                                      "down now",
                                      "lift",
                                      "lift2",
                                      "cancel",
                                      "tap",
                                      "tap Nobody",
                                      "tap Hand",
                                      "drag",
                                      "drag Nobody Hand",
                                      "drag Target Hand",
                                      "drag Target",
                                      "drag Target 1 2 3",
                                      "drag Target a b"};
    for (auto& l : lines) EXPECT_FALSE(Run(l)) << l;
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
              (std::vector<std::string>{
                  "test: mouse needs X Y in world units, not ''",
                  "test: mouse needs X Y in world units, not '1'",
                  "test: mouse needs X Y in world units, not '1 2 3'",
                  "test: click needs X Y in world units, not 'a b'",
                  "test: touch needs X Y in world units, not '1e9 0'",
                  "test: down takes nothing, not 'now'",
                  "test: lift: that finger is not down",
                  "test: lift2: that finger is not down",
                  "test: cancel: that finger is not down",
                  "test: tap needs the name of an object",
                  "test: tap: no object named 'Nobody' with an enabled collider",
                  "test: tap: no object named 'Hand' with an enabled collider",
                  "test: drag: no object named '' with an enabled collider",
                  "test: drag: no object named 'Nobody' with an enabled collider",
                  "test: drag: no object named 'Hand' with an enabled collider",
                  "test: drag needs NAME and then a NAME or X Y, not 'Target'",
                  "test: drag needs NAME and then a NAME or X Y, not 'Target 1 2 3'",
                  "test: drag needs NAME and then a NAME or X Y, not 'Target a b'",
              }));
}

// where NAME tells whether a tap could reach the object, as the home screen's
// checks read its buttons; it fails only without a name.
TEST_F(ScriptedPointerTest, WhereSaysOnOrOffTheScreenOrNoCollider) {
    wall.transform.localPosition = {0, -8};  // below the frame, like a button not offered
    Frame();
    Engine::LogCapture log;
    for (const char* line : {"where Target", "where Wall", "where Nobody"})
        EXPECT_TRUE(Run(line)) << line;
    EXPECT_FALSE(Run("where"));
    EXPECT_EQ(log.Texts(Engine::LogLevel::Info),
              (std::vector<std::string>{"Object 'Target' is on the screen",
                                        "Object 'Wall' is off the screen",
                                        "Object 'Nobody' has no enabled collider"}));
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
              std::vector<std::string>{"test: where needs the name of an object"});
}

// A drag as a hand makes it: grabbed on the object, carried in steps, let go
// over the other object or point; the same with the mouse and with a finger.
TEST_F(ScriptedPointerTest, DragsCarryFromAnObjectToAnotherOrToAPoint) {
    struct Case {
        Device platform;
        const char* line;
        Vector2 end;
    };
    for (Case c : {Case{Device::Desktop, "drag Target Hand", {5, 0}},
                   Case{Device::Touch, "drag Target Hand", {5, 0}},
                   Case{Device::Desktop, "drag Target -2 1.5", {-2, 1.5f}}}) {
        world.input.device = c.platform;
        std::vector<Vector2> path;
        bool draggedAfterRelease = true;
        UserInput reader{world};
        auto& probe = target.AddComponent<Probe>();
        probe.each = [&] {
            Vector2 at;
            if (reader.Drag(target, at)) path.push_back(at);
        };
        EXPECT_TRUE(Run(c.line)) << c.line;
        Frame();  // the release shows
        draggedAfterRelease = reader.dragNow;
        probe.each = nullptr;
        ASSERT_GE(path.size(), 12u) << c.line;
        EXPECT_NEAR(path.front().x, 0, 1e-3) << c.line;
        EXPECT_NEAR(path.front().y, 0, 1e-3) << c.line;
        EXPECT_NEAR(path.back().x, c.end.x, 1e-3) << c.line;
        EXPECT_NEAR(path.back().y, c.end.y, 1e-3) << c.line;
        for (size_t i = 1; i < path.size(); ++i)
            EXPECT_LE(std::abs(path[i].x - path[i - 1].x), 0.5f) << c.line << " step " << i;
        EXPECT_FALSE(draggedAfterRelease) << c.line;
    }
}

// ---- one point query for every reader of a frame

// Every reader asks in its own update, with a UserInput of its own, as the
// components do: one point query answers them all, on every pointer event,
// with the mouse and with a finger; a frame in which nothing moved needs none.
TEST_F(UserInputTest, TheReadersOfAFrameShareOnePointQuery) {
    struct Answers {
        bool rollover = false, press = false, drag = false, ground = false;
        bool operator==(const Answers&) const = default;
    };
    constexpr size_t kReaders = 6;
    std::vector<UserInput> readers(kReaders, UserInput(world));
    std::vector<Answers> heard(kReaders);
    for (size_t i = 0; i < kReaders; ++i) {
        auto& probe = scene.CreateObject("Reader" + std::to_string(i)).AddComponent<Probe>();
        probe.each = [&, i] {
            Vector2 at, ground;
            heard[i] = {readers[i].Rollover(target), readers[i].Press(target),
                        readers[i].Drag(target, at), readers[i].PressNoColliders(ground)};
        };
    }
    enum class Event { MouseDown, MouseMove, MouseUp, Nothing, TouchDown, TouchMove, TouchUp };
    struct Row {
        const char* event;
        Event feed;
        Vector2 at;  // on the target, a new point each time
        Answers answers;
        int queries;
    };
    const std::vector<Row> rows = {
        {"the mouse goes down", Event::MouseDown, {0.5f, 0.5f}, {true, true, true, true}, 1},
        {"it moves, held", Event::MouseMove, {-0.5f, 0.2f}, {true, false, true, false}, 1},
        {"it is let go, moved", Event::MouseUp, {0.4f, -0.4f}, {true, false, false, false}, 1},
        {"it hovers, nothing moved", Event::Nothing, {}, {true, false, false, false}, 0},
        {"a finger lands", Event::TouchDown, {0.5f, 0.5f}, {false, true, true, true}, 1},
        {"it moves", Event::TouchMove, {-0.5f, 0.2f}, {true, false, true, true}, 1},
        {"it lifts, moved", Event::TouchUp, {0.3f, -0.3f}, {true, false, false, true}, 1},
    };
    auto& in = world.input;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        switch (row.feed) {
            case Event::MouseDown:
                MouseTo(row.at);
                in.FeedMouseButton(true);
                break;
            case Event::MouseMove:
                MouseTo(row.at);
                break;
            case Event::MouseUp:
                MouseTo(row.at);
                in.FeedMouseButton(false);
                break;
            case Event::Nothing:
                break;
            case Event::TouchDown:
                in.device = Device::Touch;
                in.FeedTouchDown(0, Px(row.at));
                break;
            case Event::TouchMove:
                in.FeedTouchMove(0, Px(row.at));
                break;
            case Event::TouchUp:
                in.FeedTouchUp(0, Px(row.at));
                break;
        }
        uint64_t before = Engine::Physics2D::PointQueries(world);
        Frame();
        EXPECT_EQ(static_cast<int>(Engine::Physics2D::PointQueries(world) - before), row.queries);
        for (size_t i = 0; i < kReaders; ++i)
            EXPECT_TRUE(heard[i] == row.answers) << "reader " << i;
    }
}

// What a reader changes in its update (after asking) is seen by the readers
// after it in the same frame, as when each of them queried on its own: a press
// that disables or moves what it pressed, an item made under the pointer, a
// dragged item that follows the pointer and so hides the ground beneath it, a
// blocker shown there. With the mouse and with a finger.
TEST_F(UserInputTest, ChangesMadeEarlierInTheFrameAreSeenByTheReadersAfter) {
    auto& early = scene.CreateObject("First").AddComponent<Probe>();  // updates first
    auto& late = scene.CreateObject("Later").AddComponent<Probe>();
    const Vector2 onTarget{0.5f, 0.5f}, onGround{-3, -3};
    // A blocker on the ground, off until shown.
    Engine::Object& cover = scene.CreateObject("Cover");
    cover.transform.localPosition = {onGround.x, onGround.y, 0};
    auto& coverCollider = cover.AddComponent<Engine::CircleCollider2D>();
    coverCollider.enabled = false;
    cover.AddComponent<Blocker>();
    Frame();
    auto& targetCollider = *target.GetComponent<Engine::BoxCollider2D>();
    UserInput first{world}, later{world};
    Engine::Object* made = nullptr;
    Vector2 ground;

    // At `point`, the first reader's question (true before its change) and
    // then its change; the later reader's question gets `answer`.
    auto check = [&](const char* change, Vector2 point, const std::function<bool()>& firstAsks,
                     const std::function<void()>& make, const std::function<void()>& undo,
                     const std::function<bool()>& laterAsks, bool answer) {
        for (Device device : {Device::Desktop, Device::Touch}) {
            SCOPED_TRACE(std::string(change) +
                         (device == Device::Touch ? ", a finger" : ", the mouse"));
            world.input.device = device;
            bool firstAnswer = false, laterAnswer = !answer;
            early.each = [&] {
                firstAnswer = firstAsks();
                make();
            };
            late.each = [&] { laterAnswer = laterAsks(); };
            if (device == Device::Touch) {
                world.input.FeedTouchDown(0, Px(point));
            } else {
                MouseTo(point);
                world.input.FeedMouseButton(true);
            }
            Frame();
            EXPECT_TRUE(firstAnswer);
            EXPECT_EQ(laterAnswer, answer);
            early.each = late.each = nullptr;
            undo();
            if (device == Device::Touch)
                world.input.FeedTouchUp(0, Px(point));
            else
                world.input.FeedMouseButton(false);
            Frame();
            Frame();
        }
    };
    auto pressed = [&] { return first.Press(target); };
    auto groundFree = [&] { return first.PressNoColliders(ground); };
    auto laterPressed = [&] { return later.Press(target); };
    auto laterGroundFree = [&] { return later.PressNoColliders(ground); };
    check(
        "the pressed target's collider disabled", onTarget, pressed,
        [&] { targetCollider.enabled = false; }, [&] { targetCollider.enabled = true; },
        laterPressed, false);
    check(
        "the pressed target moved away", onTarget, pressed,
        [&] {
            target.transform.localPosition = {3, -3, 0};
        },
        [&] { target.transform.localPosition = {}; }, laterPressed, false);
    check(
        "an item made under the pointer", onTarget, pressed,
        [&] {
            made = &scene.CreateObject("Made");
            made->transform.localPosition = {onTarget.x, onTarget.y, 0};
            made->AddComponent<Engine::BoxCollider2D>();
            world.Awaken(*made);
        },
        [&] { world.Destroy(*made); }, [&] { return later.Press(*made); }, true);
    check(
        "a dragged item carried onto the pointer", onGround, groundFree,
        [&] {
            item.SetWorldPosition({onGround.x, onGround.y, 0});
        },
        [&] {
            item.transform.localPosition = {-5, 0, 0};
        },
        laterGroundFree, false);
    check(
        "a blocker shown over the ground", onGround, groundFree,
        [&] { coverCollider.enabled = true; }, [&] { coverCollider.enabled = false; },
        laterGroundFree, false);
}

TEST(PlatformOptionTest, PicksThePlatformByName) {
    struct Case {
        const char* value;
        bool ok;
        Device platform;
    };
    for (Case c : {Case{"browser", true, Device::Browser}, Case{"desktop", true, Device::Desktop},
                   Case{"touch", true, Device::Touch}, Case{"Touch", true, Device::Touch},
                   Case{"phone", false, Device::Desktop}, Case{"", false, Device::Desktop}}) {
        Adventure::Options options;
        std::string error;
        EXPECT_EQ(Adventure::ParseOptions({"--platform", c.value}, options, error), c.ok)
            << c.value;
        if (c.ok)
            EXPECT_EQ(options.platform, c.platform) << c.value;
        else
            EXPECT_EQ(error, "--platform needs browser, desktop or touch, not '" +
                                 std::string(c.value) + "'");
    }
}

}  // namespace
