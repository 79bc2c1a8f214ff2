#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/audio_wav.h"
#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "tests/engine/tone_ogg.h"

using namespace Engine;

namespace {

// Clip lengths in the tests are counted in this step: 0.5 s is 30 frames and 0.1 s is 6. Changing
// it shifts the frame counts the tests expect.
constexpr float kFrame = 1.0f / 60;

// A WAV file with any header values, for the decoder's table of cases.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data,
                bool extensible = false) {
    // WAV numbers are little-endian, so the low byte goes first: 8000, which is 0x1F40, becomes 40
    // 1F 00 00.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [](std::string& s, uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    std::string fmt;
    u16(fmt, extensible ? 0xFFFE : static_cast<uint32_t>(format));
    u16(fmt, static_cast<uint32_t>(channels));
    u32(fmt, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame of all channels: 44100 Hz in 16-bit stereo gives
    // 176400 and 4.
    u32(fmt, static_cast<uint32_t>(rate * channels * bits / 8));
    u16(fmt, static_cast<uint32_t>(channels * bits / 8));
    u16(fmt, static_cast<uint32_t>(bits));
    // The extensible form keeps the real format out of the first field, which holds 0xFFFE. Its 22
    // extra bytes are the valid bits (2), a channel mask (4) and a 16-byte sub-format, whose first
    // two bytes carry the format number.
    if (extensible) {
        u16(fmt, 22);
        u16(fmt, static_cast<uint32_t>(bits));
        u32(fmt, 0);
        u16(fmt, static_cast<uint32_t>(format));
        fmt += std::string(14, '\0');
    }
    std::string s = "RIFF";
    u32(s, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
    s += "WAVE";
    s += "LIST";  // a chunk the decoder must skip, odd-sized and padded
    u32(s, 3);
    // The pad byte is not counted in the size of 3. A reader that jumps by the bare size would
    // land one byte early and miss the "fmt " chunk.
    s += std::string("abc") + '\0';
    s += "fmt ";
    u32(s, static_cast<uint32_t>(fmt.size()));
    s += fmt;
    s += "data";
    u32(s, static_cast<uint32_t>(data.size()));
    s += data;
    return s;
}

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// Copies the float in the machine's own byte order, which matches the file format on a
// little-endian host.
std::string Float(float f) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &f, 4);
    return s;
}

TEST(WavTest, DecodesEverySampleFormatTo16Bits) {
    struct Case {
        const char* name;
        std::string file;
        int channels;
        std::vector<int16_t> samples;
    };
    // The expected values follow from scaling to 16 bits. 8-bit samples are unsigned around 128,
    // so 255 becomes 127 * 256 = 32512. 24-bit and 32-bit samples keep their top two bytes. Floats
    // are clamped to -1..1, multiplied by 32767 and cut toward zero, so 0.5 gives 16383 and -2
    // gives -32767. In the truncated case three bytes hold one whole sample, and the odd byte is
    // dropped.
    std::vector<Case> cases = {
        {"8-bit", Wav(1, 1, 8000, 8, Bytes({0, 128, 255})), 1, {-32768, 0, 32512}},
        {"16-bit stereo", Wav(1, 2, 44100, 16, Bytes({0x01, 0x00, 0xFF, 0xFF})), 2, {1, -1}},
        {"24-bit", Wav(1, 1, 48000, 24, Bytes({0x00, 0x34, 0x12})), 1, {0x1234}},
        {"32-bit", Wav(1, 1, 48000, 32, Bytes({0, 0, 0x00, 0x80})), 1, {-32768}},
        {"float", Wav(3, 1, 48000, 32, Float(0.5f) + Float(-2.0f)), 1, {16383, -32767}},
        {"extensible", Wav(1, 1, 22050, 16, Bytes({0x10, 0x00}), true), 1, {16}},
        {"truncated data", Wav(1, 1, 8000, 16, Bytes({1, 0, 2})), 1, {1}},
    };
    for (auto& c : cases) {
        std::string error;
        auto pcm = DecodeWav(c.file, error);
        ASSERT_TRUE(pcm) << c.name << ": " << error;
        EXPECT_EQ(pcm->channels, c.channels) << c.name;
        EXPECT_EQ(pcm->samples, c.samples) << c.name;
    }
}

