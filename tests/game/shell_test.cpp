// The transition, the dashboard buttons, the flicker and the small pieces of
// the adventure scene, with the real Screenplay and Speaker around them.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/world.h"
#include "game/core/screen.h"
#include "game/services/safe_frame.h"
#include "game/services/speaker.h"
#include "game/shell/button_back.h"
#include "game/shell/button_skip.h"
#include "game/shell/camera_self_destroy.h"
#include "game/shell/flashing.h"
#include "game/shell/save_game_image.h"
#include "game/shell/transition.h"
#include "tests/game/fakes.h"

using namespace Game;
using Engine::LogCapture;
using Engine::Vector2;

namespace {

// One simulated frame at 60 frames per second. Durations in these tests are turned into frame
// counts by it: 30 frames are 0.5 s. Time checks allow 1.5 frames, or 0.025 s, because an event is
// seen only at the end of the frame in which it happened.
constexpr float kFrame = 1.0f / 60;

const char* kTransitionObject =
    R"({"name": "Transition", "components": [{"type": "Game.Transition"}],
    "children": [{"name": "Cover", "components": [{"type": "SpriteRenderer"}]},
                 {"name": "Picture", "components": [{"type": "SpriteRenderer"}]}]})";

const char* kSafeFrameObjects =
    R"({"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"name": "SafeFrame", "components": [{"type": "SafeFrame"}], "children": [
        {"name": "Strip0", "components": [{"type": "SpriteRenderer"}]},
        {"name": "Strip1", "components": [{"type": "SpriteRenderer"}]}]})";

// A dashboard button object at `at` with a circle of radius 0.5.
std::string ButtonObject(
    const std::string& name, const std::string& component, Vector2 at,
    const std::string& parts = R"({"type": "SpriteRenderer"}, {"type": "CircleCollider2D"})") {
    return R"({"name": ")" + name + R"(", "position": [)" + Engine::ToText(at.x) + ", " +
           Engine::ToText(at.y) + R"(], "components": [)" + component +
           (parts.empty() ? "" : ", " + parts) + "]}";
}

// Asks the transition for a fade when it starts: placed before the transition
// in the game scene, it does so in the frame the scene is made, before the
// transition's own first activation.
class FadeOnStart : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Test.FadeOnStart";
    bool fadeIn = false;  // else a fade-out
    template <typename F>
    static void Fields(F& f) {
        f("fadeIn", &FadeOnStart::fadeIn);
    }
    void Start() override {
        Transition* transition = world().FindFirst<Transition>();
        ASSERT_NE(transition, nullptr);
        if (fadeIn) {
            Screenplay::SI->sceneNavigate = SceneNavigate(Navigate::Scene, "");
            transition->FadeIn(0.5f, 0, false);
        } else {
            transition->FadeOut(0.5f);
        }
    }
};

// The game scene is a Screenplay, the mixer and whatever a test adds; levels
// and screens are authored per test.
class ShellTest : public Testing::GameFixture {
  protected:
    void SetUp() override {
        // The button config below names its pictures and its sound by file name without extension,
        // so these entries have to be in place before StartGame builds the content.
        files.Add("media/click.wav", Testing::TinyWav());
        files.Add("media/arrow.png", "");
        files.Add("media/arrow-lit.png", "");
        Asset("ConfigButtonDashboard", "Button",
              R"("imageDefault": "arrow", "imageRollover": "arrow-lit", "soundButton": "click")");
    }

    // Loads the game scene with `objects` beside the Screenplay and the mixer.
    void StartGame(const std::string& objects, const std::string& levels = "[]",
                   Engine::Display display = {1600, 900}) {
        Testing::RegisterFakes();
        std::string list;
        for (auto& s : scenes) list += (list.empty() ? "\"" : ", \"") + s + "\"";
        files.Add("build.json", R"({"scenes": [)" + list + "]}");
        std::string all = R"({"name": "Screenplay", "components": [{"type": "Screenplay",
            "config": )" + levels +
                          "}]}, " + Testing::SpeakerObject();
        if (!objects.empty()) all += ", " + objects;
        files.Add("scenes/Game.json", R"({"objects": [)" + all + "]}");
        content = Engine::Content::FromMemory(files);
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        world->display = display;
        ASSERT_TRUE(world->LoadScene("Game"));
        Frames(1);
        screenplay = Screenplay::SI;
        ASSERT_NE(screenplay, nullptr);
    }

    void MoveMouse(Vector2 at) {
        // Input arrives in screen coordinates, while tests place things in world units. The frame
        // afterwards lets the buttons react before the caller checks them.
        world->input.FeedMouseMove(Engine::WorldToScreen(*world, at));
        Frames(1);
    }
    std::vector<std::string> DashboardSounds() {
        // Gives the audio events logged for the dashboard channel, the one the button sounds are
        // played on; an empty list means silence.
        return Engine::Audio::Of(*world).Lines("Speaker/Dashboard");
    }
    const Engine::Sprite* Sprite(const char* name) { return AssetNamed<Engine::Sprite>(name); }
    bool Loaded(const char* scene) { return world->FindScene(scene) != nullptr; }
};

// ---- Transition

