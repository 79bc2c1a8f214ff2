// Checks of a content pack that the loader cannot make alone: the scene names
// that configuration assets hold as text (where a level starts, where a command
// navigates) must be in the build list, or the game would stop at that step;
// animation must fit together (clips, controllers, the objects that tracks
// name, the states that modules ask for, the operations that events call), or
// a picture would not move; modules must stand where they work, and commands
// name what they act on. CheckContent runs them all (`adventure --check`).
#pragma once

#include <string>
#include <string_view>

namespace Engine {
class Content;
class Scene;
}  // namespace Engine

namespace Game {

// One warning for each scene name that is empty or missing from the pack's
// build list, or that contains "Home" or "Game" (a screen so named would start
// the home screen or the game again when it loads), naming the asset's file
// and the field. Returns how many there were.
int CheckSceneReferences(Engine::Content& content);

// Every clip (a length above 0, events within it and naming an operation of
// the game, EventReceiver) and controller (states,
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
// AnimationStepper, which must be states of the controller of its animator
// that play those very clips (the modules play states by their clip's name).
int CheckSceneAnimation(const Engine::Scene& scene, std::string_view file);

// What the animation of one built scene calls on its objects: each operation a
// clip's event names needs the component that takes it on the animated object
// (an AnimationStepperHandler for Step_Ani, say); the home screen and the
// jingle need the states they play by name in their animator's controller.
int CheckSceneAnimationCalls(const Engine::Scene& scene, std::string_view file);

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

// The modules of one built scene where they must stand: every Target has a
// module on it or beneath it, an AnimationStepper's object is a direct child of
// its Target's object (its end reads the trigger there), an
// AnimationStepperHandler has an AnimationStepper at or above it (Step_Ani ends
// that one). One warning each, naming the file, the object and the component.
int CheckSceneModules(const Engine::Scene& scene, std::string_view file);

// The screens of one built scene (`name` is its scene name): a screen's scene
// name contains neither "Home" nor "Game", and the subjects of its local
// records (its targets' and its own, and its conditions' targets) are targets
// of that screen. One warning each; returns how many.
int CheckSceneScreens(const Engine::Scene& scene, std::string_view name, std::string_view file);

// The command records of every asset: an Overwrite, Step or Reset names its
// subject (a remote one its screen too), an Overwrite its property, a Create
// its item. A name the loader could not find was reported by it and is not
// reported again. One warning each, naming the file, the asset and the field.
int CheckCommandRecords(Engine::Content& content);

// Each line of the spoken lines' tables names a clip of the pack (rendered
// by the media build): one warning for each that does not; returns how many.
int CheckLineClips(Engine::Content& content);

// Scene files under scenes/ that the build list does not name: nothing can load them.
int CheckSceneFiles(Engine::Content& content);

// Everything above over a whole pack: loads every asset, builds every scene
// of the build list and runs each check, and checks the remote records'
// subjects against the targets of the screens the scenes show. Counts every
// warning and error logged meanwhile, the loader's own included.
struct CheckReport {
    int assets = 0;
    int scenes = 0;
    int problems = 0;
};
CheckReport CheckContent(Engine::Content& content);

// The animation event operations the game's components offer, and the short
// type name of the component that takes each (empty: no component does).
std::string EventReceiver(std::string_view operation);

}  // namespace Game
