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
};

}  // namespace Tamvoro::Network
