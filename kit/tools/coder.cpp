/*
 * Converts between bytes and Base64 by packing three bytes into a 24-bit number and cutting it
 * into four 6-bit digits, or the reverse.
 */
#include "kit/tools/coder.h"

#include <cstdint>

namespace Tamvoro::Tools {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet; '=' also gives -1, so the decoder has to deal with padding before asking
// here.
int Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::optional<std::string> Coder::EncodeBase64(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string& in = *value;
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(in[i]) << 16;
        // Without the uint8_t cast a negative char would sign-extend and overwrite the bits of the
        // byte before it.
        if (i + 1 < in.size()) n |= static_cast<uint8_t>(in[i + 1]) << 8;
        if (i + 2 < in.size()) n |= static_cast<uint8_t>(in[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::optional<std::string> Coder::DecodeBase64(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string& in = *value;
    if (in.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        bool last = i + 4 == in.size();
        int d[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = in[i + static_cast<size_t>(k)];
            // Padding counts only in the last two places of the final group; any other '=' reaches
            // Digit and is refused.
            if (c == '=' && last && k >= 2) {
                d[k] = 0;
                ++pad;
            } else if (pad > 0 || (d[k] = Digit(c)) < 0) {
                return std::nullopt;  // a digit after padding, or not a digit
            }
        }
        uint32_t n = static_cast<uint32_t>(d[0] << 18 | d[1] << 12 | d[2] << 6 | d[3]);
        out += static_cast<char>((n >> 16) & 0xFF);
        // Each '=' drops one byte: "TQ==" has the digits 19 and 16, pad is 2, and only 'M' (77)
        // comes out.
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

}  // namespace Tamvoro::Tools
