#include "platform/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "apps/adventure/runner.h"
#include "engine/base/log.h"

namespace fs = std::filesystem;
using Sys::FilePreferences;
using Sys::MemoryPreferences;

namespace {

// A file that cannot be opened gives an empty text, just as an empty file does.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    // The unnamed stream is closed at the end of the statement, so the text is written out before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

class PreferencesTest : public testing::Test {
  protected:
    std::string folder;  // a fresh folder of this test; the store's own is below it

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "adventure-prefs-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        Sys::Prefs::testHookBeforeRename = nullptr;
        std::error_code ec;
        for (auto& entry : fs::recursive_directory_iterator(folder, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder, ec);
    }
    std::vector<std::string> Names(const std::string& dir) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto& entry : fs::directory_iterator(dir, ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(PreferencesTest, IntsAndTextsKeepTheirKindAcrossAReload) {
    struct Case {
        std::string key;
        Sys::PreferenceValue value;
    };
    const std::vector<Case> cases = {
        {"state", int32_t{3}},
        {"zero", int32_t{0}},
        {"lowest", int32_t{INT32_MIN}},
        {"highest", int32_t{INT32_MAX}},
        {"user", std::string("Ann")},
        {"empty", std::string()},
        {"digits", std::string("3")},
        {"accents", std::string("Zoë ✓")},
        {"quote", std::string("a\"b\\\n")},
    };
    std::string dir = folder + "/made/for/it";  // missing folders are made
    {
        FilePreferences store(dir);
        for (auto& c : cases) {
            if (auto* n = std::get_if<int32_t>(&c.value))
                store.SetInt(c.key, *n);
            else
                store.SetString(c.key, std::get<std::string>(c.value));
        }
    }
    FilePreferences store(dir);
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(store.HasKey(c.key));
        if (auto* n = std::get_if<int32_t>(&c.value)) {
            EXPECT_EQ(store.GetInt(c.key), *n);
            EXPECT_EQ(store.GetString(c.key), std::nullopt);
        } else {
            EXPECT_EQ(store.GetString(c.key), std::get<std::string>(c.value));
            EXPECT_EQ(store.GetInt(c.key), std::nullopt);
        }
    }
    EXPECT_FALSE(store.HasKey("password"));
    EXPECT_EQ(store.GetInt("password"), std::nullopt);
    EXPECT_EQ(store.GetString("password"), std::nullopt);

    // A key changes kind; a deleted key is gone from the file too.
    store.SetString("state", "four");
    store.DeleteKey("user");
    store.DeleteKey("never there");
    FilePreferences again(dir);
    EXPECT_EQ(again.GetString("state"), "four");
    EXPECT_EQ(again.GetInt("state"), std::nullopt);
    EXPECT_FALSE(again.HasKey("user"));

    // Private to the user: the folder made, and the file.
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(store.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"preferences.json"}));
}

TEST_F(PreferencesTest, TheFileIsOneJsonObjectReadAtTheFirstUse) {
    FilePreferences store(folder);
    EXPECT_EQ(store.path(), folder + "/preferences.json");
    // Written after the store was made but before its first use: still seen,
    // and a change keeps what the file held.
    WriteText(store.path(), R"({"state": 2, "user": "Ann"})");
    // SetInt is the first use: it loads the file, changes one key and writes the whole object
    // back.
    store.SetInt("state", 3);
    EXPECT_EQ(ReadText(store.path()), "{\n\t\"state\": 3,\n\t\"user\": \"Ann\"\n}\n");
    EXPECT_EQ(FilePreferences(folder + "/").path(), folder + "/preferences.json");
}

