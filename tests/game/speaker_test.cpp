#include "game/services/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "tests/silent_wav.h"

using namespace Game;
using Engine::AudioClip;
using Engine::LogCapture;
using Testing::SilentSeconds;
using Mix = Type::Mix;

namespace {

constexpr float kFrame = 1.0f / 60;

// The game scene's mixer as designers build it: a Speaker with one child per channel.
std::unique_ptr<Engine::Content> MixerContent(bool withVoice = true) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Game"]})");
    for (const char* name : {"Birds", "Rain", "Theme", "Hello", "Bye", "Step", "Click"})
        files.Add(std::string("media/") + name + ".wav", SilentSeconds(2));
    files.Add("media/Short.wav", SilentSeconds(0.1f));
    std::string tracks;
    for (auto mix : Engine::EnumInfo<Mix>::names) {
        if (!withVoice && mix == "Voice") continue;
        tracks += std::string(tracks.empty() ? "" : ",") + R"({"name": ")" + std::string(mix) +
                  R"(", "components": [{"type": "AudioSource"}, {"type": "Track", "mix": ")" +
                  std::string(mix) + R"("}]})";
    }
    files.Add("scenes/Game.json", R"({"objects": [{"name": "Speaker",
        "components": [{"type": "Speaker"}], "children": [)" +
                                      tracks + "]}]}");
    return Engine::Content::FromMemory(std::move(files));
}

class SpeakerTest : public testing::Test {
  protected:
    // Must be declared before world, which is given a raw pointer to it. Members are destroyed in
    // reverse order, so the content outlives the world.
    std::unique_ptr<Engine::Content> content = MixerContent();
    Engine::World world{content.get()};
    Speaker* speaker = nullptr;

    void SetUp() override {
        ASSERT_TRUE(content);
        ASSERT_TRUE(world.LoadScene("Game"));
        world.Frame(kFrame);
        speaker = world.FindFirst<Speaker>();
        ASSERT_TRUE(speaker);
        Engine::Audio::Of(world).ClearEvents();
    }
    const AudioClip* Clip(const char* name) { return content->assets().Get<AudioClip>(name); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    std::vector<std::string> Lines() { return Engine::Audio::Of(world).Lines(); }
    Engine::AudioSource& Source(Mix mix) { return *speaker->track(mix)->source; }
};

TEST_F(SpeakerTest, EveryChannelHasItsTrack) {
    // The index serves as both the enum value and the position of its name, so this also checks
    // that the two run in the same order.
    for (size_t i = 0; i < Engine::EnumInfo<Mix>::names.size(); ++i) {
        Track* t = speaker->track(static_cast<Mix>(i));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->object().name, Engine::EnumInfo<Mix>::names[i]);
        EXPECT_TRUE(t->source);
    }
}

TEST_F(SpeakerTest, AmbienceAndMusicGoOnWithTheSameClipAndRestartAfterStop) {
    for (Mix mix : {Mix::Ambience, Mix::Music}) {
        std::string path = "Speaker/" + Engine::ToText(mix);
        Engine::Audio::Of(world).ClearEvents();
        speaker->Play(mix, Clip("Birds"), true, 1, 1);
        Frames(10);
        speaker->Play(mix, Clip("Birds"), false, 0.5f, 2);  // settings unchanged too
        EXPECT_EQ(speaker->track(mix)->Clip, Clip("Birds"));
        EXPECT_EQ(Source(mix).volume, 1);
        speaker->Play(mix, nullptr, true, 1, 1);  // no clip: nothing starts or stops
        speaker->Stop(mix);
        EXPECT_EQ(speaker->track(mix)->Clip, nullptr);
        EXPECT_EQ(Source(mix).clip, nullptr);
        speaker->Play(mix, Clip("Birds"), true, 1, 1);
        speaker->Play(mix, Clip("Rain"), true, 1, 1);
        EXPECT_EQ(Lines(),
                  (std::vector<std::string>{"Play " + path + " Birds loop=True volume=1 pitch=1",
                                            "Stop " + path + " Birds",
                                            "Play " + path + " Birds loop=True volume=1 pitch=1",
                                            "Play " + path + " Rain loop=True volume=1 pitch=1"}))
            << path;
    }
}

