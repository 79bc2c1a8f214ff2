// UTF-8, decoded and encoded in one place: text drawn and measured, typed text,
// and the keys and values the preference store accepts.
//
// Decoding is strict (no overlong forms, no surrogates, nothing above U+10FFFF).
// A broken sequence reads as U+FFFD and ends at the first byte that does not
// continue it, so that a stray byte costs one replacement mark and the text
// after it reads as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point at `i`, advancing `i` past it; `valid` (when given) says
// whether the bytes were a well-formed sequence.
inline char32_t Next(std::string_view s, size_t& i, bool* valid = nullptr) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b = byte(i++);
    if (valid) *valid = true;
    if (b < 0x80) return b;
    int extra;
    uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        if (b == 0xE0) lo = 0xA0;  // overlong
        if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        if (b == 0xF0) lo = 0x90;  // overlong
        if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        if (valid) *valid = false;
        return kReplacement;
    }
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const uint8_t next = i < s.size() ? byte(i) : 0;
        if (next < (k == 0 ? lo : 0x80) || next > (k == 0 ? hi : 0xBF)) {
            if (valid) *valid = false;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
        ++i;
    }
    return cp;
}

// Whether the whole text is well-formed UTF-8.
inline bool Valid(std::string_view s) {
    bool valid = true;
    for (size_t i = 0; i < s.size() && valid;) Next(s, i, &valid);
    return valid;
}

inline size_t Count(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) Next(s, i);
    return n;
}

// The byte offset of the code point `codepoints` in (the end when beyond it).
inline size_t Offset(std::string_view s, size_t codepoints) {
    size_t i = 0;
    for (size_t n = 0; n < codepoints && i < s.size(); ++n) Next(s, i);
    return i;
}

inline void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace Engine::Utf8
