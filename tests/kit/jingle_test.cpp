#include "kit/animation/jingle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "tests/silent_wav.h"

using namespace Tamvoro::Animation;
using Engine::LogCapture;

namespace {

// At this step the wait of 0.1 s takes 6 frames and the 1 s clip takes 60.
constexpr float kFrame = 1.0f / 60;

struct JingleSetup {
    std::string playback = "ALWAYS";
    // The animator on the child with a JingleAnimation (event Anim_JingleComplete),
    // or on the jingle's own object (event JingleComplete_AnimCallback).
    bool onChild = true;
};

// The start-up scene (build index 0) with the jingle, and the scene after it.
// The jingle's clip lasts 1 s and ends with its completion event.
class JingleTest : public testing::Test {
  protected:
    void Start(const JingleSetup& s = {}) {
        world.reset();
        Engine::MemorySource files;
        files.Add("build.json", R"({"scenes": ["0 Startup", "1 Next"]})");
        files.Add("media/chimes.wav", Testing::SecondOfSilence());
        const std::string event = s.onChild ? "Anim_JingleComplete" : "JingleComplete_AnimCallback";
        files.Add("assets/JingleClip.json", R"({"type": "AnimationClip", "length": 1, "events": [
            {"time": 1, "name": ")" + event + R"("}]})");
        files.Add("assets/JingleLogo.json",
                  R"({"type": "AnimatorController", "defaultState": "Idle",
            "states": [{"name": "Idle"}, {"name": "Jingle", "clip": "JingleClip"}]})");
        const std::string animator = R"({"type": "Animator", "controller": "JingleLogo"})";
        const std::string jingle = R"({"type": "Tamvoro.Jingle", "playback": ")" + s.playback +
                                   R"("}, {"type": "AudioSource", "clip": "chimes"})";
        std::string root =
            s.onChild ? R"({"name": "Jingle", "components": [)" + jingle +
                            R"(], "children": [{"name": "Logo", "components": [)" + animator +
                            R"(, {"type": "Tamvoro.JingleAnimation"}]}]})"
                      : R"({"name": "Jingle", "components": [)" + jingle + ", " + animator + "]}";
        files.Add("scenes/0 Startup.json", R"({"objects": [{"name": "Camera"}, )" + root + "]}");
        files.Add("scenes/1 Next.json", R"({"objects": [{"name": "Next"}]})");
        content = Engine::Content::FromMemory(std::move(files));
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        world->time.timeScale = 0.25f;
        world->LoadScene("0 Startup");
        world->Frame(kFrame);
        jingle_ = world->FindFirst<Jingle>();
        ASSERT_TRUE(jingle_);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    // Frames until the next scene has loaded (at most `limit`); how many it took.
    int FramesToNext(int limit = 200) {
        int n = 0;
        while (!world->FindScene("1 Next") && n < limit) {
            world->Frame(kFrame);
            ++n;
        }
        return n;
    }
    // Stopped, or gone with its scene.
    bool Stopped() const { return !jingle_ || jingle_->stopped(); }
    bool Next() const { return world->FindScene("1 Next") && !world->FindScene("0 Startup"); }
    std::vector<std::string> Sounds() { return Engine::Audio::Of(*world).Lines("Jingle"); }
    // One frame with the primary mouse button going down in it, then up again.
    void Click() {
        world->input.FeedMouseButton(true);
        world->Frame(kFrame);
        world->input.FeedMouseButton(false);
    }

    LogCapture log;
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;
    Engine::Ref<Jingle> jingle_;  // null once the next scene has replaced its own
};

}  // namespace

TEST_F(JingleTest, PlaysATenthOfASecondInAndLoadsTheNextSceneOnceAtTheAnimationsEnd) {
    for (bool onChild : {true, false}) {
        for (const char* playback : {"ALWAYS", "DEFAULT"}) {
            log.Clear();
            Start({.playback = playback, .onChild = onChild});
            EXPECT_EQ(world->time.timeScale, 1);  // set at creation
            ASSERT_TRUE(jingle_->animator);
            ASSERT_TRUE(jingle_->audioSource);
            EXPECT_EQ(jingle_->animator->CurrentState(), "Idle");
            EXPECT_TRUE(Sounds().empty());
            Frames(4);  // 5 frames: 0.083 s
            EXPECT_TRUE(Sounds().empty());
            Frames(2);  // 0.1 s passed
            EXPECT_EQ(jingle_->animator->CurrentState(), "Jingle");
            EXPECT_EQ(Sounds(),
                      (std::vector<std::string>{"Play Jingle chimes loop=False volume=1 pitch=1"}));
            int frames = FramesToNext();
            EXPECT_GE(frames, 59);  // the clip's second
            EXPECT_LE(frames, 62);
            EXPECT_TRUE(Next());
            Frames(5);
            EXPECT_EQ(log.Count("Scene '1 Next' loaded"), 1) << playback << onChild;
            EXPECT_TRUE(log.Warnings().empty()) << playback << onChild;
        }
    }
}