TEST(WavTest, RefusesWhatItCannotPlayWithTheReason) {
    struct Case {
        std::string file;
        const char* error;
    };
    std::vector<Case> cases = {
        {"", "not a WAV file (no RIFF/WAVE header)"},
        {"RIFF\4\0\0\0WAVX", "not a WAV file (no RIFF/WAVE header)"},
        {std::string("RIFF\4\0\0\0WAVE", 12), "it has no format chunk"},
        {Wav(2, 1, 8000, 4, "ab"),
         "unsupported sample format 2 with 4 bits (PCM or 32-bit float expected)"},
        {Wav(1, 3, 8000, 16, "abcdef"), "unsupported channel count 3 (1 or 2 expected)"},
        {Wav(1, 1, 0, 16, "ab"), "unsupported sample rate 0"},
        {Wav(1, 1, 8000, 16, "").substr(0, 48), "it has no data chunk"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeWav(c.file, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(WavTest, EncodesWhatItDecodes) {
    AudioPcm pcm;
    pcm.channels = 2;
    pcm.sampleRate = 11025;
    // Six samples in two channels are three frames, hence a length of 3 / 11025 s. Both 16-bit
    // extremes are included because a round trip that scaled or clamped would change them.
    pcm.samples = {0, 1, -1, 32767, -32768, 5};
    std::string error;
    auto back = DecodeWav(EncodeWav(pcm), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->samples, pcm.samples);
    EXPECT_EQ(back->sampleRate, 11025);
    EXPECT_FLOAT_EQ(back->length(), 3.0f / 11025);
}

TEST(AudioClipTest, LoadsFromTheContentPackOnFirstUseAndWarnsOnceWhenBroken) {
    AudioPcm pcm;
    pcm.sampleRate = 8000;
    // 4000 samples at 8000 Hz last the half second expected below.
    pcm.samples.assign(4000, 0);
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Main"]})");
    files.Add("media/sounds/Half.wav", EncodeWav(pcm));
    files.Add("media/sounds/Broken.wav", "not a wav");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    auto* half = content->assets().Get<AudioClip>("Half");
    ASSERT_TRUE(half);
    EXPECT_FLOAT_EQ(half->length(), 0.5f);

    // The capture has to exist before the broken clip is first used. Both pcm() and length() are
    // then called on it, yet a single warning may appear. The asset itself is still found; only
    // its sound data is null and its length zero.
    LogCapture log;
    auto* broken = content->assets().Get<AudioClip>("Broken");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->pcm(), nullptr);
    EXPECT_EQ(broken->length(), 0);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{
                                  "media/sounds/Broken.wav: not a WAV file (no RIFF/WAVE header)"});
}

TEST(AudioClipTest, DecodesOggVorbisAndRefusesBrokenStreams) {
    std::string_view bytes(reinterpret_cast<const char*>(kToneOgg), sizeof kToneOgg);
    std::string error;
    auto pcm = DecodeOgg(bytes, error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->sampleRate, 8000);
    EXPECT_NEAR(pcm->length(), 0.25f, 0.01f);
    // The tone is there: 440 Hz crosses zero about 220 times in a quarter second.
    int crossings = 0;
    for (size_t i = 1; i < pcm->samples.size(); ++i)
        crossings += (pcm->samples[i - 1] < 0) != (pcm->samples[i] < 0);
    EXPECT_NEAR(crossings, 220, 12);

    // A comment header claiming a vendor text of four gigabytes.
    std::string hugeVendor(bytes);
    auto comment = hugeVendor.find("\x03vorbis");
    ASSERT_NE(comment, std::string::npos);
    hugeVendor.replace(comment + 7, 4, "\xf0\xff\xff\xff");

    struct Case {
        std::string bytes;
        const char* error;
    };
    for (const Case& c :
         {Case{"", "not an Ogg file (no OggS header)"},
          Case{"RIFF....WAVE", "not an Ogg file (no OggS header)"},
          Case{std::string(bytes.substr(0, 200)), "not a readable Ogg Vorbis stream"},
          Case{"OggS" + std::string(400, '\x7f'), "its Vorbis comment header is broken"},
          Case{hugeVendor, "its Vorbis comment header is broken"}}) {
        std::string why;
        EXPECT_FALSE(DecodeOgg(c.bytes, why));
        EXPECT_EQ(why, c.error);
    }

    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Main"]})");
    files.Add("media/music/Tone.ogg", std::string(bytes));
    files.Add("media/music/Broken.ogg", "OggS and then nothing");
    files.Add("media/music/Other.mp3", "ID3");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    EXPECT_NEAR(content->assets().Get<AudioClip>("Tone")->length(), 0.25f, 0.01f);
    LogCapture log;
    EXPECT_EQ(content->assets().Get<AudioClip>("Broken")->pcm(), nullptr);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"media/music/Broken.ogg: not a readable Ogg Vorbis stream"});
}

