#include "platform/system_browser.h"

#include "engine/base/log.h"
#include "platform/replaceable.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;
#endif

namespace Sys {

bool RecordingLauncher::Launch(const std::vector<std::string>& argv, std::string& error) {
    // Recorded before the outcome is decided, so a refused start is listed too.
    launched.push_back(argv);
    if (fail) error = "refused by the test";
    return !fail;
}

namespace {

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(void, OpenWindow, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});
// clang-format on

// The page opens the address (the command's last word) in a new tab.
class WindowLauncher : public Launcher {
  public:
    bool Launch(const std::vector<std::string>& argv, std::string&) override {
        OpenWindow(argv.back().c_str());
        return true;
    }
};
#else
// posix_spawnp, never a shell: the address stays one argument whatever it holds.
// The child's standard streams are /dev/null, so its chatter never mixes with
// the game's log; a thread of its own waits for its end, so no zombie is left
// and the frame never waits.
class SpawnLauncher : public Launcher {
  public:
    bool Launch(const std::vector<std::string>& argv, std::string& error) override {
        if (argv.empty()) {
            error = "nothing to start";
            return false;
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

        pid_t pid = 0;
        int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (failed) {
            error = std::strerror(failed);
            return false;
        }
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    }
};

#endif

std::unique_ptr<Launcher> MakeBuiltIn() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<WindowLauncher>();
#else
    return std::make_unique<SpawnLauncher>();
#endif
}

Replaceable<Launcher> launchers{&MakeBuiltIn};

}  // namespace

namespace SystemBrowser {

bool IsOpenable(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    // substr clamps to the length, so a shorter text compares unequal instead of throwing, and the
    // size check keeps the index below in range.
    if (url.substr(0, scheme.size()) != scheme || url.size() == scheme.size()) return false;
    if (url[scheme.size()] == '/') return false;  // no host
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for blanks.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

std::vector<std::string> Command(const std::string& url) { return {"xdg-open", url}; }

bool Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Engine::Log::Warning(
            "The address '{0}' is not opened in the browser: only https addresses are", url);
        return false;
    }
    std::string error;
    if (!launchers.Current().Launch(Command(url), error)) {
        Engine::Log::Warning("The browser cannot be opened at '{0}': {1}", url, error);
        return false;
    }
    return true;
}

#ifndef __EMSCRIPTEN__
Launcher& BuiltInLauncher() { return launchers.BuiltIn(); }
#endif

Launcher* Use(Launcher* launcher) { return launchers.Use(launcher); }

}  // namespace SystemBrowser
}  // namespace Sys
