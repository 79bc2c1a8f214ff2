// The audio mixer: one Track per sound channel (Type::Mix), each with its own
// audio source, and the Speaker that owns them and applies each channel's rule.
//
// Ambience and Music go on when the same clip is asked for again; Voice lines
// cut each other and never loop; every other channel plays plainly. One-shots
// overlap on any channel and leave the channel's clip alone. Volume and pitch
// changes are tweens on the track's source (the default easing; OscilatePitch
// is linear); KillOscilation cancels them all without completing them.
#pragma once

#include <map>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "game/data/types.h"

namespace Game {

class Track : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Track";

    Type::Mix mix = Type::Mix::Ambience;
    // The clip last started with Play; cleared by Empty; one-shots leave it.
    const Engine::AudioClip* Clip = nullptr;
    Engine::Ref<Engine::AudioSource> source;  // on the track's own object

    template <typename F>
    static void Fields(F& f) {
        f("mix", &Track::mix);
    }

    void Awake() override;

    void Play(const Engine::AudioClip* clip, bool loop, float volume, float pitch);
    void PlayOneShot(const Engine::AudioClip* clip);
    void Stop();
    void Empty();
    void Volume(float volume, float duration);
    void Pitch(float pitch, float duration);
    // The spelling of the names is the established one; callers use it.
    void OscilatePitch(float from, float to, float duration);
    void KillOscilation(bool stop);
    bool IsPlaying() const;
    // Seconds into the clip that Play started, where the output plays it now
    // (0 when none plays): what the player hears, for keeping time with it.
    float Time() const;

  private:
    Engine::AudioSource* Source();
};

class Speaker : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.Speaker";

    void Awake() override;

    void Play(Type::Mix mix, const Engine::AudioClip* clip, bool loop, float volume, float pitch);
    // Voice only: one of the clips at random (an absent one is silence this time).
    void Play(Type::Mix mix, const std::vector<const Engine::AudioClip*>& clips);
    void PlayOneShot(Type::Mix mix, const Engine::AudioClip* clip);
    void PlayOneShot(Type::Mix mix, const std::vector<const Engine::AudioClip*>& clips);
    void Stop(Type::Mix mix);
    void Volume(Type::Mix mix, float volume, float duration);
    void Pitch(Type::Mix mix, float pitch, float duration);
    // The spelling of the names is the established one; callers use it.
    void OscilatePitch(Type::Mix mix, float from, float to, float duration);
    void KillOscilation(Type::Mix mix, bool stop);

    // The channel's track; null (with one warning per channel) when there is none.
    Track* track(Type::Mix mix);

  private:
    void Collect();
    std::map<Type::Mix, Engine::Ref<Track>> tracks_;
    bool collected_ = false;
    std::vector<Type::Mix> reported_;
};

}  // namespace Game
