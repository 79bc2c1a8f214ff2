// The draw list across frames: its order follows changes made between
// frames, and a frame is drawn again only when something seen changed.
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/animator.h"
#include "engine/core/camera.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/draw/batch.h"
#include "engine/tween/tween.h"

using namespace Engine;

namespace {

// Turns the hero red on the animation event "Flash".
class Flasher : public Component {
  public:
    // The scene built by Load names it by the last part only, "Flasher".
    static constexpr std::string_view kTypeName = "Test.Flasher";
    bool OnAnimationEvent(std::string_view name, const AnimationEventArg&) override {
        // The result says whether the event was handled, so other names are passed up with false.
        if (name != "Flash") return false;
        // Dereferenced without a check: a Flasher needs a SpriteRenderer on the same object, which
        // Load gives the hero.
        GetComponent<SpriteRenderer>()->color = Color(1, 0, 0);
        return true;
    }
};

// A camera, a hero (sprite "a"), a tree (sprite "b", on the back layer) and a
// label; with `animated` the hero's clip shows "b" at 1 s and flashes at 1.5 s.
class DrawListTest : public testing::Test {
  public:  // the cases below reach in
    // `more`: objects added to the scene, each after a comma.
    void Load(bool animated = false, const std::string& more = "") {
        Registry::Instance().Register<Flasher>();
        MemorySource files;
        files.Add("build.json",
                  R"({"scenes": ["S"], "sortingLayers": ["Default", "Back", "Front"]})");
        files.Add("media/a.png", "");
        files.Add("media/b.png", "");
        files.Add("media/f.ttf", "");  // headless: never read
        files.Add("assets/Blink.json", R"({"type": "AnimationClip", "length": 2, "tracks": [
            {"property": "Sprite", "keys": [{"time": 0, "sprite": "a"}, {"time": 1, "sprite": "b"}]}],
            "events": [{"time": 1.5, "name": "Flash"}]})");
        files.Add(
            "assets/BlinkController.json",
            R"({"type": "AnimatorController", "states": [{"name": "Blink", "clip": "Blink"}]})");
        std::string animator =
            animated
                ? R"({"type": "Animator", "controller": "BlinkController"}, {"type": "Flasher"}, )"
                : "";
        files.Add("scenes/S.json", R"({"objects": [
            {"name": "Camera", "components": [{"type": "Camera"}]},
            {"name": "Hero", "components": [)" +
                                       animator + R"({"type": "SpriteRenderer", "sprite": "a"}]},
            {"name": "Tree", "components": [{"type": "SpriteRenderer", "sprite": "b", "sortingLayer": "Back"}]},
            {"name": "Label", "components": [{"type": "TextMesh", "text": "hello"}]})" +
                                       more + "]}");
        content = Content::FromMemory(std::move(files));
        ASSERT_TRUE(content);
        world = std::make_unique<World>(content.get());
        world->LoadScene("S");
        world->Frame(0);
        scene = world->scenes().back().get();
        hero = scene->FindPath("Hero");
        ASSERT_NE(hero, nullptr);
    }
    template <typename T>
    T& On(const char* path) {
        return *scene->FindPath(path)->GetComponent<T>();
    }
    // Plays frames of 1/60 s and counts those the gate finds worth drawing.
    int Draws(int frames, int width = 1280, int height = 720) {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) {
            world->Frame(1.0f / 60);
            drawn += gate.Due(*world, width, height, FitViewport(width, height, 0));
        }
        return drawn;
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (auto& item : world->drawList()) names.push_back(item.object->name);
        return names;
    }

    // Declared before the world so that it is destroyed after it; the world is built on a pointer
    // to this content.
    std::unique_ptr<Content> content;
    std::unique_ptr<World> world;
    // Borrowed from the world, as is hero. Each Load sets both anew, so pointers kept from before
    // a Load must not be used.
    Scene* scene = nullptr;
    Object* hero = nullptr;
    // Not reset by Load: it still remembers the last frame of the world before. Tests that load
    // repeatedly therefore run a few frames first to let it settle.
    RedrawGate gate;
};

