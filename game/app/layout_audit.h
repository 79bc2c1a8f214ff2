// The layout audit (`adventure --audit`): whether a child's finger can press
// everything the pack offers, on every window shape families play on.
//
// Every screen of the pack is opened as in play (the game scene "2 Game"
// first, the screen beside it, the inventory bar filled to its capacity from
// its own item template), and the home screen after its intro, once on a fresh
// device (Play) and once on one that reached a later level (Continue, Again),
// each at 4:3, 16:10, 16:9, 19.5:9 and 21:9. The pressable things are then
// measured in design units (the 16 x 9 frame as the safe frame fits it):
//
//   - each must measure at least kMinPressSide on its shorter side;
//   - pressable neighbours must stand at least kMinPressGap apart (overlapping
//     counts as too close), the dashboard's against the screen's too;
//   - each must lie wholly inside the visible picture: the fitted frame, or a
//     scrolling screen's whole width.
//
// Pressable is what a component of the game reads the pointer on: a target's
// module collider when the target is pressed or takes drops, a collectible, the
// inventory's button, the home, settings, back and skip buttons, the micro
// games' controls (their buttons, tiles, dials, the hideout and the rake, the
// slider), and the UI's buttons. Colliders nothing reads the pointer on are
// not (walk areas, walls, the character, waypoints, the start collider of a
// micro game that starts by itself, a catch area that only receives a drag).
// Home buttons the home screen parks off the frame (those it does not offer)
// are not counted.
#pragma once

#include <string>
#include <vector>

namespace Engine {
class Content;
}

namespace Game {

constexpr float kMinPressSide = 1.05f;  // design units: about 44 pt on a 6-inch phone
constexpr float kMinPressGap = 0.1f;    // design units between pressable neighbours

// A window shape the audit lays the pack out in.
struct AuditAspect {
    const char* name;   // "4:3"
    int width, height;  // pixels
};
const std::vector<AuditAspect>& AuditAspects();

struct AuditReport {
    int scenes = 0;    // screens and home layouts laid out
    int things = 0;    // pressable things measured (each once per layout and aspect)
    int findings = 0;  // warning lines written
};

// Lays out and measures the whole pack as described above: one warning
// ("Audit: ...") for each finding, identical findings across aspects (and
// across screens, for the dashboard's own) merged into one line. The user's
// preference store is not touched: the audit plays on a store of its own.
AuditReport AuditLayout(Engine::Content& content);

}  // namespace Game