TEST_F(PreferencesTest, AWriterKilledBeforeItsRenameLeavesTheOldValue) {
    FilePreferences(folder).SetInt("state", 2);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Sys::Prefs::testHookBeforeRename = [] { ::raise(SIGKILL); };
        FilePreferences store(folder);
        store.SetInt("state", 5);
        ::_exit(0);  // not reached: the hook kills it
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    std::vector<std::string> names = Names(folder);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "preferences.json");
    EXPECT_EQ(names[1].rfind("preferences.json.tmp-", 0), 0u);
    EXPECT_EQ(ReadText(folder + "/" + names[1]),
              "{\n\t\"state\": 5\n}\n");  // written, never renamed

    Engine::LogCapture log;
    FilePreferences store(folder);
    EXPECT_EQ(store.GetInt("state"), 2);
    EXPECT_EQ(Names(folder),
              (std::vector<std::string>{"preferences.json"}));  // the leftover is gone
    store.SetInt("state", 6);
    EXPECT_EQ(FilePreferences(folder).GetInt("state"), 6);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreferencesTest, ABrokenFileIsReportedSetAsideUnderANewNameAndTheStoreStartsEmpty) {
    struct Case {
        const char* text;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {R"({"state": 3)", "truncated after 11 bytes"},
        {"{\"user\": \"An", "truncated after 12 bytes"},
        {"", "empty"},
        {"hello", "not JSON at byte 1"},
        {"{\"state\": 3} x", "not JSON at byte 14"},
        {"{\"user\": \"\xff\"}", "not JSON at byte 11"},
        {"[3]", "not a JSON object"},
        {"3", "not a JSON object"},
        {R"({"state": 2.5})", "the value of 'state' is neither a 32-bit integer nor a text"},
        {R"({"state": 2147483648})", "the value of 'state' is neither a 32-bit integer nor a text"},
        {R"({"state": -2147483649})",
         "the value of 'state' is neither a 32-bit integer nor a text"},
        {R"({"user": "Ann", "ok": true})",
         "the value of 'ok' is neither a 32-bit integer nor a text"},
        {R"({"state": null})", "the value of 'state' is neither a 32-bit integer nor a text"},
        {R"({"state": [1]})", "the value of 'state' is neither a 32-bit integer nor a text"},
        {R"({"state": {"level": 1}})",
         "the value of 'state' is neither a 32-bit integer nor a text"},
    };
    const std::string file = folder + "/preferences.json";
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        ++n;
        WriteText(file, c.text);
        Engine::LogCapture log;
        FilePreferences store(folder);
        EXPECT_FALSE(store.HasKey("state"));
        EXPECT_FALSE(store.HasKey("user"));
        std::string aside = file + ".broken-" + std::to_string(n);
        EXPECT_EQ(log.Warnings(),
                  (std::vector<std::string>{"Preferences file '" + file + "' cannot be used (" +
                                            c.problem + "); set aside as '" + aside +
                                            "', starting with no preferences"}));
        // Each broken file keeps its own name: the earlier ones are untouched.
        EXPECT_EQ(ReadText(aside), c.text);
        if (n > 1) {
            EXPECT_EQ(ReadText(file + ".broken-1"), cases[0].text);
        }
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(store.GetInt("state"), std::nullopt);  // reported once
        EXPECT_EQ(log.Warnings().size(), 1u);
    }
    // A fresh file is written after them.
    FilePreferences store(folder);
    store.SetInt("state", 1);
    EXPECT_EQ(FilePreferences(folder).GetInt("state"), 1);
}

// A file that is there but cannot be read may hold good values: it is left
// as it is and never written over; the run's changes live in memory.
TEST_F(PreferencesTest, AFileThatCannotBeReadIsKeptAndNotWrittenOver) {
    const std::string file = folder + "/preferences.json";
    fs::create_symlink("preferences.json", file);  // opening it loops, even for root
    Engine::LogCapture log;
    FilePreferences store(folder);
    store.SetInt("state", 2);
    store.SetString("user", "Ann");
    EXPECT_EQ(store.GetInt("state"), 2);
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{
            "Preferences file '" + file + "' cannot be read (unreadable: " + std::strerror(ELOOP) +
            "); it is left as it is, and changes are kept for this run only"}));
    EXPECT_TRUE(fs::is_symlink(file)) << "neither moved nor replaced";
    EXPECT_FALSE(fs::exists(file + ".broken-1"));
}

// A folder in the file's place holds no preferences: it is set aside.
TEST_F(PreferencesTest, AFolderInTheFilesPlaceIsSetAside) {
    const std::string file = folder + "/preferences.json";
    fs::create_directory(file);
    Engine::LogCapture log;
    FilePreferences store(folder);
    EXPECT_FALSE(store.HasKey("state"));
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{"Preferences file '" + file +
                                  "' cannot be used (unreadable: Is a directory); set aside as '" +
                                  file + ".broken-1', starting with no preferences"}));
    EXPECT_TRUE(fs::is_directory(file + ".broken-1"));
}

TEST_F(PreferencesTest, AFolderThatCannotBeWrittenIsReportedOnceAndTheValuesLastTheRun) {
    struct Case {
        std::string name;
        std::string dir;
        std::string failure;
        bool needsNonRoot;  // permissions do not stop root
    };
    const std::vector<Case> cases = {
        {"a file where the folder should be", folder + "/file/prefs",
         "creating the folder: Not a directory", false},
        {"a read-only folder", folder + "/locked", "creating a temporary file: Permission denied",
         true},
    };
    WriteText(folder + "/file", "not a folder");
    fs::create_directory(folder + "/locked");
    FilePreferences(folder + "/locked").SetInt("state", 2);
    ::chmod((folder + "/locked").c_str(), 0500);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue;
        Engine::LogCapture log;
        FilePreferences store(c.dir);
        store.SetInt("state", 5);
        store.SetString("user", "Ann");
        EXPECT_EQ(store.GetInt("state"), 5);
        EXPECT_EQ(store.GetString("user"), "Ann");
        EXPECT_EQ(log.Warnings(),
                  (std::vector<std::string>{"Preferences file '" + c.dir +
                                            "/preferences.json' cannot be written (" + c.failure +
                                            "); the values are kept for this run only"}));
    }
    if (::geteuid() != 0) {
        // The old file is whole and no temporary file was left.
        EXPECT_EQ(FilePreferences(folder + "/locked").GetInt("state"), 2);
        EXPECT_EQ(Names(folder + "/locked"), (std::vector<std::string>{"preferences.json"}));
    }
}

