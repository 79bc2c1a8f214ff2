// Draws the fixed test scene off screen and compares it with the reference
// picture beside this file. Set ADVENTURE_UPDATE_REFERENCE=1 to rewrite the
// reference after a deliberate change, and look at it before committing.
#include "engine/render/offscreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/gl_renderer.h"
#include "game/register.h"
#include "tests/render/test_scene.h"

using namespace Engine;

namespace {

#ifndef RENDER_TEST_DIR
// Fallback for a build that does not define the directory. It is relative, so the reference
// picture is then found only when the test is started from the directory that holds tests/render.
#define RENDER_TEST_DIR "tests/render"
#endif

// The component of a root object of the world's last scene, by the object's name.
template <typename T>
T* RootComponent(World& world, const std::string& name) {
    // A scene must have been loaded before the call, since back() on an empty list is undefined.
    // Children are not searched, and of several roots with one name the first decides the result.
    for (auto& root : world.scenes().back()->roots())
        if (root->name == name) return root->GetComponent<T>();
    return nullptr;
}

// A file that cannot be opened gives an empty string and no error of its own, so the caller has to
// notice it, as the reference check does by asserting that the bytes decode.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A GL context and a renderer on it, for one content and one picture size. Callers test only the
// renderer: it is null if either step of the set-up failed, and the error then tells why. The
// context is declared before the renderer, so it is destroyed after it and is still there while
// the renderer cleans up.
struct Offscreen {
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<GLRenderer> renderer;
    std::string error;

    Offscreen(Content* content, int w, int h) : content(content), width(w), height(h) {
        context = OffscreenContext::Create(w, h, error);
        if (!context) return;
        renderer = std::make_unique<GLRenderer>(content);
        // A renderer that failed to start is dropped, so a non-null one has been through a
        // successful Init.
        if (!renderer->Init(error)) renderer.reset();
    }

    // The scene "Test" loaded and made (one frame), nothing drawn yet.
    std::unique_ptr<World> Open() {
        auto world = std::make_unique<World>(content);
        world->display = {width, height};
        world->LoadScene("Test");
        world->Frame(1.0f / 60);
        return world;
    }

    // The scene "Test", played and drawn for some frames.
    std::unique_ptr<World> Play(int frames) {
        // Needs a renderer, so callers skip the test before this if there is none. Draw is used
        // here and not Present, because Present leaves out frames in which nothing changed.
        auto world = std::make_unique<World>(content);
        world->display = {width, height};
        world->LoadScene("Test");
        for (int i = 0; i < frames; ++i) {
            world->Frame(1.0f / 60);
            renderer->Draw(*world, width, height, {0, 0, width, height});
        }
        return world;
    }

