#include "platform/preferences.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/utf8.h"
#include "platform/replaceable.h"

namespace Sys {

#ifdef __EMSCRIPTEN__
// preferences_web.cpp: the page's localStorage.
std::unique_ptr<Preferences> MakeBrowserPreferences();
#endif

namespace {

using Json = nlohmann::json;

std::string Errno() { return std::strerror(errno); }

// Reads a file of preferences: a flat JSON object whose values are 32-bit
// integers or texts. Stops at the first problem and names it.
class Reader final : public nlohmann::json_sax<Json> {
  public:
    std::map<std::string, PreferenceValue> values;
    std::string problem;
    size_t size = 0;

    bool null() override { return Bad(); }
    bool boolean(bool) override { return Bad(); }
    bool number_integer(number_integer_t v) override {
        if (depth_ == 0 || v < INT32_MIN || v > INT32_MAX) return Bad();
        values[key_] = static_cast<int32_t>(v);
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (depth_ == 0 || v > static_cast<number_unsigned_t>(INT32_MAX)) return Bad();
        values[key_] = static_cast<int32_t>(v);
        return true;
    }
    bool number_float(number_float_t, const string_t&) override { return Bad(); }
    bool string(string_t& v) override {
        if (depth_ == 0) return Bad();
        values[key_] = v;
        return true;
    }
    bool binary(binary_t&) override { return Bad(); }
    bool start_object(std::size_t) override {
        if (depth_ != 0) return Bad();
        depth_ = 1;
        return true;
    }
    bool key(string_t& k) override {
        key_ = k;
        return true;
    }
    bool end_object() override {
        depth_ = 0;
        return true;
    }
    bool start_array(std::size_t) override { return Bad(); }
    bool end_array() override { return Bad(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        // The lexer counts the end of the input as one more character read.
        if (size == 0)
            problem = "empty";
        else if (position > size)
            problem = "truncated after " + std::to_string(size) + " bytes";
        else
            problem = "not JSON at byte " + std::to_string(position);
        return false;
    }

  private:
    int depth_ = 0;
    std::string key_;

    bool Bad() {
        problem = depth_ == 0
                      ? "not a JSON object"
                      : "the value of '" + key_ + "' is neither a 32-bit integer nor a text";
        return false;
    }
};

constexpr size_t kMaxFileSize = 1 << 20;

// The whole file; false with the problem. A missing file (or folder) is an
// empty text and no problem.
// False with `problem` when the file is no preferences file (a folder, too
// large): it may be set aside. `readError` is set as well when reading it
// failed (no access, a device error): the file may be good and is left alone.
bool ReadAll(const std::string& path, std::string& text, bool& missing, bool& readError,
             std::string& problem) {
    missing = false;
    readError = false;
    auto unreadable = [&] {
        // A folder in the file's place holds no preferences; other errors may pass.
        readError = errno != EISDIR;
        problem = "unreadable: " + Errno();
        return false;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            missing = true;
            return true;
        }
        return unreadable();
    }
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            unreadable();
            int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > kMaxFileSize) {
            problem = "larger than 1 MiB";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}  // namespace

std::optional<int32_t> Preferences::GetInt(const std::string& key) {
    auto v = Find(key);
    if (!v || !std::holds_alternative<int32_t>(*v)) return std::nullopt;
    return std::get<int32_t>(*v);
}

std::optional<std::string> Preferences::GetString(const std::string& key) {
    auto v = Find(key);
    if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(std::move(*v));
}

void Preferences::SetInt(const std::string& key, int32_t value) {
    if (!Engine::Utf8::Valid(key)) {
        Engine::Log::Warning("Preference '{0}' is not stored: its key is not UTF-8", key);
        return;
    }
    Store(key, value);
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    if (!Engine::Utf8::Valid(key) || !Engine::Utf8::Valid(value)) {
        Engine::Log::Warning("Preference '{0}' is not stored: its key or text is not UTF-8", key);
        return;
    }
    Store(key, value);
}

void Preferences::DeleteKey(const std::string& key) { Erase(key); }

std::optional<PreferenceValue> MemoryPreferences::Find(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryPreferences::Store(const std::string& key, const PreferenceValue& value) {
    values_[key] = value;
}

void MemoryPreferences::Erase(const std::string& key) { values_.erase(key); }

FilePreferences::FilePreferences(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    path_ = Prefs::PathIn(folder_, Prefs::kFileName);
}

std::optional<PreferenceValue> FilePreferences::Find(const std::string& key) {
    Load();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void FilePreferences::Store(const std::string& key, const PreferenceValue& value) {
    Load();
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value && !dirty_) return;
    values_[key] = value;
    Save();
}

void FilePreferences::Erase(const std::string& key) {
    Load();
    if (values_.erase(key) == 0 && !dirty_) return;
    Save();
}

void FilePreferences::Load() {
    if (loaded_) return;
    loaded_ = true;
    // Temporary files of a writer killed before its rename: never the file itself.
    const std::string leftover = std::string(Prefs::kFileName) + ".tmp-";
    std::string folder = folder_.empty() ? "." : folder_;
    if (DIR* dir = ::opendir(folder.c_str())) {
        std::vector<std::string> stale;
        while (dirent* entry = ::readdir(dir))
            if (std::strncmp(entry->d_name, leftover.c_str(), leftover.size()) == 0)
                stale.push_back(entry->d_name);
        ::closedir(dir);
        for (auto& name : stale) ::unlink((folder + "/" + name).c_str());
    }

    std::string text, problem;
    bool missing = false, readError = false;
    if (!ReadAll(path_, text, missing, readError, problem)) {
        if (!readError) return SetAside(problem);
        // The stored values may be whole: neither moved nor written over.
        keepFile_ = true;
        Engine::Log::Warning(
            "Preferences file '{0}' cannot be read ({1}); it is left as it is, and changes are "
            "kept for this run only",
            path_, problem);
        return;
    }
    if (missing) return;
    Reader reader;
    reader.size = text.size();
    if (!Json::sax_parse(text, &reader)) return SetAside(reader.problem);
    values_ = std::move(reader.values);
}

void FilePreferences::SetAside(const std::string& problem) {
    values_.clear();
    // The first free name: an earlier broken file is never overwritten.
    for (int n = 1; n <= 10000; ++n) {
        std::string aside = path_ + ".broken-" + std::to_string(n);
        struct stat st;
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            Engine::Log::Warning(
                "Preferences file '{0}' cannot be used ({1}); set aside as '{2}', starting with no "
                "preferences",
                path_, problem, aside);
        } else {
            keepFile_ = true;  // not to be written over while it cannot be kept aside
            Engine::Log::Warning(
                "Preferences file '{0}' cannot be used ({1}) nor set aside ({2}); starting with no "
                "preferences",
                path_, problem, Errno());
        }
        return;
    }
    keepFile_ = true;
    Engine::Log::Warning(
        "Preferences file '{0}' cannot be used ({1}) nor set aside ({2}); starting with no "
        "preferences",
        path_, problem, std::string("every name for it is taken"));
}

void FilePreferences::Save() {
    if (keepFile_) return;  // reported when it was read
    std::string step;
    if (WriteFile(step)) {
        dirty_ = false;
        return;
    }
    dirty_ = true;
    if (reported_) return;
    reported_ = true;
    Engine::Log::Warning(
        "Preferences file '{0}' cannot be written ({1}: {2}); the values are kept for this run "
        "only",
        path_, step, Errno());
}

bool FilePreferences::WriteFile(std::string& step) {
    Json object = Json::object();
    for (auto& entry : values_)
        std::visit([&](const auto& v) { object[entry.first] = v; }, entry.second);
    // Keys and texts were checked to be UTF-8; replacing keeps a dump from ever throwing.
    std::string text = object.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";

    std::string folder = folder_.empty() ? "." : folder_;
    step = "creating the folder";
    if (!Prefs::MakeFolders(folder)) return false;
    std::string temp = path_ + ".tmp-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    step = "creating a temporary file";
    int fd = ::mkstemp(name.data());  // mode 0600
    if (fd < 0) return false;
    temp = name.data();
    auto fail = [&](const char* what) {
        int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        step = what;
        errno = saved;
        return false;
    };
    if (!WriteAll(fd, text)) return fail("writing");
    if (::fsync(fd) != 0) return fail("syncing");
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("writing");
    if (Prefs::testHookBeforeRename) Prefs::testHookBeforeRename();
    if (::rename(temp.c_str(), path_.c_str()) != 0) return fail("renaming");
    // The new file is in place; only a power cut could still undo the rename.
    if (!SyncFolder(folder) && !syncReported_) {
        syncReported_ = true;
        Engine::Log::Warning(
            "Preferences file '{0}' is written, but its folder cannot be synced ({1})", path_,
            Errno());
    }
    return true;
}

namespace Prefs {

void (*testHookBeforeRename)() = nullptr;

namespace {
std::unique_ptr<Preferences> MakeBuiltIn() {
#ifdef __EMSCRIPTEN__
    return MakeBrowserPreferences();
#else
    if (auto folder = DataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")))
        return std::make_unique<FilePreferences>(*folder);
    Engine::Log::Warning(
        "No folder for preferences: neither XDG_DATA_HOME nor HOME is an absolute path; the "
        "values are kept for this run only");
    return std::make_unique<MemoryPreferences>();
#endif
}

Replaceable<Preferences> store{&MakeBuiltIn};
}  // namespace

Preferences& Current() { return store.Current(); }

Preferences* Use(Preferences* replacement) { return store.Use(replacement); }

void UseFolder(const std::string& folder) {
    // Made now, so that a run shows where its store lives; a folder that cannot
    // be made is reported by the first change, with the system's reason.
    MakeFolders(folder);
    store.SetBuiltIn(std::make_unique<FilePreferences>(folder));
}

void UseMemory() { store.SetBuiltIn(std::make_unique<MemoryPreferences>()); }

bool MakeFolders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) == 0) continue;
        int saved = errno;
        struct stat st;
        if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        errno = saved == EEXIST ? ENOTDIR : saved;
        return false;
    }
    return true;
}

std::string PathIn(std::string folder, std::string_view file) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) folder = ".";
    return folder + (folder.back() == '/' ? "" : "/") + std::string(file);
}

std::optional<std::string> DataFolder(const char* xdgDataHome, const char* home) {
    auto absolute = [](const char* v) { return v && v[0] == '/'; };
    auto trimmed = [](std::string s) {
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s == "/" ? std::string() : s;
    };
    if (absolute(xdgDataHome)) return trimmed(xdgDataHome) + "/adventure";
    if (absolute(home)) return trimmed(home) + "/.local/share/adventure";
    return std::nullopt;
}

}  // namespace Prefs
}  // namespace Sys
