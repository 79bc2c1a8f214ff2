// A silent mono 16-bit PCM WAV file at 8000 Hz, for tests that need a sound.
#pragma once

#include <cstdint>
#include <string>

namespace Testing {

inline std::string SilentWav(uint32_t samples) {
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    auto u16 = [](uint16_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    std::string data(2 * static_cast<size_t>(samples), '\0');
    return "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) +
           u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16) + "data" +
           u32(static_cast<uint32_t>(data.size())) + data;
}

// `seconds` of silence.
inline std::string SilentSeconds(float seconds) {
    return SilentWav(static_cast<uint32_t>(seconds * 8000));
}

// One second: long enough to be cut short.
inline std::string SecondOfSilence() { return SilentWav(8000); }

}  // namespace Testing
