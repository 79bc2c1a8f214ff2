#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/visual.h"
#include "engine/core/world.h"
#include "kit/animation/transition.h"

using namespace Tamvoro::Animation;
using Engine::LogCapture;

namespace {

constexpr float kFrame = 1.0f / 60;

// Counts completions with the game time and frame they came at.
struct Listener {
    struct Heard {
        TransitionEvent::Type type;
        double time;
        int64_t frame;
    };
    Engine::World* world = nullptr;
    std::vector<Heard> heard;
    void OnFadeIn(const TransitionEvent::Response&) {
        Note(TransitionEvent::Type::FADE_IN_COMPLETE);
    }
    void OnFadeOut(const TransitionEvent::Response&) {
        Note(TransitionEvent::Type::FADE_OUT_COMPLETE);
    }
    void Note(TransitionEvent::Type t) {
        heard.push_back({t, world->time.time, world->time.frameCount});
    }
};

// A transition whose overlay is the sprite renderer of a child.
class OverlayTest : public testing::Test {
  protected:
    void SetUp() override {
        Engine::Scene& scene = world.CreateScene("Main");
        Engine::Object& root = scene.CreateObject("Fader");
        image = &root.CreateChild("Image").AddComponent<Engine::SpriteRenderer>();
        image->color = Engine::Color(1, 0.5f, 0.25f, 0.75f);
        transition = &root.AddComponent<Transition>();
        world.Awaken(root);
        listener.world = &world;
        TransitionEvent::AddEventListener(TransitionEvent::Type::FADE_IN_COMPLETE, &listener,
                                          &Listener::OnFadeIn);
        TransitionEvent::AddEventListener(TransitionEvent::Type::FADE_OUT_COMPLETE, &listener,
                                          &Listener::OnFadeOut);
    }
    void TearDown() override {
        TransitionEvent::RemoveEventListener(TransitionEvent::Type::FADE_IN_COMPLETE, &listener,
                                             &Listener::OnFadeIn);
        TransitionEvent::RemoveEventListener(TransitionEvent::Type::FADE_OUT_COMPLETE, &listener,
                                             &Listener::OnFadeOut);
    }

    // Frames until the fade stops moving; the number of frame updates it took.
    int UpdatesToTarget() {
        int updates = 0;
        // During a pre-delay progress is still false and the result is 0, so callers wait for the
        // movement to begin first. The limit of 1000 turns a fade that never ends into a failed
        // count instead of a hang.
        while (transition->progress && updates < 1000) {
            world.Frame(kFrame);
            ++updates;
        }
        return updates;
    }

    Engine::World world;
    Engine::SpriteRenderer* image = nullptr;
    Transition* transition = nullptr;
    Listener listener;
};

}  // namespace

TEST_F(OverlayTest, CreationFindsTheOverlayAndShowsItClearBlack) {
    EXPECT_EQ(transition->overlay.Get(), image);
    EXPECT_EQ(image->color, Engine::Color(0, 0, 0, 0));
    EXPECT_EQ(transition->type, Transition::Type::FADE_IN);
    EXPECT_FALSE(transition->progress);
    EXPECT_EQ(transition->target, 1);
    EXPECT_EQ(transition->preDelayDuration, 0.5f);
    EXPECT_EQ(transition->postDelayDuration, 0.1f);
    EXPECT_EQ(Transition::Live(), transition);
}

TEST_F(OverlayTest, AFadeTakesAFixedNumberOfFrameUpdatesWhateverTheFrameTime) {
    struct Case {
        Transition::Type type;
        float step, from, to;
        int updates;
    };
    // The last update covers more than one step: 18 steps of 0.05 reach 0.90 and the 19th lands on
    // 1; 32 steps of 0.03 leave 0.04 and the 33rd lands on 0.
    const Case cases[] = {{Transition::Type::FADE_IN, 0.05f, 0, 1, 19},
                          {Transition::Type::FADE_OUT, 0.03f, 1, 0, 33}};
    for (const Case& c : cases) {
        // The same count at each frame time means that the real duration varies: 19 updates last
        // about 0.63 s at 30 frames per second, but 0.13 s at 144.
        for (float frame : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
            transition->Fade(c.type, false);
            EXPECT_EQ(transition->step, c.step);
            EXPECT_EQ(transition->current, c.from);
            EXPECT_EQ(image->color.a, c.from);
            int updates = 0;
            while (transition->progress && updates < 1000) {
                world.Frame(frame);
                ++updates;
                if (transition->progress) {
                    // The target alpha may show only in the update that also ends progress;
                    // reaching it earlier would mean an idle update at the end.
                    EXPECT_NE(image->color.a, c.to) << updates;
                }
            }
            EXPECT_EQ(updates, c.updates) << static_cast<int>(c.type) << " at " << frame;
            EXPECT_EQ(transition->current, c.to);
            EXPECT_EQ(image->color, Engine::Color(0, 0, 0, c.to));
        }
    }
}

TEST_F(OverlayTest, FadeOutIsOpaqueAtOnceAndAnnouncedATenthOfASecondAfterItIsClear) {
    transition->Fade(Transition::Type::FADE_OUT, false);
    EXPECT_EQ(image->color, Engine::Color(0, 0, 0, 1));  // in the same frame, before any update
    EXPECT_TRUE(transition->progress);
    ASSERT_EQ(UpdatesToTarget(), 33);
    double clearAt = world.time.time;
    for (int i = 0; i < 30 && listener.heard.empty(); ++i) world.Frame(kFrame);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].type, TransitionEvent::Type::FADE_OUT_COMPLETE);
    // The first frame at which 0.1 s of game time has passed since it became clear.
    EXPECT_GE(listener.heard[0].time - clearAt, 0.1f - 1e-6);
    // One frame earlier the delay had not yet passed. Together with the line above this pins the
    // announcement to a single frame, about the sixth at 60 frames per second; the 1e-6 absorbs
    // rounding in the summed clock.
    EXPECT_LT(listener.heard[0].time - clearAt - kFrame, 0.1f - 1e-6);
    // Half a second more, to show that the completion is not repeated.
    for (int i = 0; i < 30; ++i) world.Frame(kFrame);
    EXPECT_EQ(listener.heard.size(), 1u);
}

