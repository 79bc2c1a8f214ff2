#include "platform/credentials.h"

#include "engine/log.h"

namespace Platform {

// Made by the store of this build (credentials_libsecret.cpp or credentials_none.cpp).
std::unique_ptr<CredentialStore> MakeBuiltInCredentialStore();

bool MemoryCredentialStore::StorePassword(const std::string& password) {
    password_ = password;
    ++stores;
    return true;
}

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
}  // namespace Platform
