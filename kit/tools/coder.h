// Base64 conversions of texts (standard alphabet, with padding, no line breaks).
#pragma once

#include <optional>
#include <string>

namespace Tamvoro::Tools {

class Coder {
  public:
    // The UTF-8 bytes of `value` in Base64; an absent text gives an absent result.
    static std::optional<std::string> EncodeBase64(const std::optional<std::string>& value);
    // Base64 to bytes, read as UTF-8; absent for an absent text, and also for a
    // text that is not Base64 (so that a caller can tell, rather than guess).
    static std::optional<std::string> DecodeBase64(const std::optional<std::string>& value);
};

}  // namespace Tamvoro::Tools
