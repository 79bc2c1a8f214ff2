// Ogg Vorbis clips (music, ambience, spoken lines: a tenth of a WAV's size),
// decoded whole on first use by stb_vorbis, compiled here once for both builds.
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/audio/audio_wav.h"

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

// The decoder's tables come from one fixed arena rather than the heap: a
// broken header then cannot ask for gigabytes, it just fails to fit.
constexpr int kArenaBytes = 512 * 1024;
// Ten minutes of stereo at 48 kHz: anything longer is no clip of ours.
constexpr size_t kMaxSamples = 10u * 60u * 48000u * 2u;

namespace {

// The decoder trusts the 32-bit lengths of the comment header (a negative one
// would write outside its arena), so the first packets are put together from
// their pages and those lengths checked here first.
bool CommentHeaderFits(std::string_view bytes) {
    std::string packet;
    int packets = 0;
    for (size_t at = 0; at + 27 <= bytes.size() && packets < 2;) {
        if (bytes.compare(at, 4, "OggS") != 0) return false;
        size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        size_t body = at + 27 + segments;
        if (body > bytes.size()) return false;
        for (size_t i = 0; i < segments && packets < 2; ++i) {
            size_t lacing = static_cast<unsigned char>(bytes[at + 27 + i]);
            if (body + lacing > bytes.size()) return false;
            if (packets == 1) packet.append(bytes.substr(body, lacing));
            body += lacing;
            if (lacing < 255) ++packets;  // a packet ends on a segment shorter than 255
        }
        at = body;
    }
    if (packets < 2) return true;  // the decoder itself refuses a stream that short
    auto u32 = [&packet](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(packet[at + i]);
        return v;
    };
    // 1 byte type, "vorbis", vendor length and vendor, count, then each length and text.
    size_t at = 7;
    if (packet.size() < at + 4) return false;
    uint64_t vendor = u32(at);
    if (vendor > packet.size() - at - 4) return false;
    at += 4 + vendor;
    if (packet.size() < at + 4) return false;
    uint64_t count = u32(at);
    at += 4;
    if (count > (packet.size() - at) / 4) return false;
    for (uint64_t i = 0; i < count; ++i) {
        if (packet.size() < at + 4) return false;
        uint64_t length = u32(at);
        if (length > packet.size() - at - 4) return false;
        at += 4 + length;
    }
    return true;
}

}  // namespace

std::optional<AudioPcm> DecodeOgg(std::string_view bytes, std::string& error) {
    if (bytes.size() < 4 || bytes.compare(0, 4, "OggS") != 0) {
        error = "not an Ogg file (no OggS header)";
        return std::nullopt;
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "the file is too large";
        return std::nullopt;
    }
    if (!CommentHeaderFits(bytes)) {
        error = "its Vorbis comment header is broken";
        return std::nullopt;
    }
    std::vector<char> arena(kArenaBytes);
    stb_vorbis_alloc alloc{arena.data(), kArenaBytes};
    int status = 0;
    stb_vorbis* vorbis =
        stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()), &status, &alloc);
    if (!vorbis) {
        error = status == VORBIS_outofmem ? "its Vorbis setup needs more memory than a clip may use"
                                          : "not a readable Ogg Vorbis stream";
        return std::nullopt;
    }
    stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate < 1000 ||
        info.sample_rate > 384000) {
        stb_vorbis_close(vorbis);
        error = "unsupported Vorbis stream (" + std::to_string(info.channels) + " channels at " +
                std::to_string(info.sample_rate) + " Hz; 1 or 2 channels expected)";
        return std::nullopt;
    }
    AudioPcm pcm;
    pcm.channels = info.channels;
    pcm.sampleRate = static_cast<int>(info.sample_rate);
    short block[4096];
    const int perCall = static_cast<int>(std::size(block)) / info.channels;
    for (;;) {
        int frames = stb_vorbis_get_samples_short_interleaved(vorbis, info.channels, block,
                                                              perCall * info.channels);
        if (frames <= 0) break;
        pcm.samples.insert(pcm.samples.end(), block,
                           block + static_cast<size_t>(frames) * info.channels);
        if (pcm.samples.size() > kMaxSamples) {
            stb_vorbis_close(vorbis);
            error = "longer than ten minutes";
            return std::nullopt;
        }
    }
    stb_vorbis_close(vorbis);
    if (pcm.samples.empty()) {
        error = "not a readable Ogg Vorbis stream";
        return std::nullopt;
    }
    return pcm;
}

}  // namespace Engine
