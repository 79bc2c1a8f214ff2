#include "platform/credentials.h"

#include "engine/base/log.h"

namespace Sys {

// Made by the store of this build (credentials_libsecret.cpp or credentials_none.cpp).
std::unique_ptr<CredentialStore> MakeBuiltInCredentialStore();

bool MemoryCredentialStore::StorePassword(const std::string& password) {
    password_ = password;
    ++stores;
    return true;
}

// Out of line: inlined into a caller, g++ 12 takes the reset text for an
// uninitialised one and warns.
std::optional<std::string> MemoryCredentialStore::LoadPassword() { return password_; }

void MemoryCredentialStore::RemovePassword() { password_.reset(); }

bool UnkeptCredentialStore::StorePassword(const std::string&) {
    if (warn_ && !warned_) Engine::Log::Warning(Keyring::kUnkeptWarning);
    warned_ = true;
    return false;
}

namespace Keyring {
namespace {
CredentialStore* replacement = nullptr;
std::unique_ptr<CredentialStore> builtIn;
}  // namespace

CredentialStore& Current() {
    if (replacement) return *replacement;
    if (!builtIn) builtIn = MakeBuiltInCredentialStore();
    return *builtIn;
}

CredentialStore* Use(CredentialStore* store) {
    CredentialStore* previous = replacement;
    replacement = store;
    return previous;
}

void UseMemory() { builtIn = std::make_unique<MemoryCredentialStore>(); }

}  // namespace Keyring
}  // namespace Sys
