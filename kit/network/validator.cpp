#include "kit/network/validator.h"

#include <cctype>
#include <cstring>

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

namespace {

bool LowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool LocalCharacter(char c) {
    return LowerOrDigit(c) || (c != '\0' && std::strchr("!#$%&'*+/=?^_`{|}~-", c) != nullptr);
}

// Whether at least two domain labels start at `at`: [a-z0-9]([a-z0-9-]*[a-z0-9])?
// joined by single dots. A longer text may follow: the address is contained.
bool DomainAt(std::string_view s, size_t at) {
    int labels = 0;
    while (at < s.size() && LowerOrDigit(s[at])) {
        size_t end = at;
        while (end < s.size() && (LowerOrDigit(s[end]) || s[end] == '-')) ++end;
        ++labels;
        if (labels >= 2) return true;
        // The label ends on a letter or digit, and a dot and another label must follow.
        if (s[end - 1] == '-' || end >= s.size() || s[end] != '.') return false;
        at = end + 1;
    }
    return false;
}

}  // namespace

// A search, not a whole-text match: the text contains an address.
bool Validator::IsEmail(const std::optional<std::string>& email) {
    if (!email) return false;
    std::string_view s = *email;
    for (size_t at = 1; at < s.size(); ++at)
        if (s[at] == '@' && LocalCharacter(s[at - 1]) && DomainAt(s, at + 1)) return true;
    return false;
}

}  // namespace Tamvoro::Network
