// Audio clips: WAV and Ogg Vorbis decoding to 16-bit samples, on first use.
//
// Read: RIFF/WAVE with PCM integer samples of 8, 16, 24 or 32 bits, 32-bit
// float, and the extensible header carrying either; one or two channels.
// Anything else is refused with one warning naming the file and the problem.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/audio/audio_wav.h"
#include "engine/base/log.h"
#include "engine/core/asset.h"
#include "engine/core/content.h"

namespace Engine {

float AudioPcm::length() const {
    if (channels <= 0 || sampleRate <= 0) return 0;
    return static_cast<float>(samples.size() / static_cast<size_t>(channels)) /
           static_cast<float>(sampleRate);
}

namespace {

uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int16_t Sample(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        if (!(f == f)) f = 0;  // NaN
        f = std::clamp(f, -1.0f, 1.0f);
        return static_cast<int16_t>(f * 32767.0f);
    }
    switch (bits) {
        case 8:
            return static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8);
        case 16:
            return static_cast<int16_t>(U16(p));
        case 24:
            return static_cast<int16_t>(p[1] | (p[2] << 8));
        default:
            return static_cast<int16_t>(p[2] | (p[3] << 8));  // 32
    }
}

}  // namespace

std::optional<AudioPcm> DecodeWav(std::string_view bytes, std::string& error) {
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return std::nullopt;
    }
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    for (size_t at = 12; at + 8 <= size;) {
        uint32_t chunk = U32(data + at + 4);
        size_t body = at + 8;
        size_t available = std::min<size_t>(chunk, size - body);
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (available < 16) {
                error = "its format chunk is too short";
                return std::nullopt;
            }
            format = U16(data + body);
            channels = U16(data + body + 2);
            rate = U32(data + body + 4);
            bits = U16(data + body + 14);
            if (format == 0xFFFE && available >= 26) format = U16(data + body + 24);
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = available;  // a truncated file keeps what it has
        }
        // Chunks are padded to an even size.
        size_t next = body + static_cast<size_t>(chunk) + (chunk & 1);
        if (next <= at) break;
        at = next;
    }
    if (!format) {
        error = "it has no format chunk";
        return std::nullopt;
    }
    bool isFloat = format == 3 && bits == 32;
    bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!isFloat && !isInt) {
        error = "unsupported sample format " + std::to_string(format) + " with " +
                std::to_string(bits) + " bits (PCM or 32-bit float expected)";
        return std::nullopt;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels) + " (1 or 2 expected)";
        return std::nullopt;
    }
    if (rate < 1000 || rate > 384000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return std::nullopt;
    }
    if (!samples) {
        error = "it has no data chunk";
        return std::nullopt;
    }
    size_t step = static_cast<size_t>(bits / 8);
    size_t frames = sampleBytes / (step * static_cast<size_t>(channels));
    AudioPcm pcm;
    pcm.channels = channels;
    pcm.sampleRate = static_cast<int>(rate);
    pcm.samples.resize(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = Sample(samples + i * step, bits, isFloat);
    return pcm;
}

const AudioPcm* AudioClip::pcm() const {
    if (decoded_ || pcm_) return pcm_.get();
    decoded_ = true;
    if (!source) return nullptr;  // made in code without sound
    std::string why;
    auto bytes = source->Read(path, why);
    if (!bytes) {
        Log::Warning("{0}: the audio clip cannot be read ({1})", path, why);
        return nullptr;
    }
    std::string error;
    auto lower = path;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool ogg = lower.ends_with(".ogg");
    if (!ogg && !lower.ends_with(".wav")) {
        Log::Warning("{0}: only WAV and Ogg Vorbis audio clips can be played", path);
        return nullptr;
    }
    auto decoded = ogg ? DecodeOgg(*bytes, error) : DecodeWav(*bytes, error);
    if (!decoded) {
        Log::Warning("{0}: {1}", path, error);
        return nullptr;
    }
    pcm_ = std::make_shared<const AudioPcm>(std::move(*decoded));
    return pcm_.get();
}

std::shared_ptr<const AudioPcm> AudioClip::sharedPcm() const {
    pcm();
    return pcm_;
}

float AudioClip::length() const {
    const AudioPcm* p = pcm();
    return p ? p->length() : 0;
}

void AudioClip::SetPcm(AudioPcm pcm) {
    pcm_ = std::make_shared<const AudioPcm>(std::move(pcm));
    decoded_ = true;
}

std::unique_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds) {
    auto clip = std::make_unique<AudioClip>();
    clip->assetName = std::move(name);
    AudioPcm pcm;
    pcm.sampleRate = 8000;
    pcm.samples.assign(static_cast<size_t>(std::max(0.0f, seconds) * 8000.0f + 0.5f), 0);
    clip->SetPcm(std::move(pcm));
    return clip;
}

}  // namespace Engine

namespace Engine {

std::string EncodeWav(const AudioPcm& pcm) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [](std::string& s, uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    uint32_t bytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    uint32_t channels = static_cast<uint32_t>(pcm.channels);
    uint32_t rate = static_cast<uint32_t>(pcm.sampleRate);
    std::string s = "RIFF";
    u32(s, 36 + bytes);
    s += "WAVEfmt ";
    u32(s, 16);
    u16(s, 1);
    u16(s, channels);
    u32(s, rate);
    u32(s, rate * channels * 2);
    u16(s, channels * 2);
    u16(s, 16);
    s += "data";
    u32(s, bytes);
    for (int16_t v : pcm.samples) u16(s, static_cast<uint16_t>(v));
    return s;
}

}  // namespace Engine
