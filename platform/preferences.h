// The device's key-value preference store: what outlives a run of the game
// (the level reached under "state", the player's name under "user").
//
// A value is a 32-bit integer or a text and keeps its kind: GetInt of a text
// is empty, and so is GetString of an integer. Every store reads lazily, at its
// first use.
//
// Natively the built-in store is a FilePreferences: one JSON object in
// "preferences.json" of the user's data folder ($XDG_DATA_HOME/adventure, else
// ~/.local/share/adventure), or of the folder given to Prefs::UseFolder (the
// program's --prefs DIR). Each change rewrites the whole file through a
// synced temporary file renamed over the old one, so a crash or a full disk
// mid-write leaves the previous file whole. In the browser the built-in store
// keeps each key in the page's localStorage as "adventure:KEY", its value as
// JSON text (3, "Ann"). Failures never stop the game: they are reported once
// as warnings and the values live on in memory for the run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Sys {

using PreferenceValue = std::variant<int32_t, std::string>;

class Preferences {
  public:
    virtual ~Preferences() = default;

    bool HasKey(const std::string& key) { return Find(key).has_value(); }
    // Empty when the key is missing or holds the other kind.
    std::optional<int32_t> GetInt(const std::string& key);
    std::optional<std::string> GetString(const std::string& key);
    void SetInt(const std::string& key, int32_t value);
    // A key or text that is not UTF-8 is refused with a warning (it could not
    // be written as JSON); nothing changes then.
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);

  protected:
    // What a store provides; keys and texts reaching Store are UTF-8.
    virtual std::optional<PreferenceValue> Find(const std::string& key) = 0;
    virtual void Store(const std::string& key, const PreferenceValue& value) = 0;
    virtual void Erase(const std::string& key) = 0;
};

// Keeps the values for the life of the object: tests, and a device with no
// place to keep them.
class MemoryPreferences : public Preferences {
  public:
    const std::map<std::string, PreferenceValue>& values() const { return values_; }

  protected:
    std::optional<PreferenceValue> Find(const std::string& key) override;
    void Store(const std::string& key, const PreferenceValue& value) override;
    void Erase(const std::string& key) override;

  private:
    std::map<std::string, PreferenceValue> values_;
};

// The native store: FOLDER/preferences.json, read at the first use.
//
// On loading, leftover "preferences.json.tmp-*" files of a writer that died are
// removed. A file that cannot be read or is not a JSON object of 32-bit
// integers and texts is reported once, renamed to the first free
// "preferences.json.broken-N" (N = 1, 2, ...), and the store starts empty. A
// file that is there but cannot be read (no access, a device error) may be
// whole: it is reported once and left alone, and changes live in memory only.
// A change creates the folder when missing (mode 0700), writes a temporary file
// in it, syncs it, renames it over the file and syncs the folder; when any step
// fails the old file stays, the first failure is reported, and the new value is
// kept in memory for the run. One program at a time should use a folder.
class FilePreferences : public Preferences {
  public:
    explicit FilePreferences(std::string folder);
    const std::string& folder() const { return folder_; }
    const std::string& path() const { return path_; }

  protected:
    std::optional<PreferenceValue> Find(const std::string& key) override;
    void Store(const std::string& key, const PreferenceValue& value) override;
    void Erase(const std::string& key) override;

  private:
    std::string folder_;
    std::string path_;
    std::map<std::string, PreferenceValue> values_;
    bool loaded_ = false;
    bool dirty_ = false;         // memory holds what the file does not: the last write failed
    bool reported_ = false;      // a failed write was reported
    bool syncReported_ = false;  // a folder that cannot be synced was reported
    bool keepFile_ = false;      // the file could not be read or set aside: never written over

    void Load();
    void SetAside(const std::string& problem);
    void Save();
    // Writes the values through a temporary file; false with errno set.
    bool WriteFile(std::string& failedStep);
};

namespace Prefs {

inline constexpr const char* kFileName = "preferences.json";

// The store the game uses: the replacement given to Use, else the built-in one.
Preferences& Current();
// Replaces the built-in store (null restores it); returns the previous replacement.
Preferences* Use(Preferences* store);
// The built-in store becomes a FilePreferences on this folder (the program's
// --prefs DIR), which is created (mode 0700) when missing.
void UseFolder(const std::string& folder);
// The built-in store becomes an empty MemoryPreferences (the unit tests).
void UseMemory();

// The native default folder, from the values of XDG_DATA_HOME and HOME (null
// or empty when unset): "$XDG_DATA_HOME/adventure" when that is an absolute
// path, else "$HOME/.local/share/adventure" when HOME is; else none.
std::optional<std::string> DataFolder(const char* xdgDataHome, const char* home);
// The path of `file` in `folder` ("." when empty), as the store names its own
// file there; the analytics file lies beside it (platform/analytics.h).
std::string PathIn(std::string folder, std::string_view file);
// Creates the folder and its missing parents, each private to the user (mode
// 0700); false with errno set when one cannot be made.
bool MakeFolders(const std::string& folder);

// For tests only: called by FilePreferences after the temporary file is
// written and synced, right before it is renamed over the file.
extern void (*testHookBeforeRename)();

}  // namespace Prefs

}  // namespace Sys
