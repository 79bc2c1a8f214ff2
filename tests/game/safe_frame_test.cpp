#include "game/services/safe_frame.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "game/core/screen.h"

using namespace Game;
using Engine::LogCapture;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// A camera of orthographic size 5 and a safe frame with two strips in scene
// "First"; "Second" holds another such camera and another safe frame with its
// own strips; "Room" a screen. The display's pixel size sets the camera's aspect.
class SafeFrameTest : public testing::Test {
  protected:
    // Members are destroyed in reverse order, so world goes before the content whose raw pointer
    // it was given. Keep world declared after content.
    Engine::MemorySource files;
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;

    static std::string FrameObject(const std::string& name, const std::string& fields = "") {
        std::string strip = R"({"type": "SpriteRenderer", "sortingLayer": "SafeFrame"})";
        return R"({"name": ")" + name + R"(", "components": [{"type": "SafeFrame")" +
               (fields.empty() ? "" : ", " + fields) + R"(}], "children": [
                 {"name": "Strip0", "components": [)" +
               strip + R"(]},
                 {"name": "Strip1", "components": [)" +
               strip + "]}]}";
    }

    void Start(const std::string& frameFields = "", Engine::Display display = {1600, 900}) {
        files.Add("build.json", R"({"scenes": ["First", "Second", "Room"],
            "sortingLayers": ["Default", "SafeFrame"]})");
        files.Add(
            "scenes/First.json",
            R"({"objects": [{"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5}]}, )" +
                FrameObject("Frame", frameFields) + "]}");
        files.Add(
            "scenes/Second.json",
            R"({"objects": [{"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5}]}, )" +
                FrameObject("Frame2") + "]}");
        files.Add("assets/Room.json", R"({"type": "ConfigScreen", "name": "Room"})");
        files.Add(
            "scenes/Room.json",
            R"({"objects": [{"name": "Room", "components": [{"type": "Screen", "config": "Room"}]}]})");
        content = Engine::Content::FromMemory(files);
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        world->display = display;
        ASSERT_TRUE(world->LoadScene("First"));
        Frames(1);
        ASSERT_NE(SafeFrame::SI, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(1.0f / 60);
    }
    SafeFrame& Frame() { return *SafeFrame::SI; }
    Engine::Transform& Strip(size_t i) { return Frame().strip.at(i).Get()->object().transform; }
};

// The expected values are rounded to four decimals, such as 13.3333 for 40/3, so they need a
// tolerance.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what << ".x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what << ".y";
}
void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    ExpectNear(actual.xy(), expected.xy(), what);
    EXPECT_EQ(actual.z, expected.z) << what << ".z";
}

