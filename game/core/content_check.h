// Checks of a content pack that the loader cannot make alone: the scene names
// that configuration assets hold as text (where a level starts, where a command
// navigates) must be in the build list, or the game would stop at that step.
#pragma once

namespace Engine {
class Content;
}

namespace Game {

// One warning for each scene name that is empty or missing from the pack's
// build list, naming the asset's file and the field. Returns how many there were.
int CheckSceneReferences(Engine::Content& content);

}  // namespace Game