    // Borrowed: the content has to outlive this object and the worlds made from it, so the tests
    // declare it first.
    Content* content;
    int width, height;
};

TEST(OffscreenRender, TestSceneMatchesTheReferencePicture) {
    Game::RegisterTypes();
    auto content = Content::FromMemory(RenderTest::SceneFiles());
    ASSERT_TRUE(content);
    constexpr int kWidth = 320, kHeight = 180;
    Offscreen gl(content.get(), kWidth, kHeight);
    if (!gl.renderer) GTEST_SKIP() << "no off-screen GL here: " << gl.error;

    LogCapture log;
    World world(content.get());
    world.display = {kWidth, kHeight};
    ASSERT_TRUE(world.LoadScene("Test"));
    world.Frame(1.0f / 60);
    Viewport vp{0, 0, kWidth, kHeight};
    gl.renderer->Draw(world, kWidth, kHeight, vp);
    Image shot = gl.renderer->ReadPixels(vp);
    EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
    EXPECT_EQ(gl.renderer->stats().items, 9);
    // Everything sits on one page: the background layer and the front layer
    // come from one texture, so the whole scene is a single draw call.
    EXPECT_EQ(gl.renderer->stats().drawCalls, 1);

    // What the picture must show, whatever the reference says.
    auto at = [&](float x, float y) {
        Vector2 px = WorldToScreen(world, {x, y});
        return shot.At(static_cast<int>(px.x), kHeight - 1 - static_cast<int>(px.y));
    };
    auto isColour = [](const uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
    };
    EXPECT_TRUE(isColour(at(3.5f, -1.5f), 220, 40, 40)) << "red quarter at the top left";
    EXPECT_TRUE(isColour(at(4.5f, -2.5f), 240, 220, 40)) << "yellow quarter at the bottom right";
    EXPECT_TRUE(isColour(at(4.0f, 1.5f), 40, 200, 60)) << "the tile shows the top right quarter";
    // Mirrored: the bright end of the ramp is on the left.
    EXPECT_GT(at(-5.8f, 0.3f)[0], at(-4.2f, 0.3f)[0] + 60);
    EXPECT_TRUE(isColour(at(0, 4.3f), 38, 51, 77))
        << "the camera's background outside the back quad";

    std::string path = std::string(RENDER_TEST_DIR) + "/reference/test_scene.png";
    if (const char* update = std::getenv("ADVENTURE_UPDATE_REFERENCE"); update && *update == '1') {
        std::string error;
        ASSERT_TRUE(WritePng(path, shot, error)) << error;
        GTEST_SKIP() << "reference rewritten: " << path;
    }
    Image reference;
    std::string error;
    ASSERT_TRUE(DecodeImage(ReadBytes(path), reference, error)) << path << ": " << error;
    ASSERT_EQ(reference.width, kWidth);
    ASSERT_EQ(reference.height, kHeight);
    // Rasterisers differ a little at edges; a broken renderer differs everywhere.
    int different = CountDifferentPixels(shot, reference, 24);
    if (different > kWidth * kHeight / 100) {
        WritePng(std::string(RENDER_TEST_DIR) + "/reference/test_scene.actual.png", shot, error);
        FAIL() << different << " pixels differ; the picture drawn is beside the reference as "
               << "test_scene.actual.png";
    }
}

TEST(OffscreenRender, AFewHundredSpritesFromOnePageAreOneDrawCall) {
    Game::RegisterTypes();
    MemorySource files = RenderTest::SceneFiles();
    std::string objects;
    for (int i = 0; i < 300; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "S", "position": [)" +
                   std::to_string(-7 + (i % 30) * 0.5) + "," + std::to_string(-4 + (i / 30) * 0.8) +
                   R"(], "components": [{"type": "SpriteRenderer", "sprite": ")" +
                   (i % 2 ? "Ramp" : "Quarters") + R"(", "sortingOrder": )" + std::to_string(i) +
                   "}]}";
    files.Add("scenes/Test.json", R"({"objects": [)" + objects + "]}");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    Offscreen gl(content.get(), 160, 90);
    if (!gl.renderer) GTEST_SKIP() << "no off-screen GL here: " << gl.error;
    gl.Play(1);
    EXPECT_EQ(gl.renderer->stats().items, 300);
    EXPECT_EQ(gl.renderer->stats().drawCalls, 1) << "two pictures alternate, but share a page";
    EXPECT_EQ(gl.renderer->stats().pictures, 3)
        << "each picture is uploaded once (and the white block)";
}

TEST(OffscreenRender, ABrokenPictureIsReportedOnceAndTheRestDraws) {
    Game::RegisterTypes();
    MemorySource files = RenderTest::SceneFiles();
    files.Add("media/Ramp.png", "not a picture");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    Offscreen gl(content.get(), 160, 90);
    if (!gl.renderer) GTEST_SKIP() << "no off-screen GL here: " << gl.error;
    LogCapture log;
    gl.Play(3);
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_EQ(
        log.Warnings()[0].rfind("Cannot draw picture 'Ramp': media/Ramp.png: not a picture", 0), 0u)
        << log.Warnings()[0];
    EXPECT_EQ(gl.renderer->stats().items, 5) << "the four sprites of that picture are skipped";
}

}  // namespace

