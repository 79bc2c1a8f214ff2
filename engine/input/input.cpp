#include "engine/input/input.h"

#include <algorithm>

#include "engine/base/utf8.h"

namespace Engine {

void Input::FeedMouseButton(bool down) {
    if (down == pendingHeld_) return;
    pendingHeld_ = down;
    if (down)
        ++pendingDowns_;
    else
        ++pendingUps_;
}

Input::Finger* Input::FindFinger(int id) {
    // The newest finger of that id: an id may land again after lifting.
    for (auto it = fingers_.rbegin(); it != fingers_.rend(); ++it)
        if (it->id == id && !it->ended && !it->canceled) return &*it;
    return nullptr;
}

const Touch& Input::GetTouch(int index) const {
    static const Touch none{-1, {}, TouchPhase::Ended};
    if (index < 0 || index >= touchCount()) return none;
    return touches_[static_cast<size_t>(index)];
}

bool Input::IsFingerDown(int finger) const {
    return const_cast<Input*>(this)->FindFinger(finger) != nullptr;
}

void Input::FeedTouchDown(int finger, Vector2 pixels) {
    if (Finger* f = FindFinger(finger)) {  // a second landing of the same finger: a move
        f->position = pixels;
        f->moved = true;
        return;
    }
    fingers_.push_back({finger, pixels, true, false, false, false});
}

void Input::FeedTouchMove(int finger, Vector2 pixels) {
    if (Finger* f = FindFinger(finger)) {
        f->moved = f->moved || !(f->position == pixels);
        f->position = pixels;
    }
}

void Input::FeedTouchUp(int finger, Vector2 pixels) {
    if (Finger* f = FindFinger(finger)) {
        f->position = pixels;
        f->ended = true;
    }
}

void Input::FeedTouchCancel(int finger) {
    if (Finger* f = FindFinger(finger)) f->canceled = true;
}

void Input::FeedText(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return;
    pendingKeys_.push_back({true, Key::Enter, cp});
}

void Input::FeedText(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) FeedText(Utf8::Next(utf8, i));
}

bool Input::GetKeyDown(Key key) const {
    for (const KeyEvent& e : keys_)
        if (!e.isText && e.key == key) return true;
    return false;
}

std::u32string Input::inputString() const {
    std::u32string out;
    for (const KeyEvent& e : keys_)
        if (e.isText) out += e.codepoint;
    return out;
}

void Input::Sample() {
    keys_.swap(pendingKeys_);
    pendingKeys_.clear();
    mouse_ = pendingMouse_;
    bool down = pendingDowns_ > 0, up = pendingUps_ > 0;
    pendingDowns_ = pendingUps_ = 0;
    if (down && up && !pendingHeld_) {
        // Pressed and released between two frames: the press shows this frame,
        // the release the next, so that nobody misses the click.
        wentDown_ = true;
        wentUp_ = false;
        held_ = true;
        pendingUps_ = 1;
    } else {
        wentDown_ = down;
        wentUp_ = up && !pendingHeld_;
        held_ = pendingHeld_;
    }

    // Fingers that ended or were canceled last frame are gone now.
    touches_.clear();
    std::vector<Finger> next;
    for (auto& f : fingers_) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        if (f.began) {
            t.phase = TouchPhase::Began;  // ends or cancels show from the next frame
        } else if (f.canceled) {
            t.phase = TouchPhase::Canceled;
        } else if (f.ended) {
            t.phase = TouchPhase::Ended;
        } else {
            t.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        touches_.push_back(t);
        bool gone = !f.began && (f.ended || f.canceled);
        if (!gone) {
            Finger kept = f;
            kept.began = false;
            kept.moved = false;
            next.push_back(kept);
        }
    }
    fingers_ = std::move(next);
}

}  // namespace Engine
