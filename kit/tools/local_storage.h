// The credentials of the last successful login, kept on the device so that the
// settings menu can log the player in again at the next start. The user name
// lives in the preference store under "user"; the password only in the
// protected credential store (Sys::Keyring). Where that keeps nothing the
// password is gone at the next start; it is never written in the clear.
#pragma once

#include "kit/tools/credentials.h"

namespace Tamvoro::Tools {

class LocalStorage {
  public:
    static constexpr const char* kUserKey = "user";
    // Where older builds left the password in the clear; emptied on sight.
    static constexpr const char* kLegacyPasswordKey = "password";

    // "user" takes the name, the protected store the password (an empty one
    // removes it), "password" is emptied.
    static void SaveCredentials(const Tamvoro::Data::Credentials& credentials);
    // The stored name and password, empty texts when none. A password found only
    // under "password" is returned, moved into the protected store and emptied
    // there, also when the protected store cannot keep it.
    static Tamvoro::Data::Credentials LoadCredentials();
    // Empties "user" and "password" and removes the kept password.
    static void ResetCredentials();
};

}  // namespace Tamvoro::Tools