namespace {

TEST(OffscreenRender, ABrokenFontIsReportedOnceAndItsTextIsSkipped) {
    MemorySource files = RenderTest::SceneFiles();
    files.Add("media/Broken.ttf",
              std::string("\x00\x01\x00\x00\x00\x09", 6) + std::string(40, 'x'));
    files.Add("scenes/Test.json", R"({"objects": [
      {"name": "A", "components": [{"type": "TextMesh", "text": "broken", "font": "Broken"}]},
      {"name": "B", "components": [{"type": "TextMesh", "text": "also broken", "font": "Broken"}]},
      {"name": "C", "components": [{"type": "TextMesh", "text": "fine"}]},
      {"name": "D", "components": [{"type": "SpriteRenderer", "sprite": "Ramp"}]}]})");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    Offscreen gl(content.get(), 160, 90);
    if (!gl.renderer) GTEST_SKIP() << "no off-screen GL here: " << gl.error;
    LogCapture log;
    gl.Play(3);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "Cannot draw text in font 'Broken': media/Broken.ttf: not a TrueType font"});
    EXPECT_EQ(gl.renderer->stats().items, 2) << "the default font's text and the sprite";
    EXPECT_EQ(gl.renderer->stats().drawCalls, 1);
}

}  // namespace

namespace {

TEST(OffscreenRender, PresentDrawsOnlyWhatChangedAndCountsIt) {
    auto content = Content::FromMemory(RenderTest::SceneFiles());
    ASSERT_TRUE(content);
    Offscreen gl(content.get(), 160, 90);
    if (!gl.renderer) GTEST_SKIP() << "no off-screen GL here: " << gl.error;
    World world(content.get());
    world.display = {160, 90};
    world.LoadScene("Test");
    const Viewport vp{0, 0, 160, 90};
    // Runs the world and offers each frame to the renderer. Present tells whether it really drew,
    // so the sum is the number of frames drawn, not of frames run.
    auto present = [&](int frames) {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) {
            world.Frame(1.0f / 60);
            drawn += gl.renderer->Present(world, 160, 90, vp);
        }
        return drawn;
    };
    EXPECT_EQ(present(3), 1) << "the first frame with the scene in it, then a still screen";
    Image first = gl.renderer->ReadPixels(vp);
    EXPECT_EQ(present(30), 0);
    // Compared byte for byte: the 30 frames that were left out must not have touched what was
    // drawn before them.
    EXPECT_EQ(gl.renderer->ReadPixels(vp).pixels, first.pixels) << "the picture stays";
    gl.renderer->Invalidate();
    EXPECT_EQ(present(3), 1) << "invalidated";
    // A single change to a transform outside the renderer's knowledge has to be noticed by Present
    // itself; nothing is invalidated here. The two frames after it are still again, hence one
    // draw.
    world.scenes().back()->roots().front()->transform.localPosition.x += 0.5f;
    EXPECT_EQ(present(3), 1) << "moved";
    // This counter runs on over the renderer's life, unlike the stats, so the check works with the
    // difference.
    int before = gl.renderer->framesDrawn();
    gl.renderer->SetDrawEveryFrame(true);
    EXPECT_EQ(present(4), 4);
    EXPECT_EQ(gl.renderer->framesDrawn(), before + 4);

    gl.renderer->ForgetContext();  // as when the context is lost; a new renderer takes over
    // The assignment destroys the old renderer, which is why it is told about the context first.
    // The draw-every-frame setting goes with it, so three frames give one draw again and not
    // three.
    gl.renderer = std::make_unique<GLRenderer>(content.get());
    std::string error;
    ASSERT_TRUE(gl.renderer->Init(error)) << error;
    EXPECT_EQ(present(3), 1) << "a restored context draws at once";
}