class AudioTest : public testing::Test {
  protected:
    // Clips outlive the world that plays them, as the content pack does.
    std::unique_ptr<AudioClip> theme = AudioClip::Silent("Theme", 0.5f);
    std::unique_ptr<AudioClip> click = AudioClip::Silent("Click", 0.1f);
    // Members are destroyed in reverse order, so the world must stay declared below the clips it
    // plays and above the references into it.
    World world;
    Scene& scene = world.CreateScene("Main");
    Object& speaker = scene.CreateObject("Speaker");
    Object& music = speaker.CreateChild("Music");
    AudioSource& source = music.AddComponent<AudioSource>();

    // Runs after the member initializers, so the child and its AudioSource already exist when
    // their root is awakened.
    void SetUp() override { world.Awaken(speaker); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    std::vector<std::string> Lines() { return Audio::Of(world).Lines(); }
};

TEST_F(AudioTest, PlayRunsUntilTheClipEndsAndLoopsKeepGoing) {
    source.clip = theme.get();
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    Frames(29);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 29 * kFrame, 1e-4);
    Frames(1);  // 30 frames of 1/60 s: the half second is over
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Play Speaker/Music Theme loop=False volume=1 pitch=1",
                                        "End Speaker/Music Theme"}));

    Audio::Of(world).ClearEvents();
    source.loop = true;
    source.Play();
    Frames(120);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Play Speaker/Music Theme loop=True volume=1 pitch=1",
                                        "Stop Speaker/Music Theme"}));
}

TEST_F(AudioTest, PitchChangesHowLongAClipLasts) {
    source.clip = theme.get();
    source.pitch = 2;
    source.Play();
    // At pitch 2 the half second lasts 0.25 s, which is 15 frames.
    Frames(14);
    EXPECT_TRUE(source.isPlaying());
    Frames(1);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndLeaveTheClipAlone) {
    source.clip = theme.get();
    source.loop = true;
    source.Play();
    source.PlayOneShot(click.get());
    source.PlayOneShot(click.get());
    Frames(10);  // the one-shots are over, the clip plays on
    EXPECT_TRUE(source.isPlaying());
    source.Play();  // restarts the clip only
    source.PlayOneShot(click.get());
    source.Stop();  // silences everything
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Play Speaker/Music Theme loop=True volume=1 pitch=1",
                                        "OneShot Speaker/Music Click volume=1 pitch=1",
                                        "OneShot Speaker/Music Click volume=1 pitch=1",
                                        "Play Speaker/Music Theme loop=True volume=1 pitch=1",
                                        "OneShot Speaker/Music Click volume=1 pitch=1",
                                        "Stop Speaker/Music Theme"}));
    source.Stop();  // nothing plays: nothing to record
    EXPECT_EQ(Lines().size(), 6u);
}