TEST_F(SpeakerTest, PlainChannelsStartFromTheBeginningEveryTime) {
    for (Mix mix :
         {Mix::Character, Mix::Collectible, Mix::Target, Mix::MicroGame, Mix::Dashboard}) {
        std::string path = "Speaker/" + Engine::ToText(mix);
        Engine::Audio::Of(world).ClearEvents();
        speaker->Play(mix, Clip("Step"), false, 0.5f, 1.25f);
        speaker->Play(mix, Clip("Step"), true, 1, 1);
        EXPECT_EQ(Lines(), (std::vector<std::string>{
                               "Play " + path + " Step loop=False volume=0.5 pitch=1.25",
                               "Play " + path + " Step loop=True volume=1 pitch=1"}))
            << path;
    }
}

TEST_F(SpeakerTest, VoicesCutEachOtherAndNeverLoop) {
    speaker->Play(Mix::Voice, Clip("Hello"), true, 1, 1);
    Frames(5);
    speaker->Play(Mix::Voice, nullptr, false, 1, 1);  // ignored: the line goes on
    speaker->Play(Mix::Voice, Clip("Bye"), false, 0.8f, 1);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Play Speaker/Voice Hello loop=False volume=1 pitch=1",
                                        "Stop Speaker/Voice Hello",
                                        "Play Speaker/Voice Bye loop=False volume=0.8 pitch=1"}));
    Frames(120);  // two seconds: the line has ended by itself
    EXPECT_FALSE(Source(Mix::Voice).isPlaying());
    EXPECT_EQ(Lines().back(), "End Speaker/Voice Bye");
}

TEST_F(SpeakerTest, ArraysPlayOnlyOnTheVoiceChannel) {
    std::vector<const AudioClip*> lines = {Clip("Hello"), Clip("Bye")};
    speaker->Play(Mix::Character, lines);
    speaker->Play(Mix::Ambience, lines);
    EXPECT_TRUE(Lines().empty());

    speaker->Play(Mix::Voice, Clip("Theme"), false, 1, 1);
    speaker->Play(Mix::Voice, std::vector<const AudioClip*>{});         // leaves the line alone
    speaker->Play(Mix::Voice, std::vector<const AudioClip*>{nullptr});  // silence this time
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(Source(Mix::Voice).isPlaying());

    // The pick is the shared generator's: the same seed picks the same line.
    Engine::Random::Seed(7);
    int expected = Engine::Random::Range(0, 2);
    Engine::Random::Seed(7);
    speaker->Play(Mix::Voice, lines);
    std::string picked = expected == 0 ? "Hello" : "Bye";
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Play Speaker/Voice Theme loop=False volume=1 pitch=1",
                           "Stop Speaker/Voice Theme",
                           "Play Speaker/Voice " + picked + " loop=False volume=1 pitch=1"}));
}

TEST_F(SpeakerTest, RandomPicksCoverEveryElement) {
    std::vector<const AudioClip*> lines = {Clip("Hello"), Clip("Bye"), Clip("Theme")};
    Engine::Random::Seed(3);
    std::set<std::string> heard;
    // With three clips and even picks, the chance that 60 draws miss one of them is below one in a
    // billion, and the fixed seed gives the same picks on every run.
    for (int i = 0; i < 60; ++i) {
        speaker->Play(Mix::Voice, lines);
        heard.insert(speaker->track(Mix::Voice)->Clip->assetName);
    }
    EXPECT_EQ(heard, (std::set<std::string>{"Hello", "Bye", "Theme"}));
}

