// The pointer, in world units of the 16 x 9 design frame: mouse X Y, down, up,
// click X Y, tap NAME, drag NAME TO, touch X Y, touch2 X Y, lift, lift2, cancel.
#include <cmath>
#include <string>
#include <vector>

#include "apps/adventure/script/aim.h"
#include "apps/adventure/script/command.h"
#include "apps/adventure/script/line.h"
#include "engine/core/camera.h"
#include "engine/physics2d/physics2d.h"

namespace Adventure {

namespace {

// X Y of the design frame, as the pixel the pointer goes to.
bool ReadPoint(const Call& c, Engine::Vector2& px) {
    std::vector<std::string> words = Words(c.arg);
    double x, y;
    if (words.size() != 2 || !ParseFloat(words[0], x) || !ParseFloat(words[1], y) ||
        std::abs(x) > 1e6 || std::abs(y) > 1e6)
        return c.Fail(c.command + " needs X Y in world units, not '" + c.arg + "'");
    px = Engine::WorldToScreen(c.world, DesignToWorld(x, y));
    return true;
}

bool NoArgument(const Call& c) {
    if (c.arg.empty()) return true;
    return c.Fail(c.command + " takes nothing, not '" + c.arg + "'");
}

// Lands the finger there, or moves it there when it is down.
void PlaceFinger(const Call& c, int id, Engine::Vector2 px) {
    Engine::Input& in = c.world.input;
    c.state.fingers[id] = px;
    if (in.IsFingerDown(id))
        in.FeedTouchMove(id, px);
    else
        in.FeedTouchDown(id, px);
}

bool LiftFinger(const Call& c, int id, bool cancel) {
    Engine::Input& in = c.world.input;
    if (!in.IsFingerDown(id)) return c.Fail(c.command + ": that finger is not down");
    if (cancel)
        in.FeedTouchCancel(id);
    else
        in.FeedTouchUp(id, c.state.fingers[id]);
    return true;
}

// Moves the mouse there, presses, runs one frame, releases.
void Press(const Call& c, Engine::Vector2 px) {
    Engine::Input& in = c.world.input;
    in.FeedMouseMove(px);
    in.FeedMouseButton(true);
    c.Frames(1);
    in.FeedMouseButton(false);
}

bool Mouse(const Call& c) {
    Engine::Vector2 px;
    if (!ReadPoint(c, px)) return false;
    c.world.input.FeedMouseMove(px);
    return true;
}

template <bool pressed>
bool Button(const Call& c) {
    if (!NoArgument(c)) return false;
    c.world.input.FeedMouseButton(pressed);
    return true;
}

bool Click(const Call& c) {
    Engine::Vector2 px;
    if (!ReadPoint(c, px)) return false;
    Press(c, px);
    return true;
}

bool Tap(const Call& c) {
    Engine::Vector2 px;
    if (c.arg.empty()) return c.Fail("tap needs the name of an object");
    if (!AimPoint(c.world, c.arg, px))
        return c.Fail("tap: no object named '" + c.arg + "' with an enabled collider");
    // No finger or mouse reaches what lies beyond the screen's edge.
    if (!OnScreen(c.world, px)) return c.Fail("tap: '" + c.arg + "' is off the screen");
    // On a touch device a tap is a finger; elsewhere a click.
    Engine::Input& in = c.world.input;
    if (in.device != Engine::Device::Touch) {
        Press(c, px);
        return true;
    }
    if (in.IsFingerDown(0)) return c.Fail("tap: the first finger is already down");
    PlaceFinger(c, 0, px);
    c.Frames(1);
    in.FeedTouchUp(0, px);
    return true;
}

// Where a drag ends, in world units: the second name's collider, or X Y.
bool DropPoint(const Call& c, const std::vector<std::string>& words, Engine::Vector2& end) {
    double x, y;
    if (words.size() == 2) {
        Engine::Collider2D* drop = LiveCollider(c.world, words[1]);
        if (!drop)
            return c.Fail("drag: no object named '" + words[1] + "' with an enabled collider");
        end = drop->Center();
    } else if (words.size() == 3 && ParseFloat(words[1], x) && ParseFloat(words[2], y) &&
               std::abs(x) < 1e6 && std::abs(y) < 1e6) {
        end = DesignToWorld(x, y);
    } else {
        return c.Fail("drag needs NAME and then a NAME or X Y, not '" + c.arg + "'");
    }
    return true;
}

// Presses at `start` (world units), moves to `end` in steps a hand makes (one
// a frame, a dozen over the way), releases there: a finger on a touch device.
void Carry(const Call& c, Engine::Vector2 start, Engine::Vector2 end) {
    Engine::Input& in = c.world.input;
    const bool touch = in.device == Engine::Device::Touch;
    auto at = [&](float t) { return Engine::WorldToScreen(c.world, start + (end - start) * t); };
    constexpr int kSteps = 12;
    if (touch) {
        in.FeedTouchDown(0, at(0));
    } else {
        in.FeedMouseMove(at(0));
        in.FeedMouseButton(true);
    }
    c.Frames(1);
    for (int i = 1; i <= kSteps; ++i) {
        Engine::Vector2 px = at(static_cast<float>(i) / kSteps);
        if (touch)
            in.FeedTouchMove(0, px);
        else
            in.FeedMouseMove(px);
        c.Frames(1);
    }
    if (touch)
        in.FeedTouchUp(0, at(1));
    else
        in.FeedMouseButton(false);
    c.state.fingers[0] = at(1);
}

// drag NAME TO: from the object's collider to TO, an object's name or X Y.
bool Drag(const Call& c) {
    std::vector<std::string> words = Words(c.arg);
    Engine::Collider2D* grip = words.empty() ? nullptr : LiveCollider(c.world, words[0]);
    if (!grip)
        return c.Fail("drag: no object named '" + (words.empty() ? "" : words[0]) +
                      "' with an enabled collider");
    Engine::Vector2 end;
    if (!DropPoint(c, words, end)) return false;
    const Engine::Input& in = c.world.input;
    if (in.device == Engine::Device::Touch && in.IsFingerDown(0))
        return c.Fail("drag: the first finger is already down");
    Carry(c, grip->Center(), end);
    return true;
}

template <int finger>
bool Touch(const Call& c) {
    Engine::Vector2 px;
    if (!ReadPoint(c, px)) return false;
    PlaceFinger(c, finger, px);
    return true;
}

template <int finger>
bool Lift(const Call& c) {
    return NoArgument(c) && LiftFinger(c, finger, false);
}

bool Cancel(const Call& c) { return NoArgument(c) && LiftFinger(c, 0, true); }

constexpr Command kCommands[] = {
    {"mouse", Mouse},  {"down", Button<true>}, {"up", Button<false>}, {"click", Click},
    {"tap", Tap},      {"drag", Drag},         {"touch", Touch<0>},   {"touch2", Touch<1>},
    {"lift", Lift<0>}, {"lift2", Lift<1>},     {"cancel", Cancel},
};

}  // namespace

std::span<const Command> PointerCommands() { return kCommands; }

}  // namespace Adventure
