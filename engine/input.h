// Pointer input: the mouse and touches, sampled once per frame.
//
// Backends (the window, the browser page, headless scripts) feed raw events at
// any time between frames; the World samples them at the start of each frame,
// so that every component sees the same pointer state for the whole frame.
// Positions are in screen pixels with the origin at the bottom left.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/text.h"

namespace Engine {

// What kind of device the game runs on, as the game asks it.
enum class Platform { Browser, Desktop, Touch };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;  // pixels
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    Platform platform = Platform::Desktop;

    // ---- read by the game (this frame's state)
    Vector2 mousePosition() const { return mouse_; }
    bool GetMouseButtonDown() const { return wentDown_; }  // primary button, this frame
    bool GetMouseButton() const { return held_; }
    bool GetMouseButtonUp() const { return wentUp_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // In the order the fingers landed; index 0 is the first finger still down.
    // An index out of range reads as a finger at the origin that has just ended.
    const Touch& GetTouch(int index) const;

    // ---- fed by backends, between frames
    void FeedMouseMove(Vector2 pixels) { pendingMouse_ = pixels; }
    void FeedMouseButton(bool down);
    void FeedTouchDown(int finger, Vector2 pixels);
    void FeedTouchMove(int finger, Vector2 pixels);
    void FeedTouchUp(int finger, Vector2 pixels);
    void FeedTouchCancel(int finger);
    bool IsFingerDown(int finger) const;

    // Turns the events fed since the last sample into this frame's state.
    void Sample();

private:
    struct Finger {
        int id;
        Vector2 position;
        bool began = false;   // landed since the last sample
        bool moved = false;
        bool ended = false;   // lifted since the last sample
        bool canceled = false;
    };
    Finger* FindFinger(int id);

    Vector2 mouse_, pendingMouse_;
    bool held_ = false, wentDown_ = false, wentUp_ = false;
    bool pendingHeld_ = false;
    int pendingDowns_ = 0, pendingUps_ = 0;
    std::vector<Finger> fingers_;  // landing order
    std::vector<Touch> touches_;
};

}  // namespace Engine

ENGINE_ENUM(Engine::Platform, "Platform", "Browser", "Desktop", "Touch");
ENGINE_ENUM(Engine::TouchPhase, "TouchPhase", "Began", "Moved", "Stationary", "Ended", "Canceled");