TEST_F(ShellTest, TheCoverFitsTheSafeFrameOrTheDesignFrameAndStartsOpaque) {
    struct Case {
        const char* name;
        bool safeFrame;
        Engine::Display display;
        Engine::Vector3 scale, position;
    };
    const Case cases[] = {
        {"no safe frame", false, {1600, 1200}, {16, 9, 1}, {0, -4.5f, 0}},
        // Twice the fitted frame at orthographic size 5: 13.333 x 7.5 at 4:3, 17.778 x 10 at 16:9.
        {"safe frame 4:3", true, {1600, 1200}, {80.0f / 3, 15, 1}, {0, -3.75f, 0}},
        {"safe frame 16:9", true, {1600, 900}, {320.0f / 9, 20, 1}, {0, -5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame(std::string(c.safeFrame ? kSafeFrameObjects + std::string(", ") : "") +
                      kTransitionObject,
                  "[]", c.display);
        auto* transition = Find<Transition>();
        ASSERT_NE(transition, nullptr);
        EXPECT_EQ(screenplay->transition.Get(), transition);
        const Engine::Transform& cover = transition->rendererColor->object().transform;
        EXPECT_NEAR(cover.localScale.x, c.scale.x, 1e-4);
        EXPECT_NEAR(cover.localScale.y, c.scale.y, 1e-4);
        EXPECT_NEAR(cover.localPosition.x, c.position.x, 1e-4);
        EXPECT_NEAR(cover.localPosition.y, c.position.y, 1e-4);
        EXPECT_EQ(transition->rendererColor->color, Engine::Color(1, 1, 1, 1));
        EXPECT_EQ(transition->rendererImage->color, Engine::Color(1, 1, 1, 0));
        world.reset();
    }
}

// A level change through the real Screenplay: the swap (FadeInComplete begins
// the old screen's unload) comes when the cover is opaque, or for a logged-in
// player after the picture's flash.
TEST_F(ShellTest, ALevelChangeSwapsWhenTheCoverIsOpaqueOrAfterThePictureFlash) {
    // Two levels, so that ending the first leads to the second and Tower gives way to Yard. The
    // fade-in times come from the leaving screen, Tower: 0.25 s of delay and then 0.5 s of fading.
    // The fade-out time comes from the arriving one.
    Asset("ConfigLevel", "Level1", R"("start": "Tower")");
    Asset("ConfigLevel", "Level2", R"("start": "Yard")");
    Asset("ConfigScreen", "Tower", R"("screen": "View", "transitionInDurationLevel": 0.5,
        "transitionInDelayLevel": 0.25)");
    Asset("ConfigScreen", "Yard", R"("screen": "Place", "transitionOutDuration": 0.25)");
    Scene("Tower", Testing::ScreenSceneJson("Tower", {}));
    Scene("Yard", Testing::ScreenSceneJson("Yard", {}));
    // The hook is static and outlives the fixture, so its value is kept here and put back after
    // the loop.
    auto logged = Screenplay::IsUserLogged;
    struct Case {
        bool player;
        float swapAfter;  // seconds after the level's end
    };
    // The logged-out swap is due at 0.75 s. For a logged-in player another 0.8 s pass before the
    // picture's flash, which takes 2 s, so that swap is due at 3.55 s.
    for (const Case c : {Case{false, 0.25f + 0.5f}, Case{true, 0.25f + 0.5f + 0.8f + 2}}) {
        SCOPED_TRACE(c.player ? "logged in" : "logged out");
        // The unary plus turns each lambda into a plain function pointer. Two lambdas have
        // different types, so the conditional could not choose between them otherwise.
        Screenplay::IsUserLogged = c.player ? +[] { return true; } : +[] { return false; };
        StartGame(kTransitionObject, R"(["Level1", "Level2"])");
        screenplay->Init(1);
        Frames(30);  // the first screen is in and the cover faded away
        auto* transition = Find<Transition>();
        Engine::SpriteRenderer& cover = *transition->rendererColor;
        Engine::SpriteRenderer& picture = *transition->rendererImage;
        ASSERT_EQ(CurrentName(), "Tower");
        EXPECT_EQ(cover.color.a, 0);

        // Builds the command that ends the current level, the same route a finished activity would
        // take through the Screenplay.
        CommandEvnelope envelope;
        CommandSpecial level;
        level.command = Type::CommandSpecial::Level;
        envelope.commandSpecial = {level};
        // Taken before the command is given, so that the measured times include the whole delay
        // and fade.
        const double begun = world->time.time;
        screenplay->Command(envelope);
        // Minus one means not seen yet, so a cover that never becomes opaque fails the check
        // against 0.75 s.
        double swap = -1, opaqueAt = -1;
        float coverAtSwap = -1, pictureMax = 0;
        // The loop ends in the frame that finds Tower unloaded. The limit of 400 frames, about 6.7
        // s, is well past the later swap at 3.55 s, so a swap that never comes gives a failed
        // expectation and not an endless test.
        for (int i = 0; i < 400 && Loaded("Tower"); ++i) {
            Frames(1);
            if (opaqueAt < 0 && cover.color.a >= 1) opaqueAt = world->time.time - begun;
            pictureMax = std::max(pictureMax, picture.color.a);
            // Overwritten on every pass, as is the cover's alpha below, so both end up holding the
            // values of the frame in which Tower was gone.
            swap = world->time.time - begun;
            coverAtSwap = cover.color.a;
        }
        EXPECT_NEAR(opaqueAt, 0.75, 1.5 * kFrame);
        EXPECT_NEAR(swap, c.swapAfter, 1.5 * kFrame);
        EXPECT_EQ(coverAtSwap, 1);
        // The flash drives the picture's alpha up to 2 and not just to 1. The tolerance is there
        // because frames sample the curve at fixed steps and may miss the exact peak. A logged-out
        // player must not see the picture at all.
        EXPECT_NEAR(pictureMax, c.player ? 2 : 0, 0.05);
        EXPECT_NEAR(picture.color.a, 0, 1e-4) << "the flash ends where it began";
        Frames(2);
        EXPECT_EQ(CurrentName(), "Yard");
        // Together with the two frames above this is 22 frames or 0.37 s, longer than Yard's
        // fade-out of 0.25 s.
        Frames(20);
        EXPECT_EQ(cover.color.a, 0) << "faded out by the new screen's own time";
        world.reset();
    }
    Screenplay::IsUserLogged = logged;
}

// FadeIn takes the duration, the delay and whether the picture is to flash. The first call asks
// for the flash and the second does not, so any sign of the picture afterwards would come from the
// replaced fade.
TEST_F(ShellTest, ALaterFadeInReplacesTheRunningOneAndSwapsOnce) {
    StartGame(kTransitionObject);
    auto* transition = Find<Transition>();
    // A request like this makes the swap show up as one log line in place of a scene change, so
    // swaps can be counted without authoring a second scene. Other tests below use it in the same
    // way.
    screenplay->sceneNavigate = SceneNavigate(Navigate::Scene, "");
    transition->FadeIn(0.5f, 0, true);
    Frames(10);
    transition->FadeIn(0.2f, 0, false);
    LogCapture log;
    // The replaced fade would have swapped at 0.5 + 0.8 + 2 = 3.3 s. With the 10 frames before,
    // this runs to 3.5 s, so a swap that had survived would be counted as a second one.
    Frames(200);
    // The swap ran once, for the second fade (and found no scene to load).
    EXPECT_EQ(log.Count("Subscene to load is missing ''!"), 1);
    EXPECT_EQ(transition->rendererImage->color.a, 0) << "the flash was stopped";
    // No fade-out follows, so the cover stays where the fade-in left it.
    EXPECT_EQ(transition->rendererColor->color.a, 1);
}

TEST_F(ShellTest, HideScreenCoversAtOnceAndStopsAFadeOut) {
    StartGame(kTransitionObject);
    auto* transition = Find<Transition>();
    Engine::SpriteRenderer& cover = *transition->rendererColor;
    // A tint other than white shows that HideScreen sets the whole colour and not just the alpha.
    cover.color = {0.2f, 0.3f, 0.4f, 1};
    transition->FadeOut(0.5f);
    Frames(10);
    EXPECT_LT(cover.color.a, 1);
    transition->HideScreen();
    EXPECT_EQ(cover.color, Engine::Color(1, 1, 1, 1));
    // The fade-out was due to end after 30 frames and this runs to frame 50. A fade that was still
    // alive would have made the cover transparent by now.
    Frames(40);
    EXPECT_EQ(cover.color, Engine::Color(1, 1, 1, 1));
}

TEST_F(ShellTest, ATransitionWithoutPicturesIsReportedAndStillCallsBack) {
    LogCapture log;
    StartGame(R"({"name": "Transition", "components": [{"type": "Game.Transition"}]})");
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{
            "Transition 'Transition' has no cover: its first child needs a SpriteRenderer",
            "Transition 'Transition' has no picture: its second child needs a SpriteRenderer"}));
    screenplay->sceneNavigate = SceneNavigate(Navigate::Scene, "");
    Find<Transition>()->FadeIn(0.5f, 0.25f, true);
    Frames(40);
    EXPECT_FALSE(log.Has("Subscene to load is missing"));
    Frames(10);
    EXPECT_TRUE(log.Has("Subscene to load is missing ''!")) << "the swap came after 0.75 s";
}

