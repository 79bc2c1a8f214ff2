#include "kit/network/validator.h"

#include <cctype>

namespace Tamvoro::Network {

// Hand-written rather than std::regex: same language, no regex engine in the web payload.
bool Validator::IsUuid(const std::optional<std::string>& uuid) {
    if (!uuid) return false;
    std::string_view s = *uuid;
    if (!s.empty() && s.front() == '{') s.remove_prefix(1);
    if (!s.empty() && s.back() == '}') s.remove_suffix(1);
    static constexpr size_t kGroups[] = {8, 4, 4, 4, 12};
    size_t at = 0;
    for (size_t g = 0; g < 5; ++g) {
        if (g > 0) {
            if (at >= s.size() || s[at] != '-') return false;
            ++at;
        }
        for (size_t i = 0; i < kGroups[g]; ++i, ++at)
            if (at >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[at]))) return false;
    }
    return at == s.size();
}

}  // namespace Tamvoro::Network
