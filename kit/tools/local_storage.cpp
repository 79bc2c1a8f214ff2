#include "kit/tools/local_storage.h"

#include "platform/credentials.h"
#include "platform/preferences.h"

namespace Tamvoro::Tools {

namespace {
// Empties the clear-text key only where it holds a text: a device that never
// had it gets no key, and an empty one is not written again.
void ClearLegacyPassword(::Sys::Preferences& prefs) {
    if (!prefs.GetString(LocalStorage::kLegacyPasswordKey).value_or("").empty())
        prefs.SetString(LocalStorage::kLegacyPasswordKey, "");
}
}  // namespace

void LocalStorage::SaveCredentials(const Tamvoro::Data::Credentials& credentials) {
    ::Sys::Preferences& prefs = ::Sys::Prefs::Current();
    ::Sys::CredentialStore& store = ::Sys::Keyring::Current();
    prefs.SetString(kUserKey, credentials.user);
    if (credentials.password.empty())
        store.RemovePassword();
    else
        store.StorePassword(credentials.password);
    prefs.SetString(kLegacyPasswordKey, "");
    // The preference store writes each change through at once: nothing more to save.
}

Tamvoro::Data::Credentials LocalStorage::LoadCredentials() {
    ::Sys::Preferences& prefs = ::Sys::Prefs::Current();
    ::Sys::CredentialStore& store = ::Sys::Keyring::Current();
    Tamvoro::Data::Credentials out;
    out.user = prefs.GetString(kUserKey).value_or("");
    out.password = store.LoadPassword().value_or("");
    if (out.password.empty()) {
        std::string legacy = prefs.GetString(kLegacyPasswordKey).value_or("");
        if (!legacy.empty()) {
            out.password = legacy;
            store.StorePassword(legacy);
            prefs.SetString(kLegacyPasswordKey, "");
        }
    } else {
        ClearLegacyPassword(prefs);
    }
    return out;
}

void LocalStorage::ResetCredentials() {
    ::Sys::Preferences& prefs = ::Sys::Prefs::Current();
    prefs.SetString(kUserKey, "");
    prefs.SetString(kLegacyPasswordKey, "");
    ::Sys::Keyring::Current().RemovePassword();
}

}  // namespace Tamvoro::Tools
