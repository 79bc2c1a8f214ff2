// Pointer input: the mouse and touches, sampled once per frame.
//
// Backends (the window, the browser page, headless scripts) feed raw events at
// any time between frames; the World samples them at the start of each frame,
// so that every component sees the same pointer state for the whole frame.
// Positions are in screen pixels with the origin at the bottom left.
//
// Keys and typed text arrive the same way, as one ordered list of events per
// frame (so that "type, delete, type" within one frame keeps its order). The UI
// layer (engine/ui/ui.h) marks the pointer as its own at the start of a frame
// when a press began on a widget; the game's pointer readers then see nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/text.h"

namespace Engine {

// What kind of device the game runs on, as the game asks it.
enum class Device { Browser, Desktop, Touch };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The keys text editing needs; typed characters come as text, not as keys.
enum class Key { Backspace, Delete, Enter, Tab, Escape, Left, Right, Up, Down, Home, End };

// One key press (repeats included) or one typed code point, in arrival order.
struct KeyEvent {
    bool isText = false;
    Key key = Key::Enter;    // when !isText
    char32_t codepoint = 0;  // when isText
};

struct Touch {
    int fingerId = 0;
    Vector2 position;  // pixels
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    Device device = Device::Desktop;

    // ---- read by the game (this frame's state)
    Vector2 mousePosition() const { return mouse_; }
    bool GetMouseButtonDown() const { return wentDown_; }  // primary button, this frame
    bool GetMouseButton() const { return held_; }
    bool GetMouseButtonUp() const { return wentUp_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // In the order the fingers landed; index 0 is the first finger still down.
    // An index out of range reads as a finger at the origin that has just ended.
    const Touch& GetTouch(int index) const;

    // Keys pressed and text typed since the last sample, in order.
    const std::vector<KeyEvent>& keyEvents() const { return keys_; }
    bool GetKeyDown(Key key) const;
    std::u32string inputString() const;  // the typed code points only

    // True from the frame a press began on a UI widget until the frame it ends:
    // that press belongs to the UI and nothing beneath it should react.
    bool pointerCaptured() const { return captured_; }
    void SetPointerCaptured(bool captured) { captured_ = captured; }

    // ---- fed by backends, between frames
    void FeedMouseMove(Vector2 pixels) { pendingMouse_ = pixels; }
    void FeedMouseButton(bool down);
    void FeedTouchDown(int finger, Vector2 pixels);
    void FeedTouchMove(int finger, Vector2 pixels);
    void FeedTouchUp(int finger, Vector2 pixels);
    void FeedTouchCancel(int finger);
    bool IsFingerDown(int finger) const;
    void FeedKey(Key key) { pendingKeys_.push_back({false, key, 0}); }
    // Control characters, surrogates and values past U+10FFFF are not text: dropped.
    void FeedText(char32_t codepoint);
    void FeedText(std::string_view utf8);  // every code point of UTF-8 text

    // Turns the events fed since the last sample into this frame's state.
    void Sample();

  private:
    struct Finger {
        int id;
        Vector2 position;
        bool began = false;  // landed since the last sample
        bool moved = false;
        bool ended = false;  // lifted since the last sample
        bool canceled = false;
    };
    Finger* FindFinger(int id);

    Vector2 mouse_, pendingMouse_;
    bool held_ = false, wentDown_ = false, wentUp_ = false;
    bool pendingHeld_ = false;
    int pendingDowns_ = 0, pendingUps_ = 0;
    std::vector<Finger> fingers_;  // landing order
    std::vector<Touch> touches_;
    std::vector<KeyEvent> keys_, pendingKeys_;
    bool captured_ = false;
};

}  // namespace Engine

ENGINE_ENUM(Engine::Device, "Device", "Browser", "Desktop", "Touch");
ENGINE_ENUM(Engine::Key, "Key", "Backspace", "Delete", "Enter", "Tab", "Escape", "Left", "Right",
            "Up", "Down", "Home", "End");
ENGINE_ENUM(Engine::TouchPhase, "TouchPhase", "Began", "Moved", "Stationary", "Ended", "Canceled");