// The cover starts opaque unless a fade was asked for first: one asked in the
// frame the transition is made is not undone by the transition's first activation.
TEST_F(ShellTest, AFadeAskedBeforeTheTransitionStartsIsKept) {
    Engine::Registry::Instance().Register<FadeOnStart>();
    for (bool fadeIn : {false, true}) {
        SCOPED_TRACE(fadeIn ? "fade-in" : "fade-out");
        LogCapture log;
        StartGame(
            std::string(R"({"name": "Asker", "components": [{"type": "FadeOnStart", "fadeIn": )") +
            (fadeIn ? "true" : "false") + "}]}, " + kTransitionObject);
        auto* transition = Find<Transition>();
        Frames(40);
        if (fadeIn) {
            EXPECT_EQ(log.Count("Subscene to load is missing ''!"), 1) << "the fade-in swapped";
            EXPECT_EQ(transition->rendererColor->color.a, 1);
        } else {
            EXPECT_EQ(transition->rendererColor->color.a, 0) << "faded out";
        }
        world.reset();
    }
}

// A fade-out gives up the fade-in under way and its swap, whichever of the
// cover, the picture's flash or the timer (nothing to fade) carries it.
TEST_F(ShellTest, AFadeOutCancelsTheSwapOfAFadeInUnderWay) {
    struct Case {
        const char* name;
        std::string transition;
        bool image;
        int frames;  // before the fade-out: within the fade-in, or the flash
    };
    const std::string bare =
        R"({"name": "Transition", "components": [{"type": "Game.Transition"}]})";
    // The swap would come at 0.75 s, or after the flash that begins at 1.55 s.
    const Case cases[] = {
        {"cover", kTransitionObject, false, 40},
        {"cover and the picture's flash", kTransitionObject, true, 100},
        {"neither cover nor picture", bare, false, 40},
        {"neither, asked for the picture", bare, true, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame(c.transition);
        auto* transition = Find<Transition>();
        screenplay->sceneNavigate = SceneNavigate(Navigate::Scene, "");
        LogCapture log;
        transition->FadeIn(0.5f, 0.25f, c.image);
        Frames(c.frames);
        if (c.image && transition->rendererImage) {
            ASSERT_GT(transition->rendererImage->color.a, 0);
        }
        transition->FadeOut(0.5f);
        Frames(300);
        EXPECT_FALSE(log.Has("Subscene to load is missing")) << "no swap";
        if (Engine::SpriteRenderer* cover = transition->rendererColor.Get()) {
            EXPECT_EQ(cover->color.a, 0);
        }
        if (Engine::SpriteRenderer* picture = transition->rendererImage.Get()) {
            EXPECT_EQ(picture->color.a, 0);
        }
        world.reset();
    }
}

// Without a picture to flash the swap rides on the cover: it comes when the
// cover is opaque.
TEST_F(ShellTest, AFadeInAskingForAMissingPictureSwapsWhenTheCoverIsOpaque) {
    LogCapture log;
    StartGame(R"({"name": "Transition", "components": [{"type": "Game.Transition"}],
        "children": [{"name": "Cover", "components": [{"type": "SpriteRenderer"}]}]})");
    EXPECT_EQ(
        log.Warnings(),
        std::vector<std::string>{
            "Transition 'Transition' has no picture: its second child needs a SpriteRenderer"});
    auto* transition = Find<Transition>();
    screenplay->sceneNavigate = SceneNavigate(Navigate::Scene, "");
    transition->FadeIn(0.5f, 0.25f, true);
    Frames(44);  // 0.733 s
    EXPECT_FALSE(log.Has("Subscene to load is missing"));
    Frames(2);  // 0.767 s
    EXPECT_TRUE(log.Has("Subscene to load is missing ''!"));
    EXPECT_EQ(transition->rendererColor->color.a, 1);
}

