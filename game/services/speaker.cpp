#include "game/services/speaker.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/tween/tween.h"

namespace Game {

using Engine::Log;

// ---- Track

void Track::Awake() {
    source = GetComponent<Engine::AudioSource>();
    if (!source) Log::Warning("Track '{0}' has no AudioSource on its object", object().Path());
}

Engine::AudioSource* Track::Source() {
    if (!source) source = GetComponent<Engine::AudioSource>();  // used before it awoke
    return source.Get();
}

bool Track::IsPlaying() const { return source && source->isPlaying(); }

float Track::Time() const { return source ? source->time() : 0.0f; }

void Track::Play(const Engine::AudioClip* clip, bool loop, float volume, float pitch) {
    Engine::AudioSource* s = Source();
    if (!clip || !s) return;
    Clip = clip;
    s->clip = clip;
    s->loop = loop;
    s->volume = volume;
    s->pitch = pitch;
    s->Play();
}

void Track::PlayOneShot(const Engine::AudioClip* clip) {
    Engine::AudioSource* s = Source();
    if (clip && s) s->PlayOneShot(clip);
}

void Track::Stop() {
    if (Engine::AudioSource* s = Source(); s && s->isPlaying()) s->Stop();
}

void Track::Empty() {
    Clip = nullptr;
    if (Engine::AudioSource* s = Source()) s->clip = nullptr;
}

void Track::Volume(float volume, float duration) {
    if (Engine::AudioSource* s = Source(); s && s->isPlaying())
        Engine::Tweens::Volume(*s, volume, duration);
}

void Track::Pitch(float pitch, float duration) {
    if (Engine::AudioSource* s = Source(); s && s->isPlaying())
        Engine::Tweens::Pitch(*s, pitch, duration);
}

void Track::OscilatePitch(float from, float to, float duration) {
    Engine::AudioSource* s = Source();
    if (!s || !s->isPlaying()) return;
    s->pitch = from;
    // The sweep's start is fixed now, not read when it begins, so that an older
    // tween still running on this source cannot move it.
    Engine::Tweens::Value(*s, from, to, duration, [s](float pitch) {
        s->pitch = pitch;
    }).SetEase(Engine::Ease::Linear);
}

void Track::KillOscilation(bool stop) {
    Engine::AudioSource* s = Source();
    if (!s) return;
    if (stop && s->isPlaying()) s->Stop();
    Engine::Tweens::Kill(*s, false);
}

// ---- Speaker

void Speaker::Awake() { Collect(); }

void Speaker::Collect() {
    collected_ = true;
    tracks_.clear();
    for (Track* t : object().GetComponentsInChildren<Track>(true)) {
        if (tracks_.count(t->mix)) {
            Log::Warning("Speaker '{0}' has a second track for {1} ({2}); it is not used",
                         object().Path(), t->mix, t->object().Path());
            continue;
        }
        tracks_[t->mix] = t;
    }
}

Track* Speaker::track(Type::Mix mix) {
    if (!collected_) Collect();
    auto it = tracks_.find(mix);
    if (it != tracks_.end() && it->second) return it->second.Get();
    if (std::find(reported_.begin(), reported_.end(), mix) == reported_.end()) {
        reported_.push_back(mix);
        Log::Warning("Speaker '{0}' has no track for {1}", object().Path(), mix);
    }
    return nullptr;
}

void Speaker::Play(Type::Mix mix, const Engine::AudioClip* clip, bool loop, float volume,
                   float pitch) {
    Track* t = track(mix);
    if (!t) return;
    switch (mix) {
        case Type::Mix::Ambience:
        case Type::Mix::Music:
            if (clip && clip == t->Clip) return;  // the same sound goes on
            t->Play(clip, loop, volume, pitch);
            break;
        case Type::Mix::Voice:
            if (!clip) return;
            t->Stop();
            t->Play(clip, false, volume, pitch);
            break;
        default:
            t->Play(clip, loop, volume, pitch);
            break;
    }
}

namespace {
const Engine::AudioClip* Pick(const std::vector<const Engine::AudioClip*>& clips) {
    return clips[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(clips.size())))];
}
}  // namespace

void Speaker::Play(Type::Mix mix, const std::vector<const Engine::AudioClip*>& clips) {
    if (mix != Type::Mix::Voice || clips.empty()) return;
    Track* t = track(mix);
    if (!t) return;
    const Engine::AudioClip* clip = Pick(clips);
    if (!clip) return;
    t->Stop();
    t->Play(clip, false, 1, 1);
}

void Speaker::PlayOneShot(Type::Mix mix, const Engine::AudioClip* clip) {
    if (!clip) return;
    if (Track* t = track(mix)) t->PlayOneShot(clip);
}

void Speaker::PlayOneShot(Type::Mix mix, const std::vector<const Engine::AudioClip*>& clips) {
    if (clips.empty()) return;
    Track* t = track(mix);
    if (!t) return;
    if (const Engine::AudioClip* clip = Pick(clips)) t->PlayOneShot(clip);
}

void Speaker::Stop(Type::Mix mix) {
    if (Track* t = track(mix)) {
        t->Stop();
        t->Empty();
    }
}

void Speaker::Volume(Type::Mix mix, float volume, float duration) {
    if (Track* t = track(mix)) t->Volume(volume, duration);
}

void Speaker::Pitch(Type::Mix mix, float pitch, float duration) {
    if (Track* t = track(mix)) t->Pitch(pitch, duration);
}

void Speaker::OscilatePitch(Type::Mix mix, float from, float to, float duration) {
    if (Track* t = track(mix)) t->OscilatePitch(from, to, duration);
}

void Speaker::KillOscilation(Type::Mix mix, bool stop) {
    if (Track* t = track(mix)) t->KillOscilation(stop);
}

}  // namespace Game
