// A player's user name and password: what the Token service logs in with, the
// REST client keeps as its connection state and LocalStorage keeps on the device.
#pragma once

#include <string>

namespace Tamvoro::Data {

// A player's user name (nickname) and password.
struct Credentials {
    std::string user;
    std::string password;
    bool Validate() const { return !user.empty() && !password.empty(); }
};

}  // namespace Tamvoro::Data
