#include "platform/host_page.h"

#include <algorithm>
#include <vector>

#include "engine/core/world_local.h"

namespace Sys {

std::unique_ptr<HostPage> MakeBuiltInHostPage();  // host_page_web.cpp, or below

#ifndef __EMSCRIPTEN__
std::unique_ptr<HostPage> MakeBuiltInHostPage() { return std::make_unique<HostPage>(); }
#endif

namespace {
// The page and the master volume are the program's: one of each for the whole
// process, whatever the Worlds in it.
HostPage* replacement = nullptr;

struct Entry {
    std::weak_ptr<void> alive;
    PageReceiver receiver;
};
// The receivers of the running World (engine/core/world_local.h): a page's call,
// which comes between frames, lands in the current World.
Engine::WorldLocal<std::vector<Entry>> receivers;
const PageReceiver* Latest() {
    std::vector<Entry>& list = receivers;
    std::erase_if(list, [](const Entry& e) { return e.alive.expired(); });
    return list.empty() ? nullptr : &list.back().receiver;
}

float volume = 1;
std::function<void(float)> follower;
}  // namespace

namespace Page {

HostPage& Current() {
    if (replacement) return *replacement;
    static std::unique_ptr<HostPage> builtIn = MakeBuiltInHostPage();
    return *builtIn;
}

HostPage* Use(HostPage* page) {
    HostPage* previous = replacement;
    replacement = page;
    return previous;
}

std::shared_ptr<void> Receive(PageReceiver receiver) {
    auto handle = std::make_shared<char>(0);
    receivers->push_back({handle, std::move(receiver)});
    return handle;
}

void SoundMute(const std::string& value) {
    if (const PageReceiver* r = Latest(); r && r->soundMute) {
        auto call = r->soundMute;  // the call may register or drop receivers
        call(value);
    }
}

void ContestFormClosed() {
    if (const PageReceiver* r = Latest(); r && r->contestFormClosed) {
        auto call = r->contestFormClosed;
        call();
    }
}

}  // namespace Page

namespace MasterVolume {
float Get() { return volume; }
void Set(float v) {
    // Out-of-range values are pulled in: 1.4 is stored and passed on as 1.
    volume = std::clamp(v, 0.0f, 1.0f);
    if (follower) follower(volume);
}
void Follow(std::function<void(float)> f) {
    follower = std::move(f);
    // A new follower hears the current volume at once, so it need not wait for the next Set.
    if (follower) follower(volume);
}
}  // namespace MasterVolume

}  // namespace Sys
