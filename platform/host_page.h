// The hosting page: the web page that embeds the browser build.
//
// The game calls the page by name (UnityAppReady, GetToken, GetTargetServer,
// GetAppConfig, ShowContestForm) and the page calls back into the game
// (SoundMute, ContestFormClosed). Off the browser the page is absent: the
// getters return the empty string and the calls do nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Sys {

class HostPage {
  public:
    virtual ~HostPage() = default;
    // True when the program runs as the browser build inside a hosting page.
    virtual bool Embedded() const { return false; }
    virtual void AppReady() {}
    virtual std::string GetToken() { return {}; }
    virtual std::string GetTargetServer() { return {}; }
    virtual std::string GetAppConfig() { return {}; }
    virtual void ShowContestForm(int /*score*/) {}
};

// Receives the page's calls into the game. The latest receiver still alive of the
// running World gets them (the startup object while the startup scene is shown,
// then the host): a receiver belongs to the World it was registered in.
struct PageReceiver {
    std::function<void(const std::string&)> soundMute;
    std::function<void()> contestFormClosed;
};

namespace Page {
// The page of this build (browser: the real one; elsewhere: absent), unless replaced.
HostPage& Current();
HostPage* Use(HostPage* page);  // tests; null restores the built-in one

// Registers a receiver until the returned handle is dropped.
std::shared_ptr<void> Receive(PageReceiver receiver);
// What the page's calls land on (the web build's exports call these).
void SoundMute(const std::string& value);
void ContestFormClosed();
}  // namespace Page

// The game's master output volume, 0..1. The audio backend follows it.
namespace MasterVolume {
float Get();
void Set(float volume);
// Called with the new volume on every change; one follower (the audio backend).
void Follow(std::function<void(float)> follower);
}  // namespace MasterVolume

}  // namespace Sys
