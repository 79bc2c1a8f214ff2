// The browser's preference store: each key in the page's localStorage under
// "adventure:KEY", its value as JSON text, so that 3 and "3" stay apart.
// Storage that throws (blocked, full, a sandboxed frame, no window) is reported
// once, and from then on the values live in memory for the run.
#include <emscripten.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/base/log.h"
#include "platform/preferences.h"

// Every "adventure:" entry as one JSON object of key to stored text, or
// {"error": "..."}; the answer's length in bytes, copied by prefs_answer_copy.
// clang-format off
EM_JS(int, prefs_read_all, (const char* prefix), {
    var p = UTF8ToString(prefix), answer;
    try {
        var storage = window.localStorage, items = {};
        for (var i = 0; i < storage.length; ++i) {
            var k = storage.key(i);
            if (k !== null && k.indexOf(p) === 0) items[k.substring(p.length)] = storage.getItem(k);
        }
        answer = {items: items};
    } catch (e) {
        answer = {error: String(e)};
    }
    Module.prefsAnswer = new TextEncoder().encode(JSON.stringify(answer));
    return Module.prefsAnswer.length;
});
// clang-format on

// Sets (value not null) or removes one entry: 0, or the length of the error's text.
// clang-format off
EM_JS(int, prefs_write, (const char* key, const char* value), {
    try {
        if (value)
            window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        else
            window.localStorage.removeItem(UTF8ToString(key));
        return 0;
    } catch (e) {
        Module.prefsAnswer = new TextEncoder().encode(String(e));
        return Module.prefsAnswer.length;
    }
});
// clang-format on

// clang-format off
EM_JS(void, prefs_answer_copy, (char* out, int size), {
    if (Module.prefsAnswer) HEAPU8.set(Module.prefsAnswer.subarray(0, size), out);
    Module.prefsAnswer = null;
});
// clang-format on

namespace Sys {
namespace {

constexpr const char* kPrefix = "adventure:";

std::string Answer(int length) {
    std::vector<char> bytes(static_cast<size_t>(length));
    prefs_answer_copy(bytes.data(), length);
    return std::string(bytes.begin(), bytes.end());
}

class BrowserPreferences final : public MemoryPreferences {
  protected:
    std::optional<PreferenceValue> Find(const std::string& key) override {
        Load();
        return MemoryPreferences::Find(key);
    }
    void Store(const std::string& key, const PreferenceValue& value) override {
        Load();
        MemoryPreferences::Store(key, value);
        nlohmann::json text;
        std::visit([&text](const auto& v) { text = v; }, value);
        Write(key, text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    }
    void Erase(const std::string& key) override {
        Load();
        MemoryPreferences::Erase(key);
        Write(key, nullptr);
    }

  private:
    bool loaded_ = false;
    bool usable_ = true;

    void Unusable(const std::string& why) {
        usable_ = false;
        Engine::Log::Warning(
            "The browser's local storage cannot be used ({0}); preferences are kept for this run "
            "only",
            why);
    }

    void Load() {
        if (loaded_) return;
        loaded_ = true;
        auto answer = nlohmann::json::parse(Answer(prefs_read_all(kPrefix)), nullptr, false);
        if (!answer.is_object() || !answer.contains("items") || !answer["items"].is_object()) {
            auto error = answer.is_object() ? answer.value("error", std::string()) : std::string();
            return Unusable(error.empty() ? std::string("no answer") : error);
        }
        for (auto& item : answer["items"].items()) {
            auto value =
                item.value().is_string()
                    ? nlohmann::json::parse(item.value().get<std::string>(), nullptr, false)
                    : nlohmann::json();
            if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
                value.get<int64_t>() <= INT32_MAX &&
                !(value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX))
                MemoryPreferences::Store(item.key(), static_cast<int32_t>(value.get<int64_t>()));
            else if (value.is_string())
                MemoryPreferences::Store(item.key(), value.get<std::string>());
            else
                Engine::Log::Warning(
                    "Preference '{0}' in the browser's local storage is neither a 32-bit integer "
                    "nor a text; it is "
                    "ignored",
                    item.key());
        }
    }

    void Write(const std::string& key, const char* value) {
        if (!usable_) return;
        int failed = prefs_write((kPrefix + key).c_str(), value);
        if (failed) Unusable(Answer(failed));
    }
};

}  // namespace

std::unique_ptr<Preferences> MakeBrowserPreferences() {
    return std::make_unique<BrowserPreferences>();
}

}  // namespace Sys
