#include "platform/credentials.h"

#include "engine/base/log.h"
#include "platform/replaceable.h"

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
Replaceable<CredentialStore> store{&MakeBuiltInCredentialStore};
}  // namespace

CredentialStore& Current() { return store.Current(); }

CredentialStore* Use(CredentialStore* replacement) { return store.Use(replacement); }

void UseMemory() { store.SetBuiltIn(std::make_unique<MemoryCredentialStore>()); }

}  // namespace Keyring
}  // namespace Sys
