#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Goes by touch index, not finger id, so the expected strings also fix the order: "0:Moved
// 1:Began". No touches give an empty string.
std::string Phases(const Input& in) {
    std::string out;
    for (int i = 0; i < in.touchCount(); ++i) {
        const Touch& t = in.GetTouch(i);
        out += (out.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" +
               std::string(EnumName(t.phase));
    }
    return out;
}

std::string Button(const Input& in) {
    return std::string(in.GetMouseButtonDown() ? "down " : "") +
           (in.GetMouseButton() ? "held " : "") + (in.GetMouseButtonUp() ? "up" : "");
}

TEST(InputTest, TheButtonGoesDownIsHeldAndGoesUpOnceEach) {
    Input in;
    in.FeedMouseMove({10, 20});
    EXPECT_EQ(in.mousePosition(), Vector2(0, 0));  // only a sample shows it
    in.FeedMouseButton(true);
    in.Sample();
    EXPECT_EQ(in.mousePosition(), Vector2(10, 20));
    EXPECT_EQ(Button(in), "down held ");
    in.FeedMouseButton(true);  // no change
    in.Sample();
    EXPECT_EQ(Button(in), "held ");
    in.FeedMouseButton(false);
    in.Sample();
    EXPECT_EQ(Button(in), "up");
    in.Sample();
    EXPECT_EQ(Button(in), "");
}

TEST(InputTest, AClickBetweenTwoFramesIsNotLost) {
    Input in;
    in.FeedMouseButton(true);
    in.FeedMouseButton(false);
    in.Sample();
    EXPECT_EQ(Button(in), "down held ");
    // The release was fed before the first sample but shows a frame later, so no frame sees the
    // button go down and up at once.
    in.Sample();
    EXPECT_EQ(Button(in), "up");
    in.Sample();
    EXPECT_EQ(Button(in), "");
}

TEST(InputTest, TouchesGoThroughTheirPhases) {
    Input in;
    std::vector<std::string> seen;
    in.FeedTouchDown(0, {1, 1});
    in.Sample();
    seen.push_back(Phases(in));
    in.Sample();
    seen.push_back(Phases(in));
    in.FeedTouchMove(0, {2, 2});
    in.FeedTouchDown(1, {5, 5});
    in.Sample();
    seen.push_back(Phases(in));
    in.FeedTouchMove(0, {2, 2});  // the same spot: no move
    in.FeedTouchUp(0, {3, 3});
    in.Sample();
    seen.push_back(Phases(in));
    // The place given with the release counts, although the finger last moved to (2, 2).
    EXPECT_EQ(in.GetTouch(0).position, Vector2(3, 3));
    in.FeedTouchCancel(1);
    in.Sample();
    seen.push_back(Phases(in));  // the first finger has gone: the second is index 0
    in.Sample();
    seen.push_back(Phases(in));
    EXPECT_EQ(seen, (std::vector<std::string>{"0:Began", "0:Stationary", "0:Moved 1:Began",
                                              "0:Ended 1:Stationary", "1:Canceled", ""}));
}

TEST(InputTest, ATapBetweenTwoFramesShowsBeganThenEnded) {
    Input in;
    in.FeedTouchDown(0, {1, 1});
    in.FeedTouchUp(0, {1, 1});
    in.Sample();
    EXPECT_EQ(Phases(in), "0:Began");
    // The finger is already up here while its touch still reads Began: the two are allowed to
    // differ for this frame.
    EXPECT_FALSE(in.IsFingerDown(0));
    in.Sample();
    EXPECT_EQ(Phases(in), "0:Ended");
    in.Sample();
    EXPECT_EQ(Phases(in), "");
}

TEST(InputTest, EventsForFingersThatAreNotDownAreIgnored) {
    Input in;
    in.FeedTouchMove(3, {1, 1});
    in.FeedTouchUp(3, {1, 1});
    in.FeedTouchCancel(3);
    in.Sample();
    EXPECT_EQ(in.touchCount(), 0);
    // Reading past the touches gives an ended finger, not a crash.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(-1).fingerId, -1);
}

}  // namespace
