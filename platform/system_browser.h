// The system's web browser, opened at an address (the portal's registration
// page of the settings menu).
//
// Only an "https://" address without blanks or control characters is opened;
// anything else is refused with a warning naming it. Natively the address goes
// to `xdg-open` as one argument of its own, started without a shell, its
// output sent to /dev/null and its end awaited off the main thread. In the
// browser it is `window.open`. Tests replace the launcher with a recording one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Sys {

// Starts a program from its argument vector (argv[0] looked up on PATH).
class Launcher {
  public:
    virtual ~Launcher() = default;
    // False, with `error` set, when the program could not be started.
    virtual bool Launch(const std::vector<std::string>& argv, std::string& error) = 0;
};

// Records what it was asked to start; starts nothing.
class RecordingLauncher : public Launcher {
  public:
    std::vector<std::vector<std::string>> launched;
    bool fail = false;  // answer as if the program could not be started
    bool Launch(const std::vector<std::string>& argv, std::string& error) override;
};

namespace SystemBrowser {
// An "https://" address with a host and no blanks or control characters.
bool IsOpenable(std::string_view url);
// The argument vector that opens `url` natively: {"xdg-open", url}.
std::vector<std::string> Command(const std::string& url);
// Opens `url`; false (with a warning) when it is refused or cannot be opened.
bool Open(const std::string& url);
// Replaces the native launcher (tests); null restores the built-in one.
// Returns the previous replacement.
Launcher* Use(Launcher* launcher);
#ifndef __EMSCRIPTEN__
// The native launcher: posix_spawnp, standard streams on /dev/null.
Launcher& BuiltInLauncher();
#endif
}  // namespace SystemBrowser

}  // namespace Sys