// Two views, each with a back button at (7, 3.5); Tower keeps itself in the
// history, so Loft leads back to it.
class NavigationShellTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        Asset("ConfigLevel", "Level1", R"("start": "Tower")");
        Asset("ConfigLevel", "Level2", R"("start": "Loft")");
        Asset("ConfigScreen", "Tower",
              R"("screen": "View", "ButtonBack": true, "addViewToHistory": true,
            "transitionInDuration": 0.5, "transitionOutDuration": 0.25, "transitionInDurationLevel": 1)");
        Asset("ConfigScreen", "Loft",
              R"("screen": "View", "ButtonBack": true, "transitionInDuration": 0.25,
            "transitionOutDuration": 0.25)");
        Asset("ConfigScreen", "Yard", R"("screen": "Place")");
        Scene("Yard", Testing::ScreenSceneJson("Yard", {}));
        Scene("Loft", View("Loft", ""));
    }
    static std::string View(const std::string& config, const std::string& children) {
        return R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": ")" +
               config + R"("}], "children": [)" + children + (children.empty() ? "" : ", ") +
               ButtonObject("Back", R"({"type": "ButtonBack", "config": "Button"})", {7, 3.5f}) +
               "]}]}";
    }
    static CommandEvnelope NavigateTo(const std::string& scene) {
        CommandEvnelope envelope;
        CommandLocal navigate;
        navigate.command = Type::CommandLocal::Navigate;
        navigate.screen = scene;
        envelope.commandLocal = {navigate};
        return envelope;
    }
    // Runs frames until `leaving` is unloaded; the seconds since `begun` at
    // which the cover became opaque and at which the unload was seen.
    std::pair<double, double> RunSwap(const char* leaving, double begun) {
        Engine::SpriteRenderer& cover = *Find<Transition>()->rendererColor;
        double opaque = -1, swap = -1;
        for (int i = 0; i < 400 && Loaded(leaving); ++i) {
            Frames(1);
            if (opaque < 0 && cover.color.a >= 1) opaque = world->time.time - begun;
            swap = world->time.time - begun;
        }
        return {opaque, swap};
    }
    // Presses the primary button over the back button; returns the time before the press.
    double PressBack() {
        world->input.FeedMouseMove(Engine::WorldToScreen(*world, {7, 3.5f}));
        world->input.FeedMouseButton(true);
        const double begun = world->time.time;
        Frames(1);
        world->input.FeedMouseButton(false);
        return begun;
    }
    std::vector<std::string> Stops(const char* source) {
        std::vector<std::string> out;
        for (auto& l : Engine::Audio::Of(*world).Lines(source))
            if (l.rfind("Stop ", 0) == 0) out.push_back(l);
        return out;
    }
};