// A one-shot sounds over the channel's clip without replacing it and takes the channel's current
// volume: 0.5 on Collectible after the Play, but 1 on Dashboard, where nothing set it. A null
// clip, an empty array and an array holding null log nothing.
TEST_F(SpeakerTest, OneShotsOverlapAndLeaveTheChannelsClip) {
    speaker->Play(Mix::Collectible, Clip("Theme"), true, 0.5f, 1);
    speaker->PlayOneShot(Mix::Collectible, Clip("Click"));
    speaker->PlayOneShot(Mix::Collectible, Clip("Short"));
    speaker->PlayOneShot(Mix::Collectible, nullptr);
    speaker->PlayOneShot(Mix::Collectible, std::vector<const AudioClip*>{});
    speaker->PlayOneShot(Mix::Collectible, std::vector<const AudioClip*>{nullptr});
    speaker->PlayOneShot(Mix::Dashboard, std::vector<const AudioClip*>{Clip("Click")});
    EXPECT_EQ(speaker->track(Mix::Collectible)->Clip, Clip("Theme"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Play Speaker/Collectible Theme loop=True volume=0.5 pitch=1",
                           "OneShot Speaker/Collectible Click volume=0.5 pitch=1",
                           "OneShot Speaker/Collectible Short volume=0.5 pitch=1",
                           "OneShot Speaker/Dashboard Click volume=1 pitch=1"}));
    // 30 frames are 0.5 s, well past the 0.1 s of Short. The log stays at four lines, so the end
    // of a one-shot writes none.
    Frames(30);  // the short one-shot is over; the clip and the long one play on
    EXPECT_TRUE(Source(Mix::Collectible).isPlaying());
    EXPECT_EQ(Lines().size(), 4u);
}

TEST_F(SpeakerTest, ATracksTimeIsWhereItsLoopingClipPlaysNow) {
    // The frames below last 0.5 s and 1.75 s. A lower limit would shorten them and the expected
    // times would no longer hold.
    world.time.maximumDeltaTime = 10;  // long frames as they come
    Track* t = speaker->track(Mix::MicroGame);
    EXPECT_EQ(t->Time(), 0) << "nothing plays";
    speaker->Play(Mix::MicroGame, Clip("Step"), true, 1, 1);
    EXPECT_EQ(t->Time(), 0);
    world.Frame(0.5f);
    EXPECT_FLOAT_EQ(t->Time(), 0.5f);
    t->PlayOneShot(Clip("Click"));  // one-shots do not move it
    // The clip has now run 0.5 + 1.75 = 2.25 s, and taking off one full turn of 2 s leaves 0.25.
    world.Frame(1.75f);
    EXPECT_FLOAT_EQ(t->Time(), 0.25f) << "the 2 s clip came round";
    speaker->Stop(Mix::MicroGame);
    EXPECT_EQ(t->Time(), 0);
}

TEST_F(SpeakerTest, VolumeAndPitchTweenOnlyWhatPlays) {
    // Asked of a silent channel, all three calls must leave no tween behind. The 60 frames after
    // the later Play prove it: a tween kept for later would have moved volume or pitch away from
    // 1.
    speaker->Volume(Mix::Music, 0, 1);  // silent: nothing, and nothing kept for later
    speaker->Pitch(Mix::Music, 2, 1);
    speaker->OscilatePitch(Mix::Music, 0.5f, 2, 1);
    EXPECT_EQ(Engine::Tweens::Count(Source(Mix::Music)), 0);
    speaker->Play(Mix::Music, Clip("Theme"), true, 1, 1);
    Frames(60);
    EXPECT_EQ(Source(Mix::Music).volume, 1);
    EXPECT_EQ(Source(Mix::Music).pitch, 1);

    speaker->Volume(Mix::Music, 0, 1);
    Frames(30);  // half way with the default easing
    // The easing follows a sine: at half the time it has covered sin(pi/4), about 0.707 of the
    // way, so the volume has dropped from 1 to about 0.293. A linear fade would give 0.5 here.
    float half = 1 - std::sin(std::numbers::pi_v<float> / 4);
    EXPECT_NEAR(Source(Mix::Music).volume, half, 1e-4);
    Frames(30);
    EXPECT_EQ(Source(Mix::Music).volume, 0);
    auto lines = Engine::Audio::Of(world).Lines("Speaker/Music");
    EXPECT_EQ(lines.size(), 1u + 60u);  // the play, then one volume step a frame
    EXPECT_EQ(lines.back(), "Volume Speaker/Music 0");

    speaker->Pitch(Mix::Music, 1.5f, 0.5f);
    Frames(30);
    EXPECT_EQ(Source(Mix::Music).pitch, 1.5f);
}

