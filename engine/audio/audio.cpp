#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/content.h"

namespace Engine {

// What the system knows of one source; outlives the source by at most a frame,
// so that a destroyed source's sounds are stopped even if it never awoke.
struct AudioVoices {
    Ref<AudioSource> source;
    std::string path;
    uint32_t main = 0;  // voice of the clip started by Play
    const AudioClip* clip = nullptr;
    std::vector<uint32_t> shots;
    float volume = 1, pitch = 1;  // last passed to the output
};

namespace {
float Gain(float volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }
// Outputs cannot play backwards or stand still; a pitch of 0 is very slow.
float Rate(float pitch) { return std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 8.0f) : 1.0f; }
}  // namespace

// ---- AudioSource

void AudioSource::Awake() {
    Audio::Of(world()).Register(*this);
    if (playOnAwake && clip && IsActiveAndEnabled()) Play();
}

void AudioSource::OnDestroy() {
    if (Audio* audio = Audio::Find(world())) audio->Unregister(*this);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ({0})", object().Path());
        return;
    }
    Audio::Of(world()).Play(*this);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot) {
    if (!oneShot) {
        Log::Warning("PlayOneShot was called with no audio clip ({0})", object().Path());
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ({0})", object().Path());
        return;
    }
    Audio::Of(world()).PlayOneShot(*this, *oneShot);
}

void AudioSource::Stop() {
    if (voices_) Audio::Of(world()).Stop(*voices_);
}

bool AudioSource::isPlaying() const {
    return voices_ && (voices_->main || !voices_->shots.empty());
}

const AudioClip* AudioSource::playingClip() const {
    return voices_ && voices_->main ? voices_->clip : nullptr;
}

float AudioSource::time() const {
    if (!voices_ || !voices_->main) return 0;
    return Audio::Of(world()).output().Position(voices_->main);
}

// ---- SilentOutput

void SilentOutput::Start(uint32_t voice, const AudioClip& clip, bool loop, float, float pitch) {
    voices_.push_back({voice, clip.length(), 0.0, pitch, loop});
}