TEST_F(AudioTest, OneShotsAloneCountAsPlaying) {
    source.PlayOneShot(click.get());
    EXPECT_TRUE(source.isPlaying());
    Frames(6);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, VolumeAndPitchChangesAreRecordedFrameByFrameWhileSounding) {
    source.volume = 0.2f;  // silent: nothing to record
    world.Frame(kFrame);
    source.clip = theme.get();
    source.loop = true;
    source.Play();
    world.Frame(kFrame);
    source.volume = 0.5f;
    world.Frame(kFrame);
    source.volume = 0.25f;
    source.pitch = 1.5f;
    world.Frame(kFrame);
    world.Frame(kFrame);  // unchanged: nothing new
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Play Speaker/Music Theme loop=True volume=0.2 pitch=1",
                                        "Volume Speaker/Music 0.5", "Volume Speaker/Music 0.25",
                                        "Pitch Speaker/Music 1.5"}));
    auto& events = Audio::Of(world).events();
    EXPECT_EQ(events[1].frame, 3);
    EXPECT_EQ(events[2].frame, 4);
    EXPECT_EQ(events[2].kind, AudioEvent::Kind::Volume);
}

TEST_F(AudioTest, MasterVolumeIsClampedAndRecorded) {
    Audio& audio = Audio::Of(world);
    EXPECT_EQ(audio.masterVolume(), 1);
    audio.SetMasterVolume(0.5f);
    // Repeating the same value adds no line, and 7 is clamped to 1 before it is recorded. No frame
    // is needed for either.
    audio.SetMasterVolume(0.5f);
    audio.SetMasterVolume(7);
    EXPECT_EQ(audio.masterVolume(), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Master 0.5", "Master 1"}));
}

TEST_F(AudioTest, DisabledSourcesRefuseToPlayAndStopWhenDisabled) {
    LogCapture log;
    source.clip = theme.get();
    source.enabled = false;
    source.Play();
    source.PlayOneShot(click.get());
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "Can not play a disabled audio source (Speaker/Music)",
                                  "Can not play a disabled audio source (Speaker/Music)",
                                  "PlayOneShot was called with no audio clip (Speaker/Music)"}));
    source.enabled = true;
    source.loop = true;
    source.Play();
    music.SetActive(false);
    world.Frame(kFrame);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Play Speaker/Music Theme loop=True volume=1 pitch=1",
                                        "Stop Speaker/Music Theme"}));
}

TEST_F(AudioTest, DestroyedSourcesFallSilent) {
    source.clip = theme.get();
    source.loop = true;
    source.Play();
    world.Destroy(speaker);
    world.Frame(kFrame);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Play Speaker/Music Theme loop=True volume=1 pitch=1",
                                        "Stop Speaker/Music Theme"}));
    world.Frame(kFrame);
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(AudioTest, PlayWithoutAClipStopsTheOldOneAndStartsNothing) {
    source.clip = theme.get();
    source.Play();
    // The theme is still sounding when the clip is taken away, so Play has to silence it even
    // though it has nothing new to start.
    source.clip = nullptr;
    source.Play();
    EXPECT_FALSE(source.isPlaying());
}