// The first frame is new to the gate and is drawn; the next 120, two seconds of play, show the
// same picture and are not.
TEST_F(DrawListTest, AStillScreenIsDrawnOnceAndThenRests) {
    Load();
    EXPECT_EQ(Draws(1), 1);
    EXPECT_EQ(Draws(120), 0);
    gate.everyFrame = true;
    EXPECT_EQ(Draws(10), 10) << "the setting draws every frame";
}

TEST_F(DrawListTest, EachChangeOfWhatIsSeenDrawsOneFrame) {
    struct Case {
        const char* change;
        std::function<void(DrawListTest&)> apply;
        int draws;
    };
    const Case cases[] = {
        {"moved", [](DrawListTest& t) { t.hero->transform.localPosition.x += 1; }, 1},
        {"turned", [](DrawListTest& t) { t.hero->transform.localRotation = 30; }, 1},
        {"recoloured", [](DrawListTest& t) { t.On<SpriteRenderer>("Hero").color.a = 0.5f; }, 1},
        {"picture swapped",
         [](DrawListTest& t) {
             t.On<SpriteRenderer>("Hero").sprite = t.content->assets().Get<Sprite>("b");
         },
         1},
        {"mirrored", [](DrawListTest& t) { t.On<SpriteRenderer>("Hero").flipX = true; }, 1},
        {"hidden", [](DrawListTest& t) { t.hero->SetActive(false); }, 1},
        {"disabled", [](DrawListTest& t) { t.On<SpriteRenderer>("Hero").enabled = false; }, 1},
        {"reordered", [](DrawListTest& t) { t.On<SpriteRenderer>("Hero").sortingOrder = -1; }, 1},
        {"text changed", [](DrawListTest& t) { t.On<TextMesh>("Label").text = "hellp"; }, 1},
        {"text anchored",
         [](DrawListTest& t) { t.On<TextMesh>("Label").anchor = TextAnchor::Left; }, 1},
        {"camera moved",
         [](DrawListTest& t) { t.scene->FindPath("Camera")->transform.localPosition.y = 2; }, 1},
        {"camera zoomed", [](DrawListTest& t) { t.On<Camera>("Camera").orthographicSize = 3; }, 1},
        {"background", [](DrawListTest& t) { t.On<Camera>("Camera").background = Color(0, 0, 1); },
         1},
        {"object added",
         [](DrawListTest& t) {
             t.scene->CreateObject("New").AddComponent<SpriteRenderer>().sprite =
                 t.content->assets().Get<Sprite>("a");
         },
         1},
        {"object destroyed", [](DrawListTest& t) { t.world->Destroy(*t.scene->FindPath("Tree")); },
         1},
        {"the same values set again",
         [](DrawListTest& t) {
             t.On<SpriteRenderer>("Hero").color = Color();
             t.On<TextMesh>("Label").text = "hello";
             t.hero->transform.localPosition = {};
         },
         0},
        {"an object without renderers added",
         [](DrawListTest& t) { t.scene->CreateObject("Empty"); }, 0},
    };
    for (const Case& c : cases) {
        Load();
        Draws(2);
        c.apply(*this);
        EXPECT_EQ(Draws(30), c.draws) << c.change;
    }
}