// Screen to screen and back through the history with the real cover: each swap
// comes when the cover is opaque, after the leaving screen's
// transitionInDuration. The command's navigation stops the micro-game
// channel; the back button's does not.
TEST_F(NavigationShellTest, TheCoverFadesByTheLeavingScreensTimeForwardAndBack) {
    Scene("Tower", View("Tower", ""));
    StartGame(kTransitionObject, R"(["Level1"])");
    screenplay->Init(1);
    Frames(30);
    ASSERT_EQ(CurrentName(), "Tower");
    Engine::SpriteRenderer& cover = *Find<Transition>()->rendererColor;
    ASSERT_EQ(cover.color.a, 0);
    const auto* clip = AssetNamed<Engine::AudioClip>("click");
    ASSERT_NE(clip, nullptr);

    screenplay->Speaker->Play(Type::Mix::MicroGame, clip, true, 1, 1);
    const double commanded = world->time.time;
    screenplay->Command(NavigateTo("Loft"));
    EXPECT_EQ(Stops("Speaker/MicroGame"), std::vector<std::string>{"Stop Speaker/MicroGame click"});
    auto [opaque, swap] = RunSwap("Tower", commanded);
    EXPECT_NEAR(opaque, 0.5, 1.5 * kFrame);
    EXPECT_NEAR(swap, 0.5, 1.5 * kFrame);
    Frames(20);
    ASSERT_EQ(CurrentName(), "Loft");
    EXPECT_EQ(cover.color.a, 0) << "faded out over Loft's 0.25 s";
    ASSERT_EQ(screenplay->history.size(), 1u);

    screenplay->Speaker->Play(Type::Mix::MicroGame, clip, true, 1, 1);
    Engine::Audio::Of(*world).ClearEvents();
    const double pressed = PressBack();
    EXPECT_TRUE(screenplay->NavigationInProgress);
    std::tie(opaque, swap) = RunSwap("Loft", pressed);
    EXPECT_NEAR(opaque, 0.25, 1.5 * kFrame);
    EXPECT_NEAR(swap, 0.25, 1.5 * kFrame);
    EXPECT_TRUE(Stops("Speaker/MicroGame").empty())
        << "the back button leaves the micro game's sound alone";
    Frames(20);
    EXPECT_EQ(CurrentName(), "Tower");
    EXPECT_FALSE(screenplay->NavigationInProgress);
    EXPECT_EQ(cover.color.a, 0);
}

// A stepper's act ends in a navigation and shows the back button again while
// the cover comes in: a press on it then neither takes over the navigation
// nor sounds, and the navigation goes where the act sent it.
TEST_F(NavigationShellTest, TheBackButtonShownDuringAStepperNavigationIgnoresPresses) {
    files.Add("assets/Act.json", R"({"type": "AnimationClip", "length": 0.5, "events": [
        {"time": 0.5, "name": "Step_Ani"}]})");
    files.Add("assets/Acts.json",
              R"({"type": "AnimatorController", "defaultState": "Rest", "states": [
        {"name": "Rest"}, {"name": "Act", "clip": "Act"}]})");
    Asset("ConfigAnimationStepper", "Dance", R"("mode": "Once", "animation": ["Act"])");
    const std::string dancer =
        R"({"name": "Dancer", "components": [{"type": "Target", "config": "Dancer"}],
        "children": [{"name": "Module", "components": [{"type": "AnimationStepper", "config": "Dance"}],
          "children": [{"name": "Picture", "components": [{"type": "Animator", "controller": "Acts"},
            {"type": "AnimationStepperHandler"}, {"type": "SpriteRenderer"}]}]}]})";
    Scene("Tower", View("Tower", dancer));
    struct Case {
        const char* name;
        const char* command;
        const char* arrives;
    };
    const Case cases[] = {
        {"Navigate", R"({"condition": "Finish", "command": "Navigate", "screen": "Loft"})", "Loft"},
        {"Level", R"({"condition": "Finish", "command": "Level"})", "Loft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Asset("ConfigTarget", "Dancer",
              std::string(R"("trigger": "Press", "commandLocal": [)") + c.command + "]");
        StartGame(kTransitionObject, R"(["Level1", "Level2"])");
        screenplay->Init(1);
        Frames(30);
        ASSERT_EQ(CurrentName(), "Tower");
        auto* back = Find<ButtonBack>();
        screenplay->history.emplace_back("Yard", Vector2(1, -2), Type::Direction::Left);
        const std::vector<HistoryAddress> history = screenplay->history;

        TargetNamed("Dancer")->Step(false);
        EXPECT_FALSE(back->circleCollider2D->enabled) << "hidden while the act plays";
        Frames(31);  // the act ends: its command navigates, the button comes back
        ASSERT_TRUE(screenplay->NavigationInProgress);
        const SceneNavigate request = *screenplay->sceneNavigate;
        Frames(14);
        ASSERT_TRUE(back->circleCollider2D->enabled) << "shown again mid-fade";
        LogCapture log;
        Engine::Audio::Of(*world).ClearEvents();
        PressBack();
        EXPECT_TRUE(DashboardSounds().empty());
        EXPECT_TRUE(log.Lines().empty());
        ASSERT_TRUE(screenplay->sceneNavigate);
        EXPECT_EQ(screenplay->sceneNavigate->navigate, request.navigate);
        EXPECT_EQ(screenplay->sceneNavigate->scene, request.scene);
        // The act's navigation kept Tower's address; the level's emptied the history.
        EXPECT_EQ(screenplay->history.size(),
                  request.navigate == Navigate::Scene ? history.size() + 1 : 0u);
        Frames(90);
        EXPECT_EQ(CurrentName(), c.arrives);
        EXPECT_FALSE(screenplay->NavigationInProgress);
        world.reset();
    }
}