// What draws nothing in the first frame (here a sprite fading in from no
// alpha, and a text) is neither decoded before it nor uploaded in it; the
// renderer loads it in the next frames, drawn or not, one a frame, and it
// shows as any other picture once it appears.
TEST(OffscreenRender, WhatDrawsNothingYetIsLoadedInTheFramesAfter) {
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Test"]})");
    const uint8_t shades[][3] = {{200, 30, 30}, {30, 200, 30}};
    for (int i = 0; i < 2; ++i) {
        Image picture;
        picture.width = picture.height = 40;
        picture.pixels.assign(40 * 40 * 4, 255);
        for (size_t p = 0; p < picture.pixels.size(); p += 4)
            std::copy_n(shades[i], 3, &picture.pixels[p]);
        files.Add("media/P" + std::to_string(i) + ".png", EncodePng(picture));
    }
    files.Add("scenes/Test.json", R"({"objects": [
      {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 4.5, "background": [0, 0, 0, 1]}]},
      {"name": "Shown", "position": [-2, 0], "components": [{"type": "SpriteRenderer", "sprite": "P0"}]},
      {"name": "Later", "position": [2, 0], "components": [{"type": "SpriteRenderer", "sprite": "P1", "color": [1, 1, 1, 0]}]},
      {"name": "Title", "position": [0, -3], "components": [{"type": "TextMesh", "text": "Hi", "color": [1, 1, 1, 0]}]}]})");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    constexpr int kWidth = 160, kHeight = 90;
    const Viewport vp{0, 0, kWidth, kHeight};
    Offscreen gl(content.get(), kWidth, kHeight);
    if (!gl.renderer) GTEST_SKIP() << "no off-screen GL here: " << gl.error;
    LogCapture log;
    std::unique_ptr<World> opened = gl.Open();
    World& world = *opened;
    FramePreload preload;
    preload.Start(world, DefaultFontPath());
    EXPECT_EQ(preload.pictureCount(), 1u) << "only the picture the first frame shows";
    EXPECT_EQ(preload.fontCount(), 0u);
    gl.renderer->Adopt(preload);

    auto present = [&] {
        world.Frame(1.0f / 60);
        return gl.renderer->Present(world, kWidth, kHeight, vp);
    };
    ASSERT_TRUE(present());
    EXPECT_EQ(gl.renderer->stats().items, 1);
    EXPECT_EQ(gl.renderer->stats().pictures, 2) << "the white block and P0";
    EXPECT_FALSE(present()) << "a still screen is not drawn";
    EXPECT_EQ(gl.renderer->stats().pictures, 3) << "one of the two, before the frame";
    EXPECT_FALSE(present());
    EXPECT_EQ(gl.renderer->stats().pictures, 4) << "the other";
    EXPECT_FALSE(present());
    EXPECT_EQ(gl.renderer->stats().pictures, 4) << "nothing more to load";

    auto* later = RootComponent<SpriteRenderer>(world, "Later");
    ASSERT_NE(later, nullptr);
    later->color.a = 1;
    ASSERT_TRUE(present());
    EXPECT_EQ(gl.renderer->stats().items, 2);
    EXPECT_EQ(gl.renderer->stats().pictures, 4) << "already there";
    Image shot = gl.renderer->ReadPixels(vp);
    Vector2 px = WorldToScreen(world, {2, 0});
    const uint8_t* at = shot.At(static_cast<int>(px.x), kHeight - 1 - static_cast<int>(px.y));
    EXPECT_TRUE(at[0] < 60 && at[1] > 170 && at[2] < 60)
        << int(at[0]) << " " << int(at[1]) << " " << int(at[2]);
    EXPECT_TRUE(log.Warnings().empty());
}

// A font goes up with the letters its first texts need; letters of another
// range drawn later land in its place on the page, as if they had been there
// from the start.
TEST(OffscreenRender, LettersOfANewRangeFillTheFontsPlaceAgain) {
    Game::RegisterTypes();
    auto content = Content::FromMemory(RenderTest::SceneFiles());
    ASSERT_TRUE(content);
    constexpr int kWidth = 320, kHeight = 180;
    const Viewport vp{0, 0, kWidth, kHeight};
    Image expected;
    {
        // As a program's first frame: every text's letters baked before the font goes up.
        Offscreen fresh(content.get(), kWidth, kHeight);
        if (!fresh.renderer) GTEST_SKIP() << "no off-screen GL here: " << fresh.error;
        std::unique_ptr<World> world = fresh.Open();
        FramePreload preload;
        preload.Start(*world, DefaultFontPath());
        fresh.renderer->Adopt(preload);
        fresh.renderer->Draw(*world, kWidth, kHeight, vp);
        expected = fresh.renderer->ReadPixels(vp);
    }

    // The first context is gone by now, as its block has ended; only its picture is kept. Since it
    // worked a moment ago, failing to get another one is an error here and no reason to skip.
    Offscreen gl(content.get(), kWidth, kHeight);
    ASSERT_TRUE(gl.renderer) << gl.error;
    LogCapture log;
    std::unique_ptr<World> opened = gl.Open();
    World& world = *opened;
    auto* note = RootComponent<TextMesh>(world, "Note");
    ASSERT_NE(note, nullptr);
    // A copy, because the text itself is overwritten on the next line and has to be put back
    // later.
    const std::string text = note->text;
    note->text = "left";
    world.Frame(1.0f / 60);
    gl.renderer->Draw(world, kWidth, kHeight, vp);
    Image ascii = gl.renderer->ReadPixels(vp);
    // Guards the final check: if the short text already gave the expected picture, matching it
    // afterwards would say nothing about the new letters.
    EXPECT_GT(CountDifferentPixels(ascii, expected, 0), 0) << "the accented line is not there yet";
    note->text = text;
    world.Frame(1.0f / 60);
    gl.renderer->Draw(world, kWidth, kHeight, vp);
    // No difference at all is allowed, since both pictures come from the same machine. This world
    // has run three frames and the expected one only one, so the scene must also stand still.
    EXPECT_EQ(CountDifferentPixels(gl.renderer->ReadPixels(vp), expected, 0), 0);
    EXPECT_TRUE(log.Warnings().empty());
}

