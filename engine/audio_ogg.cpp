// Ogg Vorbis clips (music, ambience, spoken lines: a tenth of a WAV's size),
// decoded whole on first use by stb_vorbis, compiled here once for both builds.
#include <cstdlib>
#include <limits>

#include "engine/audio_wav.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_vorbis.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace Engine {

std::optional<AudioPcm> DecodeOgg(std::string_view bytes, std::string& error) {
    if (bytes.size() < 4 || bytes.compare(0, 4, "OggS") != 0) {
        error = "not an Ogg file (no OggS header)";
        return std::nullopt;
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "the file is too large";
        return std::nullopt;
    }
    int channels = 0, rate = 0;
    short* samples = nullptr;
    int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &channels, &rate, &samples);
    if (frames < 0 || !samples) {
        std::free(samples);
        error = "not a readable Ogg Vorbis stream";
        return std::nullopt;
    }
    if (channels < 1 || channels > 2 || rate < 1000 || rate > 384000) {
        std::free(samples);
        error = "unsupported Vorbis stream (" + std::to_string(channels) + " channels at " +
                std::to_string(rate) + " Hz; 1 or 2 channels expected)";
        return std::nullopt;
    }
    AudioPcm pcm;
    pcm.channels = channels;
    pcm.sampleRate = rate;
    pcm.samples.assign(samples, samples + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    std::free(samples);
    return pcm;
}

}  // namespace Engine
