// The credentials of the last login on the device, the e-mail check and the
// credentials record.
#include "platform/credentials.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "kit/network/records.h"
#include "kit/network/validator.h"
#include "kit/tools/local_storage.h"
#include "platform/preferences.h"

using Engine::LogCapture;
using Tamvoro::Data::Credentials;
using Tamvoro::Tools::LocalStorage;

namespace {

class LocalStorageTest : public testing::Test {
  protected:
    void SetUp() override {
        previousPrefs = Sys::Prefs::Use(&prefs);
        previousStore = Sys::Keyring::Use(&store);
    }
    void TearDown() override {
        Sys::Prefs::Use(previousPrefs);
        Sys::Keyring::Use(previousStore);
    }
    std::optional<std::string> Text(const std::string& key) { return prefs.GetString(key); }

    Sys::MemoryPreferences prefs;
    Sys::MemoryCredentialStore store;

  private:
    Sys::Preferences* previousPrefs = nullptr;
    Sys::CredentialStore* previousStore = nullptr;
};

}  // namespace

TEST_F(LocalStorageTest, SaveKeepsTheNameInThePreferencesAndThePasswordInTheProtectedStore) {
    // A clear password is planted first, so the test shows that saving blanks it and does not
    // merely avoid writing one.
    prefs.SetString("password", "left in the clear");
    LocalStorage::SaveCredentials({"Ann", "s3cret"});
    EXPECT_EQ(Text("user"), "Ann");
    EXPECT_EQ(Text("password"), "");
    EXPECT_EQ(store.LoadPassword(), std::optional<std::string>("s3cret"));
    // The two keys are "user" and the blanked "password": the old key is emptied, not removed, and
    // no other key appears.
    EXPECT_EQ(prefs.values().size(), 2u);
    Credentials back = LocalStorage::LoadCredentials();
    EXPECT_EQ(back.user, "Ann");
    EXPECT_EQ(back.password, "s3cret");
}

TEST_F(LocalStorageTest, NothingStoredLoadsEmptyTextsAndWritesNothing) {
    Credentials none = LocalStorage::LoadCredentials();
    EXPECT_EQ(none.user, "");
    EXPECT_EQ(none.password, "");
    EXPECT_FALSE(none.Validate());
    // Loading with nothing to move must have no side effects, neither a blank key nor a write to
    // the store.
    EXPECT_TRUE(prefs.values().empty());
    EXPECT_EQ(store.stores, 0);
    // A key of the other kind counts as missing.
    prefs.SetInt("user", 7);
    prefs.SetInt("password", 7);
    EXPECT_EQ(LocalStorage::LoadCredentials().user, "");
    // The number under "password" is not taken for a clear password, so nothing is moved into the
    // store.
    EXPECT_EQ(store.stores, 0);
}

TEST_F(LocalStorageTest, APasswordLeftUnderThePreferenceKeyIsMovedIntoTheProtectedStore) {
    prefs.SetString("user", "Ann");
    prefs.SetString("password", "old secret");
    Credentials first = LocalStorage::LoadCredentials();
    EXPECT_EQ(first.user, "Ann");
    EXPECT_EQ(first.password, "old secret");
    EXPECT_EQ(Text("password"), "");
    EXPECT_EQ(store.LoadPassword(), std::optional<std::string>("old secret"));
    // stores counts the writes to the store; the second load below must leave it at 1.
    EXPECT_EQ(store.stores, 1);
    // Moved once: the next start reads the protected store.
    EXPECT_EQ(LocalStorage::LoadCredentials().password, "old secret");
    EXPECT_EQ(store.stores, 1);
}

TEST_F(LocalStorageTest, TheProtectedStoreWinsAndAStaleClearPasswordIsEmptied) {
    store.StorePassword("kept");
    prefs.SetString("password", "stale");
    // With a password in both places, "kept" wins over "stale", and the load itself blanks the
    // preference.
    EXPECT_EQ(LocalStorage::LoadCredentials().password, "kept");
    EXPECT_EQ(Text("password"), "");
}

TEST_F(LocalStorageTest, ResetForgetsNameAndPassword) {
    LocalStorage::SaveCredentials({"Ann", "s3cret"});
    LocalStorage::ResetCredentials();
    EXPECT_EQ(Text("user"), "");
    EXPECT_EQ(Text("password"), "");
    // The two places forget differently: the preferences keep empty texts, while the store has no
    // entry left.
    EXPECT_EQ(store.LoadPassword(), std::nullopt);
    Credentials none = LocalStorage::LoadCredentials();
    EXPECT_EQ(none.user, "");
    EXPECT_EQ(none.password, "");
}

TEST_F(LocalStorageTest, SavingAnEmptyPasswordRemovesTheKeptOne) {
    LocalStorage::SaveCredentials({"Ann", "s3cret"});
    // If an empty password left the store alone, Bob's name would be loaded together with Ann's
    // password.
    LocalStorage::SaveCredentials({"Bob", ""});
    EXPECT_EQ(Text("user"), "Bob");
    EXPECT_EQ(store.LoadPassword(), std::nullopt);
}

// A device without a protected store: the password is used for this run, never
// written in the clear, and the player is told once.
TEST_F(LocalStorageTest, WithoutAProtectedStoreThePasswordIsNotKeptAndNeverWrittenInTheClear) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "adventure-creds-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    Sys::FilePreferences file(folder);
    Sys::UnkeptCredentialStore unkept;
    Sys::Prefs::Use(&file);
    Sys::Keyring::Use(&unkept);
    LogCapture log;
    file.SetString("user", "Ann");
    file.SetString("password", "old secret");
    Credentials moved = LocalStorage::LoadCredentials();
    EXPECT_EQ(moved.password, "old secret");  // still logs in this time
    LocalStorage::SaveCredentials({"Ann", "new secret"});
    EXPECT_EQ(LocalStorage::LoadCredentials().password, "");
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{Sys::Keyring::kUnkeptWarning}));
    EXPECT_EQ(log.Count("secret"), 0);
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("secret"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Ann"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(Credentials, ValidateWantsBothTexts) {
    struct Case {
        Credentials c;
        bool valid;
    };
    const Case cases[] = {{{"ann", "pw"}, true},
                          {{"", "pw"}, false},
                          {{"ann", ""}, false},
                          {{"", ""}, false},
                          {{" ", " "}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c.user + "/" + c.c.password);
        EXPECT_EQ(c.c.Validate(), c.valid);
    }
    EXPECT_FALSE(Credentials{}.Validate());
}

TEST(Validator, IsEmailFindsAnAddressInTheText) {
    struct Case {
        std::optional<std::string> text;
        bool found;
    };
    const Case cases[] = {
        {"ann@example.org", true},
        {"ann.b+tag@mail.example.co", true},
        {"o'brien_1!#$%&*/=?^`{|}~-@ex-ample.org", true},
        {"write to ann@example.org today", true},
        {"<ann@example.org>", true},
        {"a@b.c", true},
        {"ann@example.org-", true},  // the address ends before the hyphen
        {"Ann@example.org", true},   // "nn@example.org" is in it
        {"ann@Example.org", false},
        {"ann@EXAMPLE.ORG", false},
        {"ANN@example.org", false},
        {"ann@example", false},
        {"ann@.example.org", false},
        {"ann@example..org", false},
        {"ann@-example.org", false},
        {"ann@example-.org", false},
        {"ann.@example.org", false},
        {"@example.org", false},
        {"ann@", false},
        {"ann example.org", false},
        {"ann@@example.org", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(absent)"));
        EXPECT_EQ(Tamvoro::Network::Validator::IsEmail(c.text), c.found);
    }
}
