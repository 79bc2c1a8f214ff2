// The window's pointer events as the game sees them, without a window.
#include "engine/desktop/pointer_feed.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(PointerFeed, WindowUnitsBecomeViewportPixelsFromTheBottomLeft) {
    struct Case {
        WindowGeometry g;
        double x, y;
        Vector2 expected;
    };
    const Case cases[] = {
        {{1280, 720, 1280, 720, {0, 0, 1280, 720}}, 0, 0, {0, 720}},
        {{1280, 720, 1280, 720, {0, 0, 1280, 720}}, 100, 700, {100, 20}},
        // HiDPI: the framebuffer has twice the window's units.
        {{640, 360, 1280, 720, {0, 0, 1280, 720}}, 320, 180, {640, 360}},
        // Letterboxed 4:3 window: strips of 150 pixels above and below.
        {{1600, 1200, 1600, 1200, {0, 150, 1600, 900}}, 800, 150, {800, 900}},
        {{1600, 1200, 1600, 1200, {0, 150, 1600, 900}}, 0, 1100, {0, -50}},  // in a strip: below 0
        {{0, 0, 0, 0, {}}, 5, 5, {5, -5}},  // minimised: no scaling, nothing divides by 0
    };
    for (const Case& c : cases) {
        Vector2 p = WindowToViewport(c.g, c.x, c.y);
        EXPECT_EQ(p, c.expected) << c.x << "," << c.y << " -> " << p.x << "," << p.y;
    }
}

TEST(PointerFeed, TheMouseIsTheMouse) {
    Input input;
    PointerFeed feed(false);
    EXPECT_EQ(feed.device(), Device::Desktop);
    feed.Move(input, {10, 20});
    feed.Button(input, true, {11, 21});
    input.Sample();
    EXPECT_TRUE(input.GetMouseButtonDown());
    EXPECT_EQ(input.mousePosition(), Vector2(11, 21));
    EXPECT_EQ(input.touchCount(), 0);
    feed.Button(input, true, {11, 21});  // a repeated press is no second press
    input.Sample();
    EXPECT_FALSE(input.GetMouseButtonDown());
    EXPECT_TRUE(input.GetMouseButton());
    feed.Button(input, false, {12, 22});
    input.Sample();
    EXPECT_TRUE(input.GetMouseButtonUp());
}

TEST(PointerFeed, TouchEmulationMakesTheMouseFingerZero) {
    Input input;
    PointerFeed feed(true);
    EXPECT_EQ(feed.device(), Device::Touch);
    feed.Move(input, {5, 5});  // hovering is nothing on a touch screen
    input.Sample();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.GetMouseButton());

    feed.Button(input, true, {10, 10});
    input.Sample();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FALSE(input.GetMouseButton()) << "the mouse stays up";

    feed.Move(input, {30, 40});
    input.Sample();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).position, Vector2(30, 40));

    feed.Button(input, false, {31, 41});
    input.Sample();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    input.Sample();
    EXPECT_EQ(input.touchCount(), 0);
}

}  // namespace
