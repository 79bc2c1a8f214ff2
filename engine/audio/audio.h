// Audio: sources on objects, the audio system of a World and its outputs.
//
// An AudioSource plays one clip at a time from the beginning (Play), any number
// of overlapping one-shots over it (PlayOneShot) at its current volume, and
// Stop silences both. Volume and pitch are plain fields: change them at any
// time (tweens do) and the system passes the change on at the end of the frame.
//
// The system (Audio::Of(world)) drives an AudioOutput:
//   - the silent output, the default: keeps the clock of every sound (clip
//     length, pitch, loop) so that sources stop when their clip ends, and plays
//     nothing; headless runs and tests use it;
//   - the OpenAL output (InstallAudio(world, AudioOutput::Device)); a machine
//     without a device logs one warning and keeps the silent output.
// While `recording` is on (the default), the system keeps an AudioEvent for
// everything that happened: what started or stopped on which source, one-shots,
// natural ends, and every frame's change of volume, pitch and master volume.
// Sounds run on real (unscaled) frame time, as a paused game still sounds;
// a world held upright (World::held) silences them until it is turned back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Engine {

struct AudioVoices;

class AudioSource : public Component {
  public:
    static constexpr std::string_view kTypeName = "Engine.AudioSource";

    const AudioClip* clip = nullptr;
    bool loop = false;
    float volume = 1;  // 0..1
    float pitch = 1;   // 1: normal speed
    bool playOnAwake = false;

    template <typename F>
    static void Fields(F& f) {
        f("clip", &AudioSource::clip);
        f("loop", &AudioSource::loop);
        f("volume", &AudioSource::volume);
        f("pitch", &AudioSource::pitch);
        f("playOnAwake", &AudioSource::playOnAwake);
        f("enabled", &AudioSource::enabled);
    }

    // Plays `clip` from its start, replacing what Play started before; one-shots go on.
    void Play();
    // Plays `oneShot` once over whatever plays, at the current volume.
    void PlayOneShot(const AudioClip* oneShot);
    // Silences the clip and every one-shot.
    void Stop();
    // The clip or a one-shot is sounding.
    bool isPlaying() const;
    // Seconds into the clip that Play started (0 when it is not playing).
    float time() const;
    // The clip that Play started and that still sounds: `clip`, or the variant
    // the audio system chose for it (Audio::SetClipSuffix); null when none sounds.
    const AudioClip* playingClip() const;

    void Awake() override;
    void OnDestroy() override;

  private:
    friend class Audio;
    AudioVoices* voices_ = nullptr;  // kept by the World's audio system
};

// Where sounds go. Voices are numbered by the system; the output plays them.
class AudioOutput {
  public:
    // DeviceAfterFirstFrame: the device opens when OpenPendingAudioDevice is
    // called (after the first frame is on screen); sounds wait until then.
    enum Kind { Headless, Device, DeviceAfterFirstFrame };

    virtual ~AudioOutput() = default;
    virtual void Start(uint32_t voice, const AudioClip& clip, bool loop, float gain,
                       float pitch) = 0;
    virtual void Stop(uint32_t voice) = 0;
    virtual void SetGain(uint32_t voice, float gain) = 0;
    virtual void SetPitch(uint32_t voice, float pitch) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    // Real seconds since the last call; outputs that keep their own clock use it.
    virtual void Advance(float /*seconds*/) {}
    // Every voice stops sounding where it is (true) and goes on from there
    // (false). Outputs that keep their own clock need nothing: Advance is not
    // called meanwhile.
    virtual void Pause(bool /*paused*/) {}
    virtual bool IsPlaying(uint32_t voice) const = 0;
    // Seconds into the voice's clip.
    virtual float Position(uint32_t voice) const = 0;
};

// Plays nothing, but keeps time: a voice ends when its clip has run out.
class SilentOutput : public AudioOutput {
  public:
    void Start(uint32_t voice, const AudioClip& clip, bool loop, float gain, float pitch) override;
    void Stop(uint32_t voice) override;
    void SetGain(uint32_t, float) override {}
    void SetPitch(uint32_t voice, float pitch) override;
    void SetMasterVolume(float) override {}
    void Advance(float seconds) override;
    bool IsPlaying(uint32_t voice) const override;
    float Position(uint32_t voice) const override;

  private:
    struct Voice {
        uint32_t id;
        double length, position;  // double: a sum of many frames stays exact enough
        float pitch;
        bool loop;
    };
    std::vector<Voice> voices_;
};

// The device, opened later: opening it (or failing to: a probe of the sound
// system) costs milliseconds that the first frame should not wait for. Until
// Open, it keeps time like the silent output and remembers every voice that
// still sounds; Open starts those on the device, in the order they were asked
// for, from their beginning, and from then on everything goes to the device.
// Without a device it stays silent (and keeps time).
class PendingDeviceOutput : public AudioOutput {
  public:
    using Opener = std::function<std::unique_ptr<AudioOutput>()>;
    explicit PendingDeviceOutput(Opener open);