// The same with a quad and a second camera: the changes the first table leaves out.
TEST_F(DrawListTest, QuadsTextsScalesParentsAndCamerasDrawOneFrameEach) {
    const std::string more = R"(,
        {"name": "Tile", "components": [{"type": "QuadMesh", "texture": "a"}]},
        {"name": "Backup", "position": [1, 1], "components": [{"type": "Camera", "orthographicSize": 3}]})";
    using Apply = std::function<void(DrawListTest&)>;
    struct Case {
        const char* change;
        Apply setup;  // before the still frames
        Apply apply;
        int draws;
        std::vector<std::string> order;  // empty: not looked at
    };
    auto none = [](DrawListTest&) {};
    const Case cases[] = {
        {"quad resized",
         none,
         [](DrawListTest& t) {
             t.On<QuadMesh>("Tile").size = {2, 1};
         },
         1,
         {}},
        {"quad's uv moved",
         none,
         [](DrawListTest& t) {
             t.On<QuadMesh>("Tile").uvMin = {0.5f, 0};
         },
         1,
         {}},
        {"quad's uv shrunk",
         none,
         [](DrawListTest& t) {
             t.On<QuadMesh>("Tile").uvMax = {1, 0.5f};
         },
         1,
         {}},
        {"quad's texture swapped",
         none,
         [](DrawListTest& t) {
             t.On<QuadMesh>("Tile").texture = t.content->assets().Get<Texture>("b");
         },
         1,
         {}},
        {"quad's texture taken away",
         none,
         [](DrawListTest& t) { t.On<QuadMesh>("Tile").texture = nullptr; },
         1,
         {}},
        {"text's size", none, [](DrawListTest& t) { t.On<TextMesh>("Label").size = 1; }, 1, {}},
        {"text's font",
         none,
         [](DrawListTest& t) { t.On<TextMesh>("Label").font = t.content->assets().Get<Font>("f"); },
         1,
         {}},
        {"scaled only",
         none,
         [](DrawListTest& t) {
             t.hero->transform.localScale = {2, 2, 1};
         },
         1,
         {}},
        {"a parent scaled",
         [](DrawListTest& t) { t.hero->SetParent(t.scene->FindPath("Tile")); },
         [](DrawListTest& t) {
             t.scene->FindPath("Tile")->transform.localScale = {1, 3, 1};
         },
         1,
         {}},
        {"reparented: later in tree order, nothing moved",
         none,
         [](DrawListTest& t) { t.hero->SetParent(t.scene->FindPath("Tile")); },
         1,
         {"Label", "Tile", "Hero", "Tree"}},
        {"the camera disabled: the next one takes over",
         none,
         [](DrawListTest& t) { t.On<Camera>("Camera").enabled = false; },
         1,
         {}},
        {"the camera's object hidden: the next one takes over",
         none,
         [](DrawListTest& t) { t.scene->FindPath("Camera")->SetActive(false); },
         1,
         {}},
        {"the camera destroyed: the next one takes over",
         none,
         [](DrawListTest& t) { t.world->Destroy(*t.scene->FindPath("Camera")); },
         1,
         {}},
        {"the only camera disabled: the design frame",
         [](DrawListTest& t) {
             t.On<Camera>("Backup").enabled = false;
             t.On<Camera>("Camera").background = Color(0, 0, 1);
         },
         [](DrawListTest& t) { t.On<Camera>("Camera").enabled = false; },
         1,
         {}},
        {"a camera that is not the main one changed",
         none,
         [](DrawListTest& t) { t.On<Camera>("Backup").orthographicSize = 7; },
         0,
         {}},
    };
    for (const Case& c : cases) {
        Load(false, more);
        c.setup(*this);
        Draws(2);
        c.apply(*this);
        EXPECT_EQ(Draws(30), c.draws) << c.change;
        if (!c.order.empty()) {
            EXPECT_EQ(Order(), c.order) << c.change;
        }
    }
}

TEST_F(DrawListTest, TheWindowAndTheContextDrawOnceWhenTheyChange) {
    Load();
    Draws(2);
    // The frames before had the default 1280 by 720, so only the first of these five differs from
    // the one before it.
    EXPECT_EQ(Draws(5, 800, 600), 1) << "resized";
    EXPECT_EQ(Draws(5, 800, 600), 0);
    gate.Invalidate();  // a restored context, an exposed window
    EXPECT_EQ(Draws(5, 800, 600), 1) << "invalidated";
    EXPECT_EQ(Draws(5, 1600, 1200), 1) << "framebuffer scale doubled";
    // A new gate remembers no frame, so its first answer is yes even though the world has not
    // changed.
    RedrawGate fresh;  // a new renderer (after a lost context) draws at once
    world->Frame(1.0f / 60);
    EXPECT_TRUE(fresh.Due(*world, 800, 600, {0, 0, 800, 600}));
    EXPECT_FALSE(fresh.Due(*world, 800, 600, {0, 0, 800, 600}));
    // The window is the same and only the viewport differs: 450 of 600 rows are used, with 75 left
    // free above and below.
    EXPECT_TRUE(fresh.Due(*world, 800, 600, {0, 75, 800, 450})) << "letterboxed";
}