// ---- ButtonBack

TEST_F(ShellTest, TheBackButtonHidesAtOnceAndTakesPressesOnlyWhenShown) {
    StartGame(ButtonObject("Back", R"({"type": "ButtonBack", "config": "Button"})", {7, 3.5f}));
    auto* back = Find<ButtonBack>();
    Engine::SpriteRenderer& picture = *back->spriteRenderer;
    Engine::CircleCollider2D& collider = *back->circleCollider2D;
    EXPECT_EQ(picture.sprite, Sprite("arrow"));

    // The second argument asks for the change at once, without a fade. Both the alpha and the
    // collider follow before any frame has run.
    back->UpdateVisibility(Type::ButtonDashboard::Hide, true);
    EXPECT_EQ(picture.color.a, 0);
    EXPECT_FALSE(collider.enabled);
    Frames(1);
    // A transparent picture stays in the draw list, so the test looks at the alpha of what is
    // drawn and not for an empty list.
    ASSERT_EQ(world->drawList().size(), 1u);
    EXPECT_EQ(world->drawList()[0].color.a, 0) << "hidden in the frame it was asked";

    back->UpdateVisibility(Type::ButtonDashboard::Show, false);
    Frames(11);  // 0.183 s
    EXPECT_FALSE(collider.enabled) << "not while it fades in";
    EXPECT_LT(picture.color.a, 1);
    Frames(2);  // 0.217 s
    EXPECT_TRUE(collider.enabled);
    EXPECT_EQ(picture.color.a, 1);

    // A hide during a show disables the collider at once and for good.
    back->UpdateVisibility(Type::ButtonDashboard::Hide, false);
    EXPECT_FALSE(collider.enabled);
    // The show is broken off after 6 frames, or 0.1 s, about halfway. The 30 frames that follow
    // would have let it finish, so a collider that is still disabled proves that the abandoned
    // show no longer enables it.
    back->UpdateVisibility(Type::ButtonDashboard::Show, false);
    Frames(6);
    back->UpdateVisibility(Type::ButtonDashboard::Hide, false);
    Frames(30);
    EXPECT_FALSE(collider.enabled);
    EXPECT_EQ(picture.color.a, 0);

    back->UpdateVisibility(Type::ButtonDashboard::Show, true);
    EXPECT_TRUE(collider.enabled);
    EXPECT_EQ(picture.color.a, 1);
}

TEST_F(ShellTest, AViewWithoutBackButtonHidesItAsTheScreenStarts) {
    Asset("ConfigLevel", "Level1", R"("start": "Tower")");
    Asset("ConfigScreen", "Tower", R"("screen": "View", "ButtonBack": false)");
    Scene("Tower",
          R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": "Tower"}],
        "children": [)" +
              ButtonObject("Back", R"({"type": "ButtonBack", "config": "Button"})", {7, 3.5f}) +
              "]}]}");
    StartGame("", R"(["Level1"])");
    screenplay->Init(1);
    Frames(2);
    auto* back = Find<ButtonBack>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->spriteRenderer->color.a, 0);
    EXPECT_FALSE(back->circleCollider2D->enabled);
}

// The rollover picture, and a press: back through the history, then the sound.
TEST_F(ShellTest, TheBackButtonShowsItsRolloverAndNavigatesBackWithItsSound) {
    Asset("ConfigLevel", "Level1", R"("start": "Tower")");
    Asset("ConfigScreen", "Tower",
          R"("screen": "View", "ButtonBack": true, "transitionInDuration": 0.1)");
    Asset("ConfigScreen", "Yard", R"("screen": "Place")");
    Scene("Yard", Testing::ScreenSceneJson("Yard", {}, R"(, {"type": "FakePuppeteer"})"));
    Scene("Tower",
          R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": "Tower"}],
        "children": [)" +
              ButtonObject("Back", R"({"type": "ButtonBack", "config": "Button"})", {7, 3.5f}) +
              "]}]}");
    StartGame(kTransitionObject, R"(["Level1"])");
    screenplay->Init(1);
    Frames(2);
    ASSERT_EQ(CurrentName(), "Tower");
    auto* back = Find<ButtonBack>();
    screenplay->history.emplace_back("Yard", Vector2(1, -2), Type::Direction::Left);

    MoveMouse({7.2f, 3.3f});
    EXPECT_EQ(back->spriteRenderer->sprite, Sprite("arrow-lit"));
    MoveMouse({0, 0});
    EXPECT_EQ(back->spriteRenderer->sprite, Sprite("arrow"));
    EXPECT_TRUE(DashboardSounds().empty());

    Click({7, 3.5f});
    EXPECT_TRUE(screenplay->history.empty());
    ASSERT_TRUE(screenplay->sceneNavigate);
    EXPECT_EQ(screenplay->sceneNavigate->scene, "Yard");
    EXPECT_EQ(DashboardSounds(),
              std::vector<std::string>{"OneShot Speaker/Dashboard click volume=1 pitch=1"});
    Frames(10);
    EXPECT_EQ(CurrentName(), "Yard");
    EXPECT_EQ(Find<Testing::FakePuppeteer>()->at, Vector2(1, -2));
}