TEST_F(PreferencesTest, AfterAFailedWriteTheSameChangeAgainWritesOnceTheObstacleIsGone) {
    // Memory already holds the change, but the file does not: asking for it
    // again writes the file.
    struct Case {
        const char* name;
        std::function<void(FilePreferences&)> change;
    };
    const Case cases[] = {
        {"the same integer", [](FilePreferences& s) { s.SetInt("state", 5); }},
        {"the same text", [](FilePreferences& s) { s.SetString("user", "Ann"); }},
        {"a key that is not there deleted", [](FilePreferences& s) { s.DeleteKey("other"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = folder + "/file/prefs";
        WriteText(folder + "/file", "not a folder");
        Engine::LogCapture log;
        FilePreferences store(dir);
        store.SetInt("state", 5);
        store.SetString("user", "Ann");
        EXPECT_EQ(log.Warnings().size(), 1u) << "the folder cannot be made";
        fs::remove(folder + "/file");
        c.change(store);
        FilePreferences reread(dir);
        EXPECT_EQ(reread.GetInt("state"), 5);
        EXPECT_EQ(reread.GetString("user"), "Ann");
        EXPECT_EQ(log.Warnings().size(), 1u);
        fs::remove_all(folder + "/file");
    }
}

TEST_F(PreferencesTest, TextsAndKeysThatAreNotUtf8AreRefused) {
    Engine::LogCapture log;
    FilePreferences store(folder);
    store.SetString("user", "Ann");
    store.SetString("user", "\xc3\x28");      // a broken pair
    store.SetString("user", "\xed\xa0\x80");  // a surrogate
    store.SetString("user", "\xc0\xaf");      // an overlong slash
    store.SetInt("\xff", 1);
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "Preference 'user' is not stored: its key or text is not UTF-8",
                                  "Preference 'user' is not stored: its key or text is not UTF-8",
                                  "Preference 'user' is not stored: its key or text is not UTF-8",
                                  "Preference '\xff' is not stored: its key is not UTF-8",
                              }));
    EXPECT_EQ(FilePreferences(folder).GetString("user"), "Ann");
}

TEST(Preferences, TheDataFolderFollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> folder;
    };
    const std::vector<Case> cases = {
        {"/data", "/home/ann", "/data/adventure"},
        {"/data/", "/home/ann", "/data/adventure"},
        {nullptr, "/home/ann", "/home/ann/.local/share/adventure"},
        {"", "/home/ann/", "/home/ann/.local/share/adventure"},
        {"relative/data", "/home/ann",
         "/home/ann/.local/share/adventure"},  // only absolute paths count
        {nullptr, "/", "/.local/share/adventure"},
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
        {nullptr, "home", std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(Sys::Prefs::DataFolder(c.xdg, c.home), c.folder);
    }
}

TEST(Preferences, TheMemoryStoreKeepsKinds) {
    MemoryPreferences store;
    store.SetInt("state", 3);
    store.SetString("user", "Ann");
    EXPECT_EQ(store.GetInt("state"), 3);
    EXPECT_EQ(store.GetString("state"), std::nullopt);
    EXPECT_EQ(store.GetString("user"), "Ann");
    EXPECT_EQ(store.GetInt("user"), std::nullopt);
    store.DeleteKey("state");
    EXPECT_FALSE(store.HasKey("state"));
    EXPECT_EQ(store.values().size(), 1u);
}

TEST_F(PreferencesTest, TheCurrentStoreIsReplacedAndPointedAtAFolder) {
    MemoryPreferences recorder;
    EXPECT_EQ(Sys::Prefs::Use(&recorder), nullptr);
    Sys::Prefs::Current().SetInt("state", 4);
    EXPECT_EQ(recorder.GetInt("state"), 4);
    EXPECT_EQ(Sys::Prefs::Use(nullptr), &recorder);

    // What --prefs DIR does.
    Adventure::Options options;
    std::string error;
    ASSERT_TRUE(Adventure::ParseOptions({"--prefs", folder + "/run"}, options, error));
    EXPECT_EQ(options.prefs, folder + "/run");
    EXPECT_FALSE(Adventure::ParseOptions({"--prefs"}, options, error));
    EXPECT_EQ(error, "--prefs needs a value");
    EXPECT_FALSE(Adventure::ParseOptions({"--prefs", ""}, options, error));
    EXPECT_EQ(error, "--prefs needs a folder");
    EXPECT_NE(Adventure::Usage().find("[--prefs DIR]"), std::string::npos);

    std::streambuf* out = std::cout.rdbuf(nullptr);  // --list-fields prints every type
    EXPECT_EQ(Adventure::Main({"--prefs", folder + "/run", "--list-fields"}), 0);
    std::cout.rdbuf(out);
    EXPECT_TRUE(fs::is_directory(folder + "/run"));
    Sys::Prefs::Current().SetInt("state", 2);
    EXPECT_EQ(FilePreferences(folder + "/run").GetInt("state"), 2);
    Sys::Prefs::UseMemory();  // as the test program began
    EXPECT_FALSE(Sys::Prefs::Current().HasKey("state"));
}