TEST_F(JingleTest, StopsSoundAndAnimatorWhenTheNextSceneIsAsked) {
    Start();
    // 21 frames with the one in Start, 0.35 s: the clip is well under way.
    Frames(20);
    jingle_->StopAnimation();
    EXPECT_TRUE(jingle_->stopped());
    EXPECT_FALSE(jingle_->animator->enabled);
    EXPECT_EQ(Sounds().back(), "Stop Jingle chimes");
    // The stop only asks for the scene; it is in place after the following frame.
    world->Frame(kFrame);
    EXPECT_TRUE(Next());
}

TEST_F(JingleTest, DisabledLoadsTheNextSceneAtTheFirstActivationWithoutSound) {
    Start({.playback = "DISABLED"});
    // The first frame, run inside Start, was enough for the jingle to stop itself.
    EXPECT_TRUE(jingle_->stopped());
    world->Frame(kFrame);
    EXPECT_TRUE(Next());
    EXPECT_TRUE(Engine::Audio::Of(*world).Lines().empty());
    EXPECT_EQ(log.Count("Scene '1 Next' loaded"), 1);
}

TEST_F(JingleTest, ATapDuringTheWaitCancelsTheJingleAndLoadsTheNextScene) {
    Start();
    // With the frame in Start this makes 0.05 s, and the click's own frame 0.067 s, still inside
    // the wait of 0.1 s.
    Frames(2);
    Click();
    EXPECT_TRUE(jingle_->stopped());
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(jingle_->animator->CurrentState(), "Idle");
    world->Frame(kFrame);
    EXPECT_TRUE(Next());
    EXPECT_TRUE(Engine::Audio::Of(*world).Lines().empty());  // the play never came
}

TEST_F(JingleTest, SecondStopRequestsInOneFrameLoadTheNextSceneOnce) {
    Start();
    Frames(30);
    Jingle& jingle = *jingle_;
    JingleAnimation* child = world->FindFirst<JingleAnimation>();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->jingle.Get(), &jingle);
    // A tap in the frame the animation ends: the press, then both events.
    world->input.FeedMouseButton(true);
    world->Frame(kFrame);
    // The press has already stopped the jingle. These three requests follow without a frame in
    // between, so the old scene is still there and each of them must be ignored.
    child->Anim_JingleComplete();
    jingle.JingleComplete_AnimCallback();
    jingle.StopAnimation();
    world->input.FeedMouseButton(false);
    Frames(3);
    EXPECT_TRUE(Next());
    EXPECT_EQ(log.Count("Scene '1 Next' loaded"), 1);
}

TEST_F(JingleTest, TheSkipFollowsThePlatformTouchesOnATouchDeviceTheMouseElsewhere) {
    struct Case {
        Engine::Device platform;
        bool touch;  // a finger lands, else the mouse is pressed
        bool skips;
    };
    const Case cases[] = {
        {Engine::Device::Touch, true, true},    {Engine::Device::Touch, false, false},
        {Engine::Device::Desktop, false, true}, {Engine::Device::Desktop, true, false},
        {Engine::Device::Browser, false, true}, {Engine::Device::Browser, true, false},
    };
    for (const Case& c : cases) {
        Start();
        world->input.device = c.platform;
        Frames(10);  // the jingle plays
        if (c.touch) {
            world->input.FeedTouchDown(0, {100, 100});
            world->Frame(kFrame);
            EXPECT_EQ(Stopped(), c.skips);
            // A finger that stays down is no new tap.
            Frames(2);
            EXPECT_EQ(Stopped(), c.skips);
            world->input.FeedTouchUp(0, {100, 100});
        } else {
            world->input.FeedMouseButton(true);
            world->Frame(kFrame);
            EXPECT_EQ(Stopped(), c.skips);
            Frames(2);  // held
            EXPECT_EQ(Stopped(), c.skips);
            world->input.FeedMouseButton(false);
        }
        world->Frame(kFrame);
        EXPECT_EQ(Next(), c.skips) << static_cast<int>(c.platform) << c.touch;
    }
}

TEST_F(JingleTest, AJingleAnimationWithoutJingleIsReportedAndDoesNothing) {
    Start();
    Engine::Object& stray = world->FindScene("0 Startup")->CreateObject("Stray");
    JingleAnimation& animation = stray.AddComponent<JingleAnimation>();
    world->Awaken(stray);
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "JingleAnimation 'Stray' has no Jingle on its object or above it"}));
    animation.Anim_JingleComplete();
    EXPECT_FALSE(jingle_->stopped());
}