TEST(AudioSceneTest, PlayOnAwakeStartsAuthoredSources) {
    AudioPcm pcm;
    pcm.sampleRate = 8000;
    pcm.samples.assign(800, 0);
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Main"]})");
    files.Add("media/Birds.wav", EncodeWav(pcm));
    files.Add("scenes/Main.json", R"({"objects": [
        {"name": "Garden", "components": [{"type": "AudioSource", "clip": "Birds", "loop": true,
          "volume": 0.5, "playOnAwake": true}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "Birds"}]}]})");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    World world(content.get());
    ASSERT_TRUE(world.LoadScene("Main"));
    world.Frame(kFrame);
    EXPECT_EQ(Audio::Of(world).Lines(),
              std::vector<std::string>{"Play Garden Birds loop=True volume=0.5 pitch=1"});
    EXPECT_TRUE(world.FindFirst<AudioSource>()->isPlaying());
}

TEST(AudioInstallTest, HeadlessOutputKeepsRecording) {
    World world;
    InstallAudio(world, AudioOutput::Headless);
    EXPECT_TRUE(Audio::Of(world).recording);
    // A pointer cast yields null for another output type, so this checks which output was
    // installed.
    EXPECT_NE(dynamic_cast<SilentOutput*>(&Audio::Of(world).output()), nullptr);
}

}  // namespace

// A device that notes what reaches it, for the output that opens it later.
struct NotingOutput : Engine::SilentOutput {
    std::vector<std::string>* calls;
    explicit NotingOutput(std::vector<std::string>* c) : calls(c) {}
    void Start(uint32_t voice, const Engine::AudioClip& clip, bool loop, float gain,
               float pitch) override {
        calls->push_back("start " + std::to_string(voice) + " " + clip.assetName +
                         " gain=" + std::to_string(gain).substr(0, 4) +
                         " pitch=" + std::to_string(pitch).substr(0, 4));
        SilentOutput::Start(voice, clip, loop, gain, pitch);
    }
    void SetMasterVolume(float v) override {
        calls->push_back("master " + std::to_string(v).substr(0, 4));
    }
};

TEST(PendingDeviceOutputTest, StartsWhatStillSoundsOnTheDeviceInOrderWhenItOpens) {
    std::vector<std::string> calls;
    auto a = Engine::AudioClip::Silent("A", 1), b = Engine::AudioClip::Silent("B", 1),
         c = Engine::AudioClip::Silent("C", 0.01f);
    Engine::PendingDeviceOutput out([&] { return std::make_unique<NotingOutput>(&calls); });
    out.SetMasterVolume(0.5f);
    out.Start(1, *a, false, 1, 1);
    out.Start(2, *b, true, 1, 1);
    out.Start(3, *c, false, 1, 1);
    out.Start(4, *a, false, 1, 1);
    out.Stop(4);            // stopped before the device: never reaches it
    out.SetGain(2, 0.25f);  // changes before the device are kept
    out.Advance(0.1f);      // C is over by now
    EXPECT_TRUE(out.IsPlaying(1));
    EXPECT_FALSE(out.IsPlaying(3));
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(out.Open());
    EXPECT_EQ(calls, (std::vector<std::string>{"master 0.50", "start 1 A gain=1.00 pitch=1.00",
                                               "start 2 B gain=0.25 pitch=1.00"}));
    out.Start(5, *c, false, 1, 1);  // from now on straight to the device
    EXPECT_EQ(calls.back(), "start 5 C gain=1.00 pitch=1.00");
    EXPECT_TRUE(out.Open());  // only the first call opens
}

TEST(PendingDeviceOutputTest, WithoutADeviceStaysSilentAndKeepsTime) {
    auto a = Engine::AudioClip::Silent("A", 0.5f);
    // A factory that returns null stands for a machine with no device. Open then reports failure,
    // but voices go on being timed: the 0.5 s clip still plays after the failed call and is over
    // once 0.6 s have passed.
    Engine::PendingDeviceOutput out([] { return std::unique_ptr<Engine::AudioOutput>(); });
    out.Start(1, *a, false, 1, 1);
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.opened());
    EXPECT_TRUE(out.IsPlaying(1));
    out.Advance(0.6f);
    EXPECT_FALSE(out.IsPlaying(1));
}
