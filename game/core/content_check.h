// Checks of a content pack that the loader cannot make alone: the scene names
// that configuration assets hold as text (where a level starts, where a command
// navigates) must be in the build list, or the game would stop at that step;
// animation must fit together (clips, controllers, the objects that tracks
// name, the states that modules ask for), or a picture would not move.
#pragma once

#include <string_view>

namespace Engine {
class Content;
class Scene;
}

namespace Game {

// One warning for each scene name that is empty or missing from the pack's
// build list, or that contains "Home" or "Game" (a screen so named would start
// the home screen or the game again when it loads), naming the asset's file
// and the field. Returns how many there were.
int CheckSceneReferences(Engine::Content& content);

// Every clip (a length above 0, events within it) and controller (states,
// parameters and transitions that exist) of the pack, and the clips of every
// ConfigAnimationStepper, which must call "Step_Ani" or the stepper waits until
// skipped. One warning each, naming the file and the field; returns how many.
int CheckAnimationAssets(Engine::Content& content);

// The inventory's item template (named, and a file of the pack) and every
// collectible that accepts a merge partner but creates nothing, so that the
// merge would only lose the two items. One warning each; returns how many.
int CheckInventoryAssets(Engine::Content& content);

// The animation of one built scene (`file` is its content path): the track
// paths of each animator's clips, and the clips of each AnimationChanger and
// AnimationStepper, which must be states of the controller of its animator.
int CheckSceneAnimation(const Engine::Scene& scene, std::string_view file);

// The walking character of one built scene: each Puppet needs its config with a
// controller, an Animator and a 2D box collider on its object, and a Puppeteer
// at or above it; each Puppeteer needs a Puppet among its children and a Screen
// on its object; each Waypoint its config and a trigger collider on its object.
// One warning each, naming the file, the object and the field; returns how many.
int CheckSceneCharacter(const Engine::Scene& scene, std::string_view file);

// The targets of one built scene: each Target needs its configuration, and the
// names of the targets of one Screen must differ (the screen's saved state
// keys them by name; the second of a name would be ignored). One warning each,
// naming the file and the objects; returns how many.
int CheckSceneTargets(const Engine::Scene& scene, std::string_view file);

}  // namespace Game
