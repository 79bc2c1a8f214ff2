// The native protected store: the desktop's Secret Service (GNOME Keyring,
// KWallet) over the D-Bus session bus, through libsecret's blocking calls on
// the main thread. One item per application, found by the schema's attribute
// "application"; the secret never leaves this file except to the caller.
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "platform/credentials.h"

namespace Sys {
namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = {Keyring::kSchemaName,
                                        SECRET_SCHEMA_NONE,
                                        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// A session bus the way GIO finds one without starting anything: the address
// in the environment, else the user's bus socket. Without either GIO would try
// to launch a bus of its own, which a game must not do.
bool SessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

class SecretServiceStore final : public CredentialStore {
  public:
    explicit SecretServiceStore(std::string application) : application_(std::move(application)) {}

    bool StorePassword(const std::string& password) override {
        if (!SessionBusKnown()) return NotKept("no D-Bus session bus");
        GError* error = nullptr;
        std::string label = "Player password (" + application_ + ")";
        gboolean stored = secret_password_store_sync(
            Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &error,
            "application", application_.c_str(), nullptr);
        if (!stored) return NotKept(Reason(error));
        return true;
    }

    std::optional<std::string> LoadPassword() override {
        if (!SessionBusKnown()) return std::nullopt;
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "application",
                                                   application_.c_str(), nullptr);
        if (error) {
            Engine::Log::Info("The Secret Service cannot be read: {0}", Reason(error));
            return std::nullopt;
        }
        if (!found) return std::nullopt;
        std::string password = found;
        secret_password_free(found);  // wipes the copy before freeing it
        return password;
    }

    void RemovePassword() override {
        if (!SessionBusKnown()) return;
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "application", application_.c_str(),
                                   nullptr);
        if (error)
            Engine::Log::Info("The Secret Service cannot remove the password: {0}", Reason(error));
    }

  private:
    static std::string Reason(GError* error) {
        std::string text = error && error->message ? error->message : "unknown failure";
        if (error) g_error_free(error);
        return text;
    }

    bool NotKept(const std::string& reason) {
        if (!warned_) {
            Engine::Log::Warning(Keyring::kUnkeptWarning);
            Engine::Log::Info("Secret Service: {0}", reason);
        }
        warned_ = true;
        return false;
    }

    std::string application_;
    bool warned_ = false;
};

}  // namespace

std::unique_ptr<CredentialStore> MakeBuiltInCredentialStore() {
    return std::make_unique<SecretServiceStore>(Keyring::kApplication);
}

namespace Keyring {
std::unique_ptr<CredentialStore> MakeSecretServiceStore(const std::string& application) {
    return std::make_unique<SecretServiceStore>(application);
}
}  // namespace Keyring

}  // namespace Sys
