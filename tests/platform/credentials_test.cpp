#include "platform/credentials.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/base/log.h"

using Engine::LogCapture;
using Sys::Keyring::kUnkeptWarning;

namespace {

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Every line of the log, to check that a password never reaches it.
std::string AllLines(const LogCapture& log) {
    std::string all;
    for (auto level : {Engine::LogLevel::Info, Engine::LogLevel::Warning, Engine::LogLevel::Error})
        for (auto& line : log.Texts(level)) all += line + "\n";
    return all;
}

}  // namespace

TEST(CredentialStore, MemoryKeepsOnePasswordUntilRemoved) {
    Sys::MemoryCredentialStore store;
    EXPECT_FALSE(store.LoadPassword().has_value());
    EXPECT_TRUE(store.StorePassword("first"));
    EXPECT_TRUE(store.StorePassword("second"));
    EXPECT_EQ(store.LoadPassword().value_or("(none)"), "second");
    store.RemovePassword();
    EXPECT_FALSE(store.LoadPassword().has_value());
    store.RemovePassword();  // nothing kept: nothing happens
    EXPECT_EQ(store.stores, 2);
}

TEST(CredentialStore, TheUnkeptStoreKeepsNothingAndSaysSoOnce) {
    struct Case {
        bool warn;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {{true, {kUnkeptWarning}}, {false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warn);
        LogCapture log;
        Sys::UnkeptCredentialStore store(c.warn);
        EXPECT_FALSE(store.StorePassword("s3cret"));
        EXPECT_FALSE(store.StorePassword("s3cret"));
        EXPECT_EQ(store.LoadPassword(), std::nullopt);
        store.RemovePassword();
        EXPECT_EQ(log.Warnings(), c.warnings);
        EXPECT_EQ(AllLines(log).find("s3cret"), std::string::npos);
    }
}

TEST(CredentialStore, UseReplacesTheCurrentStoreAndNullRestoresIt) {
    Sys::MemoryCredentialStore mine;
    Sys::CredentialStore& before = Sys::Keyring::Current();
    Sys::CredentialStore* previous = Sys::Keyring::Use(&mine);
    EXPECT_EQ(&Sys::Keyring::Current(), &mine);
    Sys::Keyring::Use(previous);
    EXPECT_EQ(&Sys::Keyring::Current(), &before);
}

// The Secret Service store where there is no session bus at all: it starts no
// bus of its own, keeps nothing and warns once.
TEST(SecretService, WithoutASessionBusThePasswordIsNotKept) {
    auto store = Sys::Keyring::MakeSecretServiceStore("adventure-test");
    if (!store) GTEST_SKIP() << "built without libsecret";
    char folder[] = "/tmp/adventure-no-bus-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder);
    LogCapture log;
    EXPECT_FALSE(store->StorePassword("s3cret"));
    EXPECT_FALSE(store->StorePassword("s3cret"));
    EXPECT_EQ(store->LoadPassword(), std::nullopt);
    store->RemovePassword();
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{kUnkeptWarning}));
    EXPECT_EQ(AllLines(log).find("s3cret"), std::string::npos);
    rmdir(folder);
}

// The real store, against the Secret Service of a private session bus
// (the CTest platform.secret_service runs it under dbus-run-session with an
// unlocked gnome-keyring and sets ADVENTURE_SECRET_SERVICE_TEST). Anywhere else
// it skips, so that no test writes into the user's own keyring.
TEST(SecretService, StoresLoadsReplacesAndRemovesThePassword) {
    if (!std::getenv("ADVENTURE_SECRET_SERVICE_TEST"))
        GTEST_SKIP() << "runs only on a private session bus (the CTest platform.secret_service)";
    const std::string application = "adventure-test-" + std::to_string(getpid());
    auto store = Sys::Keyring::MakeSecretServiceStore(application);
    if (!store) GTEST_SKIP() << "built without libsecret";
    LogCapture log;
    const std::string password = "p\xC3\xA4ss w\xC3\xB6rd \"1\"";
    if (!store->StorePassword(password))
        GTEST_SKIP() << "no Secret Service reachable: " << AllLines(log);
    EXPECT_EQ(store->LoadPassword(), std::optional<std::string>(password));
    // Another application's password is another item.
    auto other = Sys::Keyring::MakeSecretServiceStore(application + "-other");
    EXPECT_EQ(other->LoadPassword(), std::nullopt);
    EXPECT_TRUE(store->StorePassword("second"));
    EXPECT_EQ(store->LoadPassword(), std::optional<std::string>("second"));
    // A new store object (the next start) finds it.
    EXPECT_EQ(Sys::Keyring::MakeSecretServiceStore(application)->LoadPassword(),
              std::optional<std::string>("second"));
    store->RemovePassword();
    EXPECT_EQ(store->LoadPassword(), std::nullopt);
    store->RemovePassword();
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(AllLines(log).find("second"), std::string::npos);
    EXPECT_EQ(AllLines(log).find(password), std::string::npos);
}