TEST_F(DrawListTest, ATweenDrawsWhileItMovesAndNotAfter) {
    Load();
    Draws(2);
    // With a duration of 0 the colour jumps as soon as the delay is over. Half a second is 30
    // frames: the first 20 fall short of it, the next 20 pass it and show one change.
    Tweens::ColorTo(On<SpriteRenderer>("Hero"), Color(0, 1, 0), 0).SetDelay(0.5f);
    EXPECT_EQ(Draws(20), 0) << "waiting for its delay";
    EXPECT_EQ(Draws(20), 1) << "an instant tween: one change";
    Tweens::MoveX(*hero, 3, 0.5f);
    // The move lasts 30 of the 40 frames and shifts the hero in each of them; the last 10 are
    // still.
    EXPECT_EQ(Draws(40), 30) << "one draw per frame of the half second";
    EXPECT_EQ(Draws(30), 0) << "done";
}

TEST_F(DrawListTest, AnAnimatedSpriteAndItsEventDrawOnceEach) {
    Load(true);
    // Frames add up from here: 1 + 54 = 55 is about 0.92 s, 12 more make 1.12 s, 30 more 1.62 s
    // and 60 more 2.62 s. The stops keep clear of 1 s, 1.5 s and the end at 2 s, so rounding in
    // the summed time cannot move a change into the wrong group.
    Draws(1);
    EXPECT_EQ(Draws(54), 0) << "the first picture holds until 1 s";
    EXPECT_EQ(Draws(12), 1) << "the picture changes at 1 s";
    EXPECT_EQ(On<SpriteRenderer>("Hero").sprite->assetName, "b");
    EXPECT_EQ(Draws(30), 1) << "the event at 1.5 s recolours";
    EXPECT_EQ(On<SpriteRenderer>("Hero").color, Color(1, 0, 0));
    // The clip stops after its 2 s and does not start over, which would bring back the first
    // picture and cause a draw.
    EXPECT_EQ(Draws(60), 0) << "the clip has ended";
}

TEST_F(DrawListTest, TheOrderFollowsChangesBetweenFrames) {
    Load();
    Draws(1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Hero", "Label", "Tree"}));
    struct Step {
        const char* change;
        std::function<void(DrawListTest&)> apply;
        std::vector<std::string> order;
    };
    const Step steps[] = {
        {"the label before the hero",
         [](DrawListTest& t) { t.On<TextMesh>("Label").sortingOrder = -5; },
         {"Label", "Hero", "Tree"}},
        {"the hero on the front layer",
         [](DrawListTest& t) { t.On<SpriteRenderer>("Hero").sortingLayer = "Front"; },
         {"Label", "Tree", "Hero"}},
        {"the tree there too, after the hero in tree order",
         [](DrawListTest& t) { t.On<SpriteRenderer>("Tree").sortingLayer = "Front"; },
         {"Label", "Hero", "Tree"}},
        {"an unknown layer sorts as the first",
         [](DrawListTest& t) {
             t.On<SpriteRenderer>("Hero").sortingLayer = "Nowhere";
             t.On<SpriteRenderer>("Hero").sortingOrder = -9;
         },
         {"Hero", "Label", "Tree"}},
        {"a new object on the default layer",
         [](DrawListTest& t) {
             auto& r = t.scene->CreateObject("Twin").AddComponent<SpriteRenderer>();
             r.sprite = t.content->assets().Get<Sprite>("a");
         },
         {"Hero", "Label", "Twin", "Tree"}},
        {"a child of the label with the label's order follows it in tree order",
         [](DrawListTest& t) {
             auto& r =
                 t.scene->FindPath("Label")->CreateChild("Tag").AddComponent<SpriteRenderer>();
             r.sprite = t.content->assets().Get<Sprite>("b");
             r.sortingOrder = -5;
         },
         {"Hero", "Label", "Tag", "Twin", "Tree"}},
        {"the label hidden with its child",
         [](DrawListTest& t) { t.scene->FindPath("Label")->SetActive(false); },
         {"Hero", "Twin", "Tree"}},
        {"nothing changed", [](DrawListTest&) {}, {"Hero", "Twin", "Tree"}},
        {"the tree destroyed",
         [](DrawListTest& t) { t.world->Destroy(*t.scene->FindPath("Tree")); },
         {"Hero", "Twin"}},
    };
    for (const Step& s : steps) {
        s.apply(*this);
        Draws(1);
        EXPECT_EQ(Order(), s.order) << s.change;
    }
}

}  // namespace