TEST_F(SafeFrameTest, FitsTheDesignFrameToEveryAspect) {
    struct Case {
        const char* aspect;
        Engine::Display display;
        Vector2 camera;
        bool wider;  // fitted by its width: bars above and below
        float ratio;
        Vector2 frame;
        Vector2 strips;
        Vector3 strip0, strip1;
        float rotation0, rotation1;
    };
    const Case cases[] = {
        {"4:3",
         {1600, 1200},
         {13.3333f, 10},
         true,
         0.8333f,
         {13.3333f, 7.5f},
         {13.3333f, 1.25f},
         {0, 3.75f, 0},
         {0, -3.75f, 0},
         0,
         180},
        {"16:9",
         {1600, 900},
         {17.7778f, 10},
         false,
         1.1111f,
         {17.7778f, 10},
         {10, 0},
         {8.8889f, 0, 0},
         {-8.8889f, 0, 0},
         -90,
         90},
        {"2:1",
         {1800, 900},
         {20, 10},
         false,
         1.1111f,
         {17.7778f, 10},
         {10, 1.1111f},
         {8.8889f, 0, 0},
         {-8.8889f, 0, 0},
         -90,
         90},
        {"19.5:9",
         {1950, 900},
         {21.6667f, 10},
         false,
         1.1111f,
         {17.7778f, 10},
         {10, 1.9444f},
         {8.8889f, 0, 0},
         {-8.8889f, 0, 0},
         -90,
         90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        files = {};
        Start("", c.display);
        SafeFrame& f = Frame();
        ExpectNear(f.CameraDimensions, c.camera, "CameraDimensions");
        EXPECT_EQ(f.CameraIsWider(), c.wider);
        EXPECT_NEAR(f.ScaleRatio, c.ratio, 1e-4);
        ExpectNear(f.FrameDimensions, c.frame, "FrameDimensions");
        ExpectNear(f.StripDimensions, c.strips, "StripDimensions");
        ExpectNear(Strip(0).localPosition, c.strip0, "strip 0");
        ExpectNear(Strip(1).localPosition, c.strip1, "strip 1");
        EXPECT_EQ(Strip(0).localRotation, c.rotation0);
        EXPECT_EQ(Strip(1).localRotation, c.rotation1);
        for (size_t i = 0; i < 2; ++i) {
            ExpectNear(Strip(i).localScale.xy(), c.strips, "strip scale");
            EXPECT_TRUE(f.strip[i].Get()->enabled);
        }
        float w = c.frame.x / 2, h = c.frame.y / 2;
        ExpectNear(f.Top(), {0, h, 0}, "Top");
        ExpectNear(f.Bottom(), {0, -h, 0}, "Bottom");
        ExpectNear(f.Left(), {-w, 0, 0}, "Left");
        ExpectNear(f.Right(), {w, 0, 0}, "Right");
        ExpectNear(f.TopLeft(), {-w, h, 0}, "TopLeft");
        ExpectNear(f.TopRight(), {w, h, 0}, "TopRight");
        ExpectNear(f.BottomLeft(), {-w, -h, 0}, "BottomLeft");
        ExpectNear(f.BottomRight(), {w, -h, 0}, "BottomRight");
        world.reset();
    }
}

TEST_F(SafeFrameTest, ValuesHoldFromCreationOn) {
    files.Add("build.json", R"({"scenes": ["First"]})");
    files.Add(
        "scenes/First.json",
        R"({"objects": [{"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5}]}, )" +
            FrameObject("Frame", R"("showStrips": false)") + "]}");
    content = Engine::Content::FromMemory(files);
    world = std::make_unique<Engine::World>(content.get());
    world->display = {1600, 1200};
    world->LoadScene("First");
    world->Frame(1.0f / 60);
    SafeFrame* frame = SafeFrame::SI;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->showStrips) << "set again at creation";
    EXPECT_NEAR(frame->Top().y, 3.75f, 1e-4);
    EXPECT_EQ(frame->Top().z, 0);
    EXPECT_EQ(frame->InputDimensions(), (Vector2{16, 9}));
    EXPECT_EQ(frame->cameraDimensionsLast, frame->CameraDimensions) << "the first frame recomputed";
}

TEST_F(SafeFrameTest, ResizeRecomputesInTheNextFrameAndAnUnchangedViewNothing) {
    Start();
    ASSERT_NEAR(Frame().ScaleRatio, 1.1111f, 1e-4);
    // A strip moved by hand stays where it is while the view keeps its size.
    Strip(0).localPosition = {1, 2, 0};
    Frames(3);
    EXPECT_EQ(Strip(0).localPosition, (Vector3{1, 2, 0}));
    world->display = {1600, 1200};
    EXPECT_NEAR(Frame().ScaleRatio, 1.1111f, 1e-4) << "not before the next frame";
    Frames(1);
    EXPECT_NEAR(Frame().ScaleRatio, 0.8333f, 1e-4);
    ExpectNear(Frame().FrameDimensions, {13.3333f, 7.5f}, "FrameDimensions");
    ExpectNear(Strip(0).localPosition, {0, 3.75f, 0}, "strip 0");
    EXPECT_EQ(Strip(1).localRotation, 180);
    // Another pixel size of the same aspect is the same view.
    world->display = {800, 600};
    Strip(1).localRotation = 45;
    Frames(1);
    EXPECT_EQ(Strip(1).localRotation, 45);
    // Whether strips show is decided anew at each recomputation.
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        Frame().showStrips = show;
        world->display = show ? Engine::Display{1600, 900} : Engine::Display{1800, 900};
        Frames(1);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(Frame().strip.at(i).Get()->enabled, show) << "strip " << i;
    }
}

