// Text checks of the kit.
#pragma once

#include <optional>
#include <string>

namespace Tamvoro::Network {

class Validator {
  public:
    // 8-4-4-4-12 hexadecimal digits (either case) joined by hyphens, optionally
    // with one opening brace before and one closing brace after, each on its own,
    // and nothing else: ^(\{{0,1}([0-9a-fA-F]){8}-...-([0-9a-fA-F]){12}\}{0,1})$
    static bool IsUuid(const std::optional<std::string>& uuid);
    static bool IsUuid(const std::string& uuid) { return IsUuid(std::optional<std::string>(uuid)); }

    // Whether the text contains an e-mail address: a local part of lower-case
    // letters, digits and !#$%&'*+/=?^_`{|}~- in dot-separated runs, "@", and a
    // domain of at least two dot-separated labels of lower-case letters, digits
    // and inner hyphens ("ann@example.org" inside "mail ann@example.org now").
    // False for an absent text.
    static bool IsEmail(const std::optional<std::string>& email);
    static bool IsEmail(const std::string& email) {
        return IsEmail(std::optional<std::string>(email));
    }
};

}  // namespace Tamvoro::Network