TEST_F(ShellTest, AButtonWithMissingPartsIsReportedAndHarmless) {
    LogCapture log;
    StartGame(ButtonObject("Back", R"({"type": "ButtonBack"})", {0, 0}, "") + ", " +
              ButtonObject("Skip", R"({"type": "ButtonSkip", "config": "Button"})", {3, 0},
                           R"({"type": "SpriteRenderer"})"));
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{
            "Config of ButtonBack 'Back' is undefined!",
            "ButtonBack 'Back' has no SpriteRenderer on its object",
            "ButtonBack 'Back' has no CircleCollider2D on its object; it cannot be pressed",
            "ButtonSkip 'Skip' has no CircleCollider2D on its object; it cannot be pressed"}));
    auto* back = Find<ButtonBack>();
    back->UpdateVisibility(Type::ButtonDashboard::Show, false);
    back->UpdateVisibility(Type::ButtonDashboard::Hide, true);
    back->UpdateVisibility(Type::ButtonDashboard::Show, false);
    Click({0, 0});
    Click({3, 0});
    Frames(20);
    EXPECT_TRUE(DashboardSounds().empty());
}

// ---- ButtonSkip

class SkipTest : public ShellTest {
  protected:
    void StartWith(bool stepper) {
        Asset("ConfigAnimationStepper", "Dance");
        std::string objects =
            ButtonObject("Skip", R"({"type": "ButtonSkip", "config": "Button"})", {-7, 3.5f});
        if (stepper)
            objects +=
                R"(, {"name": "Dancer", "components": [{"type": "AnimationStepper", "config": "Dance"}]})";
        StartGame(objects);
        skip = Find<ButtonSkip>();
        ASSERT_NE(skip, nullptr);
    }
    ButtonSkip* skip = nullptr;
};

// The button's collider staying enabled is the sign that the press was not used up: a stepper
// appearing later could still be skipped.
TEST_F(SkipTest, WithoutAStepperAPressDoesNothing) {
    StartWith(false);
    EXPECT_FALSE(skip->AnimationStepper);
    Click({-7, 3.5f});
    EXPECT_TRUE(skip->circleCollider2D->enabled);
    EXPECT_TRUE(DashboardSounds().empty());
}

TEST_F(SkipTest, WhenTheRegisteredStepperIsGoneAPressDoesNothing) {
    StartWith(true);
    ASSERT_TRUE(skip->AnimationStepper);
    world->Destroy(Find<Module::AnimationStepper>()->object());
    // The frame lets the destruction take effect. After it the button's handle reads as empty,
    // where a raw pointer would still look set.
    Frames(1);
    EXPECT_FALSE(skip->AnimationStepper);
    Click({-7, 3.5f});
    EXPECT_TRUE(skip->circleCollider2D->enabled) << "not spent";
    EXPECT_TRUE(DashboardSounds().empty());
}

TEST_F(SkipTest, TheRegisteredStepperIsSkippedOnceAndTheButtonIsSpent) {
    StartWith(true);
    auto* stepper = Find<Module::AnimationStepper>();
    ASSERT_EQ(skip->AnimationStepper.Get(), stepper);
    EXPECT_FALSE(stepper->animationFinished);

    MoveMouse({-7, 3.5f});
    EXPECT_EQ(skip->spriteRenderer->sprite, Sprite("arrow-lit"));
    Click({-7, 3.5f});
    EXPECT_TRUE(stepper->animationFinished);
    EXPECT_FALSE(skip->circleCollider2D->enabled);
    EXPECT_EQ(DashboardSounds(),
              std::vector<std::string>{"OneShot Speaker/Dashboard click volume=1 pitch=1"});

    stepper->animationFinished = false;
    Click({-7, 3.5f});
    EXPECT_FALSE(stepper->animationFinished) << "spent";
    EXPECT_EQ(DashboardSounds().size(), 1u);
}

// ---- Flashing

// One picture flickering with alpha drawn from [0.2, 0.8] (never a resting
// value), in active periods of 1 s and pauses of 0.5 s.
class FlashingTest : public testing::Test {
  protected:
    void Start(const std::string& fields) {
        Engine::Random::Seed(7);
        files.Add("build.json", R"({"scenes": ["Room"]})");
        files.Add("scenes/Room.json", R"({"objects": [{"name": "Candle", "components": [
            {"type": "SpriteRenderer"}, {"type": "Flashing", "skipFrame": 2, "probability": 1,
             "alphaInterval": {"min": 0.2, "max": 0.8}, "actionInterval": {"min": 1, "max": 1},
             "pauseInterval": {"min": 0.5, "max": 0.5})" +
                                          fields + "}]}]}");
        content = Engine::Content::FromMemory(files);
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        ASSERT_TRUE(world->LoadScene("Room"));
        world->Frame(kFrame);  // starts in an active period, with a draw
        flashing = world->FindFirst<Flashing>();
        ASSERT_NE(flashing, nullptr);
    }

    // Per frame after the first: whether it was in an active period, and the alpha shown.
    struct Shown {
        bool active;
        float alpha;
    };
    std::vector<Shown> Run(int frames) {
        std::vector<Shown> out;
        for (int i = 0; i < frames; ++i) {
            // Read before the frame, because a switch at the end of a frame concerns the next one.
            // Reading it afterwards would give the last frame of each period the wrong state.
            bool active = flashing->animate;  // switches happen after the updates
            world->Frame(kFrame);
            out.push_back({active, flashing->spriteRenderer->color.a});
        }
        return out;
    }
    // Both limits count as random. The resting alphas 0 and 1 lie outside, so a drawn value and a
    // resting one cannot be confused.
    static bool Random(float a) { return a >= 0.2f && a <= 0.8f; }