TEST_F(OverlayTest, APreDelayWaitsHalfASecondOfGameTimeBeforeMoving) {
    transition->Fade(Transition::Type::FADE_IN, true);
    EXPECT_EQ(image->color.a, 0);
    EXPECT_FALSE(transition->progress);
    double askedAt = world.time.time;
    int waited = 0;
    while (!transition->progress && waited < 1000) {
        world.Frame(kFrame);
        ++waited;
    }
    double startedAt = world.time.time;
    EXPECT_GE(startedAt - askedAt, 0.5f - 1e-6);
    EXPECT_LT(startedAt - askedAt - kFrame, 0.5f - 1e-6);
    EXPECT_EQ(image->color.a, 0);  // the delay ends after this frame's update
    EXPECT_EQ(UpdatesToTarget(), 19);
    // Ten frames are enough for the post-delay of 0.1 s, which takes about six.
    for (int i = 0; i < 10; ++i) world.Frame(kFrame);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].type, TransitionEvent::Type::FADE_IN_COMPLETE);

    // Game time: with the clock stopped the delay never ends.
    world.time.timeScale = 0;
    transition->Fade(Transition::Type::FADE_OUT, true);
    // With a running clock 120 frames would be two seconds, four times the pre-delay.
    for (int i = 0; i < 120; ++i) world.Frame(kFrame);
    EXPECT_FALSE(transition->progress);
    // Fade sets the starting alpha at once, even when the movement itself has to wait.
    EXPECT_EQ(image->color.a, 1);
}

TEST_F(OverlayTest, AFadeAskedForMeanwhileStartsAfreshAndOnlyItIsAnnounced) {
    // During a pre-delay, while moving and during the post-delay.
    for (int after : {5, 20, 35}) {
        listener.heard.clear();
        // Only the first round has a pre-delay, of about 30 frames, so 5 falls inside it. Without
        // one the fade-out moves for 33 updates: 20 is in mid-movement and 35 two frames into the
        // post-delay.
        transition->Fade(Transition::Type::FADE_OUT, after == 5);
        for (int i = 0; i < after; ++i) world.Frame(kFrame);
        transition->Fade(Transition::Type::FADE_IN, false);
        EXPECT_EQ(transition->current, 0) << after;
        EXPECT_TRUE(transition->progress) << after;
        EXPECT_EQ(UpdatesToTarget(), 19) << after;
        // Long enough for a completion left over from the abandoned fade-out to show up as a
        // second entry.
        for (int i = 0; i < 60; ++i) world.Frame(kFrame);
        ASSERT_EQ(listener.heard.size(), 1u) << after;
        EXPECT_EQ(listener.heard[0].type, TransitionEvent::Type::FADE_IN_COMPLETE) << after;
    }
}

TEST_F(OverlayTest, TheOverlayKeepsItsColourWithTheAlphaOfTheFade) {
    transition->color = Engine::Color(1, 1, 1, 0.3f);
    transition->Fade(Transition::Type::FADE_IN, false);
    // Ten steps of 0.05 give about 0.5. The 0.3 in the colour's own alpha has no part in it.
    for (int i = 0; i < 10; ++i) world.Frame(kFrame);
    EXPECT_EQ(image->color.r, 1);
    EXPECT_EQ(image->color.a, transition->current);
    EXPECT_GT(image->color.a, 0.45f);
    EXPECT_LT(image->color.a, 0.55f);
}

TEST(OverlayHubTest, WithoutATransitionTheHubReportsAndDeliversNothing) {
    LogCapture log;
    Listener listener;
    TransitionEvent::AddEventListener(TransitionEvent::Type::FADE_IN_COMPLETE, &listener,
                                      &Listener::OnFadeIn);
    TransitionEvent::InvokeEvent(TransitionEvent::Type::FADE_IN_COMPLETE, {});
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
              (std::vector<std::string>{"Transition object is not exist!",
                                        "Transition object is not exist!"}));
    EXPECT_FALSE(TransitionEvent::Exists());
}

TEST(OverlayHubTest, TheHubAttachesToTheTransitionsObjectAndATransitionWithoutImageStillAnnounces) {
    LogCapture log;
    Engine::World world;
    Engine::Object& root = world.CreateScene("Main").CreateObject("Bare");
    Transition& transition = root.AddComponent<Transition>();
    world.Awaken(root);
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "Transition 'Bare' has no SpriteRenderer to fade, on it or beneath it"}));
    Listener listener;
    listener.world = &world;
    TransitionEvent::AddEventListener(TransitionEvent::Type::FADE_OUT_COMPLETE, &listener,
                                      &Listener::OnFadeOut);
    EXPECT_EQ(TransitionEvent::Instance(), root.GetComponent<TransitionEvent>());
    transition.Fade(Transition::Type::FADE_OUT, false);
    for (int i = 0; i < 60; ++i) world.Frame(kFrame);
    EXPECT_EQ(listener.heard.size(), 1u);
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
}
