// Builds without a protected store: the browser (no settings menu, so nothing
// asks to keep a password) and native builds made without libsecret.
#include "platform/credentials.h"

namespace Sys {

std::unique_ptr<CredentialStore> MakeBuiltInCredentialStore() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<UnkeptCredentialStore>(false);
#else
    return std::make_unique<UnkeptCredentialStore>(true);
#endif
}

namespace Keyring {
std::unique_ptr<CredentialStore> MakeSecretServiceStore(const std::string&) { return nullptr; }
}  // namespace Keyring

}  // namespace Sys