    Engine::MemorySource files;
    // Declared before the world, so that it is destroyed after it: the world keeps a raw pointer
    // to the content.
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;
    Flashing* flashing = nullptr;
};

TEST_F(FlashingTest, ARandomAlphaOnOneFrameInThreeWhileActiveAndTheRestingAlphaOtherwise) {
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible ? "defaultVisible" : "hidden at rest");
        Start(visible ? R"(, "defaultVisible": true)" : "");
        const float resting = visible ? 1.0f : 0.0f;
        std::vector<Shown> shown = Run(270);
        int draws = 0, activeFrames = 0, switches = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const int frame =
                static_cast<int>(i + 1) % 3;  // the cycle's frame before this one's update
            const bool draw = shown[i].active && frame == 0;
            if (draw) {
                EXPECT_TRUE(Random(shown[i].alpha)) << i << ": " << shown[i].alpha;
                ++draws;
            } else {
                EXPECT_EQ(shown[i].alpha, resting) << i;
            }
            activeFrames += shown[i].active;
            if (i > 0 && shown[i].active != shown[i - 1].active) ++switches;
        }
        // 1 s active (59 more frames after the first), 0.5 s pause, 1 s active, 0.5 s pause, ...
        EXPECT_EQ(switches, 5);
        EXPECT_NEAR(activeFrames, 59 + 60 + 60, 3);
        EXPECT_NEAR(draws, activeFrames / 3, 2);
        world.reset();
        files = {};
    }
}

TEST_F(FlashingTest, LeftLastDuringPauseHoldsTheRandomAlphaUntilTheNextDraw) {
    Start(R"(, "leftLastDuringPause": true)");
    float last = flashing->spriteRenderer->color.a;
    ASSERT_TRUE(Random(last));
    std::vector<Shown> shown = Run(200);
    int pauseFrames = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const bool draw = shown[i].active && static_cast<int>(i + 1) % 3 == 0;
        if (draw)
            EXPECT_TRUE(Random(shown[i].alpha)) << i;
        else
            EXPECT_EQ(shown[i].alpha, last)
                << i << (shown[i].active ? " between draws" : " in a pause");
        pauseFrames += !shown[i].active;
        last = shown[i].alpha;
    }
    EXPECT_NEAR(pauseFrames, 60, 3);
}

TEST_F(FlashingTest, WithoutAPictureItIsReportedAndStill) {
    LogCapture log;
    files.Add("build.json", R"({"scenes": ["Room"]})");
    files.Add("scenes/Room.json",
              R"({"objects": [{"name": "Candle", "components": [{"type": "Flashing"}]}]})");
    content = Engine::Content::FromMemory(files);
    world = std::make_unique<Engine::World>(content.get());
    ASSERT_TRUE(world->LoadScene("Room"));
    for (int i = 0; i < 300; ++i) world->Frame(kFrame);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"Flashing 'Candle' has no SpriteRenderer on its object"});
    EXPECT_FALSE(world->FindFirst<Flashing>()->animate);
}

// ---- SaveGameImage, CameraSelfDestroy

TEST_F(ShellTest, TheSavePictureIsHiddenUntilShown) {
    StartGame(
        R"({"name": "Saving", "components": [{"type": "SpriteRenderer"}, {"type": "SaveGameImage"}]})");
    auto* image = Find<SaveGameImage>();
    EXPECT_EQ(image->spriteRenderer->color, Engine::Color(1, 1, 1, 0));
    image->Show(true);
    EXPECT_EQ(image->spriteRenderer->color, Engine::Color(1, 1, 1, 1));
    image->Show(false);
    EXPECT_EQ(image->spriteRenderer->color, Engine::Color(1, 1, 1, 0));
}

// The game scene's camera is the main one; a screen's own camera, and an
// object that carries the component without being the main camera, go.
TEST_F(ShellTest, OnlyTheMainCameraKeepsItsObject) {
    Scene("Room", R"({"objects": [
        {"name": "RoomCamera", "components": [{"type": "Camera"}, {"type": "CameraSelfDestroy"}]},
        {"name": "Stray", "components": [{"type": "CameraSelfDestroy"}]},
        {"name": "Lamp", "components": [{"type": "SpriteRenderer"}]}]})");
    StartGame(
        R"({"name": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraSelfDestroy"}]})");
    ASSERT_NE(world->FindScene("Game")->FindPath("MainCamera"), nullptr);
    world->LoadSceneAdditive("Room");
    Frames(2);
    Engine::Scene* room = world->FindScene("Room");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->FindPath("RoomCamera"), nullptr);
    EXPECT_EQ(room->FindPath("Stray"), nullptr);
    EXPECT_NE(room->FindPath("Lamp"), nullptr);
    EXPECT_NE(world->FindScene("Game")->FindPath("MainCamera"), nullptr);
    EXPECT_EQ(&Engine::Camera::Main(*world)->object(),
              world->FindScene("Game")->FindPath("MainCamera"));
}

}  // namespace
