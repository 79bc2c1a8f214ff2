#include "platform/host_page.h"

#include <algorithm>
#include <vector>

namespace Sys {

std::unique_ptr<HostPage> MakeBuiltInHostPage();  // host_page_web.cpp, or below

#ifndef __EMSCRIPTEN__
std::unique_ptr<HostPage> MakeBuiltInHostPage() { return std::make_unique<HostPage>(); }
#endif

namespace {
HostPage* replacement = nullptr;

struct Entry {
    std::weak_ptr<void> alive;
    PageReceiver receiver;
};
std::vector<Entry>& Receivers() {
    static std::vector<Entry> receivers;
    return receivers;
}
const PageReceiver* Latest() {
    auto& list = Receivers();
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
    Receivers().push_back({handle, std::move(receiver)});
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
    volume = std::clamp(v, 0.0f, 1.0f);
    if (follower) follower(volume);
}
void Follow(std::function<void(float)> f) {
    follower = std::move(f);
    if (follower) follower(volume);
}
}  // namespace MasterVolume

}  // namespace Sys