// Pictures show their own pixels whether their page grew in the frame that
// brought them (laid out again before drawing) or after an earlier frame had
// made its texture (copied into the larger one): one page, every sprite right.
TEST(OffscreenRender, APageGrowsWhilePicturesArriveAndEveryPictureStaysRight) {
    const uint8_t shades[][3] = {{200, 30, 30},  {30, 200, 30},  {30, 30, 200},   {200, 200, 30},
                                 {200, 30, 200}, {30, 200, 200}, {120, 120, 120}, {250, 140, 20}};
    auto files = [&] {
        MemorySource files = RenderTest::SceneFiles();
        files.Add("build.json", R"({"scenes": ["Test", "Few"]})");
        std::string objects;
        for (size_t i = 0; i < std::size(shades); ++i) {
            Image picture;
            picture.width = picture.height = 250;  // four of them no longer fit a page of 512
            picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height * 4, 255);
            for (size_t p = 0; p < picture.pixels.size(); p += 4)
                std::copy_n(shades[i], 3, &picture.pixels[p]);
            files.Add("media/P" + std::to_string(i) + ".png", EncodePng(picture));
            objects += std::string(i ? "," : "") + R"({"name": "S", "position": [)" +
                       std::to_string(-6.0 + 1.7 * i) +
                       R"(, 0], "components": [{"type": "SpriteRenderer", "sprite": "P)" +
                       std::to_string(i) + R"("}]})";
            if (i == 1) files.Add("scenes/Few.json", R"({"objects": [)" + objects + "]}");
        }
        files.Add("scenes/Test.json", R"({"objects": [)" + objects + "]}");
        return files;
    };
    for (bool fewFirst : {false, true}) {
        SCOPED_TRACE(fewFirst ? "two pictures drawn a frame before the others"
                              : "all in the first frame");
        auto content = Content::FromMemory(files());
        ASSERT_TRUE(content);
        constexpr int kWidth = 320, kHeight = 180;
        Offscreen gl(content.get(), kWidth, kHeight);
        if (!gl.renderer) GTEST_SKIP() << "no off-screen GL here: " << gl.error;
        LogCapture log;
        if (fewFirst) {
            World few(content.get());
            few.display = {kWidth, kHeight};
            ASSERT_TRUE(few.LoadScene("Few"));
            few.Frame(1.0f / 60);
            gl.renderer->Draw(few, kWidth, kHeight, {0, 0, kWidth, kHeight});
            ASSERT_EQ(gl.renderer->stats().items, 2);
        }
        auto world = gl.Play(1);
        EXPECT_TRUE(log.Warnings().empty());
        EXPECT_EQ(gl.renderer->stats().pages, 1);
        EXPECT_EQ(gl.renderer->stats().drawCalls, 1);
        Image shot = gl.renderer->ReadPixels({0, 0, kWidth, kHeight});
        for (size_t i = 0; i < std::size(shades); ++i) {
            Vector2 px = WorldToScreen(*world, {static_cast<float>(-6.0 + 1.7 * i), 0});
            const uint8_t* p =
                shot.At(static_cast<int>(px.x), kHeight - 1 - static_cast<int>(px.y));
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}),
                      (std::vector<int>{shades[i][0], shades[i][1], shades[i][2]}))
                << "picture " << i;
        }
    }
}

}  // namespace