    // True when the device opened; only the first call tries.
    bool Open();
    bool opened() const { return device_ != nullptr; }

    void Start(uint32_t voice, const AudioClip& clip, bool loop, float gain, float pitch) override;
    void Stop(uint32_t voice) override;
    void SetGain(uint32_t voice, float gain) override;
    void SetPitch(uint32_t voice, float pitch) override;
    void SetMasterVolume(float volume) override;
    void Advance(float seconds) override;
    void Pause(bool paused) override;
    bool IsPlaying(uint32_t voice) const override;
    float Position(uint32_t voice) const override;

  private:
    struct Waiting {
        uint32_t voice;
        const AudioClip* clip;
        bool loop;
        float gain, pitch;
    };
    Opener open_;
    bool tried_ = false;
    float master_ = 1;
    SilentOutput clock_;
    std::vector<Waiting> waiting_;  // in the order they were started
    std::unique_ptr<AudioOutput> device_;
};

struct AudioEvent {
    enum class Kind { Play, OneShot, Stop, End, Volume, Pitch, Master };
    Kind kind;
    int64_t frame;       // the World's frame count when it happened
    double time;         // unscaled seconds
    std::string source;  // object path of the source ("Speaker/Music"); empty for Master
    std::string clip;    // clip name (Play, OneShot, Stop, End)
    bool loop = false;   // Play
    float volume = 0;    // Play, OneShot, Volume, Master
    float pitch = 0;     // Play, OneShot, Pitch

    // "Play Speaker/Music Theme loop=True volume=1 pitch=1", "OneShot Speaker/Music
    // Click volume=1 pitch=1", "Stop Speaker/Music Theme", "End Speaker/Music Theme",
    // "Volume Speaker/Music 0.5", "Pitch Speaker/Music 1.2", "Master 0.5".
    std::string Text() const;
};

class Audio : public System {
  public:
    // The World's audio system, made (with the silent output) on first use.
    static Audio& Of(World& world);
    static Audio* Find(const World& world) { return world.GetSystem<Audio>(); }

    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& output() { return *output_; }

    float masterVolume() const { return master_; }
    void SetMasterVolume(float volume);

    // Variants: with a suffix ("@en"), playing a clip X (Play or a one-shot)
    // plays the pack's clip "X@en" instead when there is one, on the same
    // source with the same settings; the events name the clip that plays.
    // Empty (the default): every clip plays as asked.
    void SetClipSuffix(std::string suffix);
    const std::string& clipSuffix() const { return suffix_; }
    // The clip that plays when `asked` is played.
    const AudioClip& Choose(const AudioClip& asked);

    // Told of every sound that starts (Play or a one-shot), once it sounds.
    struct Start {
        AudioSource& source;
        const AudioClip& asked;   // the clip the caller played
        const AudioClip& played;  // the one that sounds (a variant, or `asked`)
        uint32_t voice;           // for Sounding
        bool loop;
    };
    std::function<void(const Start&)> onStart;
    // The voice still sounds: neither ended nor stopped (nor replaced by a new Play).
    bool Sounding(uint32_t voice) const;

    bool recording = true;
    const std::vector<AudioEvent>& events() const { return events_; }
    // The events as text (AudioEvent::Text), optionally only those of one source.
    std::vector<std::string> Lines(std::string_view source = {}) const;
    void ClearEvents() { events_.clear(); }

    void EndFrame(World& world) override;
    // Held upright, nothing sounds; afterwards every sound goes on where it was.
    void Hold(World& world, bool held) override;

  private:
    friend class AudioSource;
    explicit Audio(World& world);
    AudioVoices& Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void Play(AudioSource& source);
    void PlayOneShot(AudioSource& source, const AudioClip& clip);
    void Stop(AudioVoices& v);
    void Record(AudioEvent::Kind kind, const AudioVoices& v, const AudioClip* clip,
                float volume = 0, float pitch = 0, bool loop = false);
    // Ends, stops and volume or pitch changes of one source; false once it is gone.
    bool Sync(AudioVoices& v);

    World& world_;
    std::unique_ptr<AudioOutput> output_;
    std::vector<std::unique_ptr<AudioVoices>> sources_;
    std::vector<AudioEvent> events_;
    uint32_t nextVoice_ = 1;
    float master_ = 1;
    std::string suffix_;
};

// Installs the output: Device opens the default OpenAL device (one warning and
// the silent output when there is none); Headless keeps the silent output;
// DeviceAfterFirstFrame installs a PendingDeviceOutput over that device.
void InstallAudio(World& world, AudioOutput::Kind kind);
// Opens the device that DeviceAfterFirstFrame left for later (nothing when
// there is none); from then on the events are no longer recorded, as with Device.
void OpenPendingAudioDevice(World& world);

// The OpenAL output, or null (with the warning) when no device opens.
std::unique_ptr<AudioOutput> OpenDeviceOutput();

}  // namespace Engine

ENGINE_ENUM(Engine::AudioEvent::Kind, "AudioEvent.Kind", "Play", "OneShot", "Stop", "End", "Volume",
            "Pitch", "Master");
