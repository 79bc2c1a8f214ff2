// The OpenAL output: one AL source per voice, one AL buffer per clip.
//
// Natively openal-soft (libopenal-dev), in the browser Emscripten's own OpenAL
// on Web Audio. Without it the build still works and every attempt to
// open a device falls back to the silent output.
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"

#ifdef ENGINE_OPENAL  // set by the build when OpenAL is there
#include <AL/al.h>
#include <AL/alc.h>
#endif

namespace Engine {

#ifdef ENGINE_OPENAL
namespace {

class OpenALOutput : public AudioOutput {
  public:
    OpenALOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

    ~OpenALOutput() override {
        for (auto& [voice, s] : voices_) alDeleteSources(1, &s);
        for (ALuint s : free_) alDeleteSources(1, &s);
        for (auto& [pcm, b] : buffers_) alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    void Start(uint32_t voice, const AudioClip& clip, bool loop, float gain, float pitch) override {
        ALuint buffer = Buffer(clip);
        if (!buffer) return;  // no sound: the voice is over at once
        ALuint s = 0;
        if (!free_.empty()) {
            s = free_.back();
            free_.pop_back();
        } else {
            alGenSources(1, &s);
            if (alGetError() != AL_NO_ERROR) return;
        }
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(s, AL_GAIN, gain);
        alSourcef(s, AL_PITCH, pitch);
        alSourcePlay(s);
        voices_[voice] = s;
    }

    void Stop(uint32_t voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        alSourceStop(it->second);
        alSourcei(it->second, AL_BUFFER, 0);
        free_.push_back(it->second);
        voices_.erase(it);
    }

    void SetGain(uint32_t voice, float gain) override {
        if (auto it = voices_.find(voice); it != voices_.end())
            alSourcef(it->second, AL_GAIN, gain);
    }
    void SetPitch(uint32_t voice, float pitch) override {
        if (auto it = voices_.find(voice); it != voices_.end())
            alSourcef(it->second, AL_PITCH, pitch);
    }
    void SetMasterVolume(float volume) override { alListenerf(AL_GAIN, volume); }

    void Pause(bool paused) override {
        for (auto& [voice, s] : voices_) {
            ALint state = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            if (paused && state == AL_PLAYING)
                alSourcePause(s);
            else if (!paused && state == AL_PAUSED)
                alSourcePlay(s);
        }
    }

    bool IsPlaying(uint32_t voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return false;
        ALint state = 0;
        alGetSourcei(it->second, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_INITIAL || state == AL_PAUSED;
    }

    float Position(uint32_t voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return 0;
        ALfloat seconds = 0;
        alGetSourcef(it->second, AL_SEC_OFFSET, &seconds);
        return seconds;
    }

  private:
    struct Cached {
        std::shared_ptr<const AudioPcm> keep;  // so that the address is not reused
        ALuint buffer;
    };

    ALuint Buffer(const AudioClip& clip) {
        std::shared_ptr<const AudioPcm> pcm = clip.sharedPcm();
        if (!pcm || pcm->samples.empty()) return 0;
        auto it = buffers_.find(pcm.get());
        if (it != buffers_.end()) return it->second.buffer;
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        alBufferData(b, pcm->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     pcm->samples.data(), static_cast<ALsizei>(pcm->samples.size() * 2),
                     pcm->sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("{0}: the audio device refused the clip", clip.path);
            alDeleteBuffers(1, &b);
            b = 0;
        }
        buffers_[pcm.get()] = {pcm, b};
        return b;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::map<uint32_t, ALuint> voices_;
    std::vector<ALuint> free_;
    std::map<const AudioPcm*, Cached> buffers_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenDeviceOutput() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Warning("No audio device could be opened; the game runs without sound");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        Log::Warning("No audio device could be opened; the game runs without sound");
        return nullptr;
    }
    return std::make_unique<OpenALOutput>(device, context);
}

#else

std::unique_ptr<AudioOutput> OpenDeviceOutput() {
    Log::Warning("No audio device could be opened; the game runs without sound");
    return nullptr;
}

#endif

}  // namespace Engine
