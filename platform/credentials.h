// The device's protected credential store: where this application keeps the
// player's password (never the preference store, never the clear).
//
// Natively the built-in store is the desktop's Secret Service over D-Bus
// (libsecret; GNOME Keyring, KWallet), under a schema of this application.
// Where none answers (no D-Bus session, no service, a locked or refused call)
// the password is not kept at all: the first attempt to keep one says so in
// one warning, kUnkeptWarning, and the player logs in again at the next start.
// A native build without libsecret and the browser build (which has no
// settings menu) keep no password either.
//
// No store ever writes a password to the log.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Sys {

class CredentialStore {
  public:
    virtual ~CredentialStore() = default;
    // Keeps `password` for this application in place of any kept before; false
    // when it was not kept.
    virtual bool StorePassword(const std::string& password) = 0;
    // The kept password; empty when none is kept or the store cannot be reached.
    virtual std::optional<std::string> LoadPassword() = 0;
    // Forgets the kept password (nothing when none is kept).
    virtual void RemovePassword() = 0;
};

// Keeps the password for the life of the object: tests.
class MemoryCredentialStore : public CredentialStore {
  public:
    bool StorePassword(const std::string& password) override;
    std::optional<std::string> LoadPassword() override;
    void RemovePassword() override;
    // How often a password was stored (tests check that a move happened once).
    int stores = 0;

  private:
    std::optional<std::string> password_;
};

// Keeps nothing. With `warn`, the first StorePassword writes kUnkeptWarning.
class UnkeptCredentialStore : public CredentialStore {
  public:
    explicit UnkeptCredentialStore(bool warn = true) : warn_(warn) {}
    bool StorePassword(const std::string& password) override;
    std::optional<std::string> LoadPassword() override { return std::nullopt; }
    void RemovePassword() override {}

  private:
    bool warn_;
    bool warned_ = false;
};

namespace Keyring {

inline constexpr const char* kUnkeptWarning =
    "No protected credential store: the password is not kept; log in again next time";
// The application's name in the Secret Service (the attribute "application"
// of the schema kSchemaName).
inline constexpr const char* kApplication = "adventure";
inline constexpr const char* kSchemaName = "org.tamvoro.Adventure.Password";

// The store the kit uses: the replacement given to Use, else the built-in one.
CredentialStore& Current();
// Replaces the built-in store (null restores it); returns the previous replacement.
CredentialStore* Use(CredentialStore* store);
// The built-in store becomes an empty MemoryCredentialStore (the unit tests).
void UseMemory();

// A Secret Service store for `application` (tests give a name of their own);
// null on a build without libsecret. It answers as the built-in one does.
std::unique_ptr<CredentialStore> MakeSecretServiceStore(const std::string& application);

}  // namespace Keyring
}  // namespace Sys