TEST_F(SpeakerTest, KillOscilationLeavesThePitchReachedOrStops) {
    speaker->Play(Mix::MicroGame, Clip("Theme"), true, 1, 1);
    speaker->OscilatePitch(Mix::MicroGame, 0.5f, 1.5f, 1);
    EXPECT_EQ(Source(Mix::MicroGame).pitch, 0.5f);  // at once
    Frames(30);                                     // linear: half way
    EXPECT_NEAR(Source(Mix::MicroGame).pitch, 1.0f, 1e-4);
    speaker->Volume(Mix::MicroGame, 0, 2);
    speaker->KillOscilation(Mix::MicroGame, false);
    float reached = Source(Mix::MicroGame).pitch, volume = Source(Mix::MicroGame).volume;
    Frames(30);
    EXPECT_EQ(Source(Mix::MicroGame).pitch, reached);
    EXPECT_EQ(Source(Mix::MicroGame).volume, volume);  // volume tweens go too
    EXPECT_TRUE(Source(Mix::MicroGame).isPlaying());

    speaker->OscilatePitch(Mix::MicroGame, 1, 2, 1);
    speaker->KillOscilation(Mix::MicroGame, true);
    EXPECT_FALSE(Source(Mix::MicroGame).isPlaying());
    EXPECT_EQ(Engine::Tweens::Count(Source(Mix::MicroGame)), 0);
    EXPECT_EQ(Lines().back(), "Stop Speaker/MicroGame Theme");
}

TEST_F(SpeakerTest, ARepeatedSweepStartsAtItsOwnPitchWhileAnOlderOneRuns) {
    speaker->Play(Mix::MicroGame, Clip("Theme"), true, 1, 1);
    speaker->OscilatePitch(Mix::MicroGame, 0.5f, 1.5f, 1);
    Frames(30);
    // At this point the older sweep has reached 1.0. One frame later the pitch is 2 + 1/60, so the
    // newer sweep's value is the one that stands while both run.
    speaker->OscilatePitch(Mix::MicroGame, 2, 3, 1);  // the older sweep is not cancelled
    Frames(1);
    EXPECT_NEAR(Source(Mix::MicroGame).pitch, 2 + 1.0f / 60, 1e-4);
}

TEST(SpeakerSetupTest, AMissingChannelIsReportedOnceAndIgnored) {
    // Built without the Voice child. The fixture cannot serve here, since it loads a mixer with
    // the full set of channels.
    auto content = MixerContent(false);
    ASSERT_TRUE(content);
    Engine::World world(content.get());
    ASSERT_TRUE(world.LoadScene("Game"));
    world.Frame(kFrame);
    Speaker* speaker = world.FindFirst<Speaker>();
    ASSERT_TRUE(speaker);
    LogCapture log;
    const AudioClip* hello = content->assets().Get<AudioClip>("Hello");
    // Three different calls on the missing channel must give one warning between them, not one
    // each, and must log no audio event.
    speaker->Play(Mix::Voice, hello, false, 1, 1);
    speaker->Stop(Mix::Voice);
    speaker->KillOscilation(Mix::Voice, true);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Speaker 'Speaker' has no track for Voice"});
    EXPECT_TRUE(Engine::Audio::Of(world).Lines().empty());
}

}  // namespace