void SilentOutput::Stop(uint32_t voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void SilentOutput::SetPitch(uint32_t voice, float pitch) {
    for (auto& v : voices_)
        if (v.id == voice) v.pitch = pitch;
}

void SilentOutput::Advance(float seconds) {
    for (auto& v : voices_) {
        v.position += seconds * v.pitch;
        if (v.loop && v.length > 0) v.position = std::fmod(v.position, v.length);
    }
}

bool SilentOutput::IsPlaying(uint32_t voice) const {
    for (auto& v : voices_)
        if (v.id == voice) return v.loop ? v.length > 0 : v.position < v.length;
    return false;
}

float SilentOutput::Position(uint32_t voice) const {
    for (auto& v : voices_)
        if (v.id == voice) return static_cast<float>(std::min(v.position, v.length));
    return 0;
}

// ---- AudioEvent

std::string AudioEvent::Text() const {
    switch (kind) {
        case Kind::Play:
            return Format("Play {0} {1} loop={2} volume={3} pitch={4}", source, clip, loop, volume,
                          pitch);
        case Kind::OneShot:
            return Format("OneShot {0} {1} volume={2} pitch={3}", source, clip, volume, pitch);
        case Kind::Stop:
            return Format("Stop {0} {1}", source, clip);
        case Kind::End:
            return Format("End {0} {1}", source, clip);
        case Kind::Volume:
            return Format("Volume {0} {1}", source, volume);
        case Kind::Pitch:
            return Format("Pitch {0} {1}", source, pitch);
        case Kind::Master:
            return Format("Master {0}", volume);
    }
    return {};
}

// ---- Audio

Audio::Audio(World& world) : world_(world), output_(std::make_unique<SilentOutput>()) {}

Audio& Audio::Of(World& world) {
    if (Audio* a = Find(world)) return *a;
    auto made = std::unique_ptr<Audio>(new Audio(world));
    Audio& ref = *made;
    world.AddSystem(std::move(made));
    return ref;
}

void Audio::SetOutput(std::unique_ptr<AudioOutput> output) {
    if (!output) return;
    for (auto& v : sources_) Stop(*v);  // sounds of the old output cannot move over
    output_ = std::move(output);
    output_->SetMasterVolume(master_);
}

void Audio::SetMasterVolume(float volume) {
    float v = Gain(volume);
    if (v == master_) return;
    master_ = v;
    output_->SetMasterVolume(v);
    if (recording)
        events_.push_back({AudioEvent::Kind::Master,
                           world_.time.frameCount,
                           world_.time.unscaledTime,
                           {},
                           {},
                           false,
                           v,
                           0});
}

std::vector<std::string> Audio::Lines(std::string_view source) const {
    std::vector<std::string> out;
    for (auto& e : events_)
        if (source.empty() || e.source == source) out.push_back(e.Text());
    return out;
}

AudioVoices& Audio::Register(AudioSource& source) {
    if (source.voices_) return *source.voices_;
    auto v = std::make_unique<AudioVoices>();
    v->source = &source;
    v->path = source.object().Path();
    v->volume = source.volume;
    v->pitch = source.pitch;
    source.voices_ = v.get();
    sources_.push_back(std::move(v));
    return *sources_.back();
}

void Audio::Unregister(AudioSource& source) {
    if (!source.voices_) return;
    Stop(*source.voices_);
    AudioVoices* gone = source.voices_;
    source.voices_ = nullptr;
    std::erase_if(sources_,
                  [gone](const std::unique_ptr<AudioVoices>& v) { return v.get() == gone; });
}

void Audio::Record(AudioEvent::Kind kind, const AudioVoices& v, const AudioClip* clip, float volume,
                   float pitch, bool loop) {
    if (!recording) return;
    events_.push_back({kind, world_.time.frameCount, world_.time.unscaledTime, v.path,
                       clip ? clip->assetName : std::string(), loop, volume, pitch});
}

void Audio::SetClipSuffix(std::string suffix) { suffix_ = std::move(suffix); }

const AudioClip& Audio::Choose(const AudioClip& asked) {
    // Looked up at every play (a map lookup): a group of the pack that arrives
    // later brings its variants with it.
    if (suffix_.empty() || !world_.content()) return asked;
    const AudioClip* variant = world_.content()->assets().Get<AudioClip>(asked.assetName + suffix_);
    return variant ? *variant : asked;
}

bool Audio::Sounding(uint32_t voice) const {
    if (!voice) return false;
    for (auto& v : sources_)
        if (v->main == voice ||
            std::find(v->shots.begin(), v->shots.end(), voice) != v->shots.end())
            return true;
    return false;
}

void Audio::Play(AudioSource& source) {
    AudioVoices& v = Register(source);
    if (v.main) output_->Stop(v.main);
    v.main = 0;
    v.clip = nullptr;
    if (!source.clip) return;
    const AudioClip& played = Choose(*source.clip);
    // With nothing else sounding, the new voice carries the current settings.
    if (v.shots.empty()) {
        v.volume = source.volume;
        v.pitch = source.pitch;
    }
    v.main = nextVoice_++;
    v.clip = &played;
    output_->Start(v.main, played, source.loop, Gain(source.volume), Rate(source.pitch));
    Record(AudioEvent::Kind::Play, v, &played, source.volume, source.pitch, source.loop);
    if (onStart) onStart({source, *source.clip, played, v.main, source.loop});
}

void Audio::PlayOneShot(AudioSource& source, const AudioClip& asked) {
    const AudioClip& clip = Choose(asked);
    AudioVoices& v = Register(source);
    if (!v.main && v.shots.empty()) {
        v.volume = source.volume;
        v.pitch = source.pitch;
    }
    uint32_t voice = nextVoice_++;
    v.shots.push_back(voice);
    output_->Start(voice, clip, false, Gain(source.volume), Rate(source.pitch));
    Record(AudioEvent::Kind::OneShot, v, &clip, source.volume, source.pitch);
    if (onStart) onStart({source, asked, clip, voice, false});
}

void Audio::Stop(AudioVoices& v) {
    if (!v.main && v.shots.empty()) return;
    if (v.main) output_->Stop(v.main);
    for (uint32_t s : v.shots) output_->Stop(s);
    Record(AudioEvent::Kind::Stop, v, v.clip);
    v.main = 0;
    v.clip = nullptr;
    v.shots.clear();
}

bool Audio::Sync(AudioVoices& v) {
    AudioSource* source = v.source.Get();
    if (!source) {  // freed without being destroyed through the World
        Stop(v);
        return false;
    }
    if (v.main && !output_->IsPlaying(v.main)) {
        output_->Stop(v.main);
        Record(AudioEvent::Kind::End, v, v.clip);
        v.main = 0;
        v.clip = nullptr;
    }
    std::erase_if(v.shots, [this](uint32_t s) {
        if (output_->IsPlaying(s)) return false;
        output_->Stop(s);
        return true;
    });
    bool playing = v.main || !v.shots.empty();
    if (playing && !source->IsActiveAndEnabled()) {
        Stop(v);
        playing = false;
    }
    if (v.volume != source->volume) {
        v.volume = source->volume;
        if (playing) {
            if (v.main) output_->SetGain(v.main, Gain(v.volume));
            for (uint32_t s : v.shots) output_->SetGain(s, Gain(v.volume));
            Record(AudioEvent::Kind::Volume, v, nullptr, v.volume);
        }
    }
    if (v.pitch != source->pitch) {
        v.pitch = source->pitch;
        if (playing) {
            if (v.main) output_->SetPitch(v.main, Rate(v.pitch));
            for (uint32_t s : v.shots) output_->SetPitch(s, Rate(v.pitch));
            Record(AudioEvent::Kind::Pitch, v, nullptr, 0, v.pitch);
        }
    }
    return true;
}

void Audio::EndFrame(World& world) {
    output_->Advance(world.time.unscaledDeltaTime);
    for (size_t i = 0; i < sources_.size();) {
        if (Sync(*sources_[i]))
            ++i;
        else
            sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Audio::Hold(World&, bool held) { output_->Pause(held); }

// ---- PendingDeviceOutput

PendingDeviceOutput::PendingDeviceOutput(Opener open) : open_(std::move(open)) {}

bool PendingDeviceOutput::Open() {
    if (tried_) return opened();
    tried_ = true;
    device_ = open_ ? open_() : nullptr;
    if (!device_) return false;
    device_->SetMasterVolume(master_);
    for (const Waiting& w : waiting_)
        if (clock_.IsPlaying(w.voice)) device_->Start(w.voice, *w.clip, w.loop, w.gain, w.pitch);
    waiting_.clear();
    return true;
}

void PendingDeviceOutput::Start(uint32_t voice, const AudioClip& clip, bool loop, float gain,
                                float pitch) {
    if (device_) return device_->Start(voice, clip, loop, gain, pitch);
    clock_.Start(voice, clip, loop, gain, pitch);
    if (!tried_) waiting_.push_back({voice, &clip, loop, gain, pitch});
}

void PendingDeviceOutput::Stop(uint32_t voice) {
    if (device_) return device_->Stop(voice);
    clock_.Stop(voice);
    std::erase_if(waiting_, [voice](const Waiting& w) { return w.voice == voice; });
}

void PendingDeviceOutput::SetGain(uint32_t voice, float gain) {
    if (device_) return device_->SetGain(voice, gain);
    for (Waiting& w : waiting_)
        if (w.voice == voice) w.gain = gain;
}

void PendingDeviceOutput::SetPitch(uint32_t voice, float pitch) {
    if (device_) return device_->SetPitch(voice, pitch);
    clock_.SetPitch(voice, pitch);
    for (Waiting& w : waiting_)
        if (w.voice == voice) w.pitch = pitch;
}

void PendingDeviceOutput::SetMasterVolume(float volume) {
    master_ = volume;
    if (device_) device_->SetMasterVolume(volume);
}

void PendingDeviceOutput::Pause(bool paused) {
    if (device_) device_->Pause(paused);
}

void PendingDeviceOutput::Advance(float seconds) {
    if (device_) return device_->Advance(seconds);
    clock_.Advance(seconds);
}

bool PendingDeviceOutput::IsPlaying(uint32_t voice) const {
    return device_ ? device_->IsPlaying(voice) : clock_.IsPlaying(voice);
}

float PendingDeviceOutput::Position(uint32_t voice) const {
    return device_ ? device_->Position(voice) : clock_.Position(voice);
}

// ---- installing

void InstallAudio(World& world, AudioOutput::Kind kind) {
    Audio& audio = Audio::Of(world);
    if (kind == AudioOutput::Headless) {
        audio.SetOutput(std::make_unique<SilentOutput>());
        audio.recording = true;
        return;
    }
    if (kind == AudioOutput::DeviceAfterFirstFrame) {
        audio.SetOutput(std::make_unique<PendingDeviceOutput>([] { return OpenDeviceOutput(); }));
        return;
    }
    auto device = OpenDeviceOutput();
    if (!device) return;  // the warning is out; the silent output stays
    audio.SetOutput(std::move(device));
    audio.recording = false;  // a long game would fill memory with events nobody reads
}

void OpenPendingAudioDevice(World& world) {
    Audio* audio = Audio::Find(world);
    auto* pending = audio ? dynamic_cast<PendingDeviceOutput*>(&audio->output()) : nullptr;
    if (pending && !pending->opened() && pending->Open())
        audio->recording = false;  // a long game would fill memory with events nobody reads
}

}  // namespace Engine