TEST_F(SafeFrameTest, ASecondSafeFrameDestroysItselfAndTheFirstKeepsWorking) {
    Start();
    SafeFrame* first = SafeFrame::SI;
    world->LoadScene("Second");
    Frames(2);
    EXPECT_EQ(SafeFrame::SI, first) << "the first survived the single load";
    EXPECT_EQ(world->FindAll<SafeFrame>().size(), 1u);
    EXPECT_EQ(world->FindAll<Engine::SpriteRenderer>().size(), 2u)
        << "the copy's strips went with it";
    EXPECT_EQ(first->object().scene()->name(), std::string(Engine::World::kKeptSceneName));
    world->display = {1800, 900};
    Frames(1);
    ExpectNear(first->StripDimensions, {10, 1.1111f}, "StripDimensions");
}

TEST_F(SafeFrameTest, NonPositiveInputDimensionsWarnAndLeaveTheStrips) {
    struct Case {
        const char* fields;
        const char* warning;
    };
    const Case cases[] = {
        {R"("inputDimensions": [0, 9])", "Wrong input dimensions 0, 9 !"},
        {R"("inputDimensions": [16, -9])", "Wrong input dimensions 16, -9 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        files = {};
        // The capture has to exist before Start, since both expected warnings are logged during
        // it.
        LogCapture log;
        Start(c.fields);
        // At creation and at the first frame's recomputation; then not while the view stays.
        EXPECT_EQ(log.Warnings(), (std::vector<std::string>{c.warning, c.warning}));
        log.Clear();
        Frames(5);
        EXPECT_TRUE(log.Warnings().empty());
        for (size_t i = 0; i < 2; ++i) {
            // Position zero and scale one are the untouched transform values, so the failed
            // computation wrote nothing to the strips.
            EXPECT_EQ(Strip(i).localPosition, (Vector3{0, 0, 0}));
            EXPECT_EQ(Strip(i).localScale, (Vector3{1, 1, 1}));
        }
        world.reset();
    }
}

TEST_F(SafeFrameTest, ScreensScaleByTheRatioAndUsersFallBackWithoutOne) {
    Start("", {1600, 1200});
    world->LoadSceneAdditive("Room");
    Frames(2);
    Screen* screen = world->FindFirst<Screen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_NEAR(screen->object().transform.localScale.x, 0.8333f, 1e-4);
    EXPECT_NEAR(screen->object().transform.localScale.y, 0.8333f, 1e-4);
    EXPECT_NEAR(SafeFrame::CurrentScaleRatio(), 0.8333f, 1e-4);
    ExpectNear(SafeFrame::CurrentFrameDimensions(), {13.3333f, 7.5f}, "frame");
    // Destroys the safe frame and the screen, so the screen pointer must not be used below. The
    // static getters then answer with ratio 1 and the 16 by 9 design size, which lets callers work
    // without a safe frame.
    world.reset();
    EXPECT_EQ(SafeFrame::SI, nullptr);
    EXPECT_EQ(SafeFrame::CurrentScaleRatio(), 1);
    EXPECT_EQ(SafeFrame::CurrentInputDimensions(), (Vector2{16, 9}));
    EXPECT_EQ(SafeFrame::CurrentFrameDimensions(), (Vector2{16, 9}));
}

}  // namespace
