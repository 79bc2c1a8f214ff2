// The game program: its options to a world, the frame loop, screenshots, and
// the script interpreter (apps/adventure/script/) for headless runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "apps/adventure/options.h"
#include "apps/adventure/script/script_runner.h"
#include "engine/base/log.h"
#include "engine/core/world.h"

namespace Adventure {

// What the program can show beyond headless runs; main() fills in what its
// build has (the window and the GL renderer are not part of the runner).
struct Backends {
    // Plays in a window until it closes (or --frames ran); false when no window
    // opens, with the reason in `error`.
    std::function<bool(Engine::World&, const Options&, std::string& error)> window;
    // Draws the world as it is now, off screen, into the PNG file; false with the reason.
    std::function<bool(Engine::World&, const Options&, std::string& error)> screenshot;
};

// Runs fixed 1/60 s frames until the first screen is up: the draw list holds
// something and no scene came or went in the last frame (the game scene loads
// its first screen additively a frame later). At most `maxFrames`; returns how
// many ran. The window runs these before it opens, so that the first screen's
// pictures can be decoded while the window and its GL context are made.
int RunToFirstScreen(Engine::World& world, int maxFrames);

// While it lives, the platform's master volume (the page's mute button) is the
// world's master volume.
class MasterVolumeLink {
  public:
    explicit MasterVolumeLink(Engine::World& world);
    ~MasterVolumeLink();
    MasterVolumeLink(const MasterVolumeLink&) = delete;
    MasterVolumeLink& operator=(const MasterVolumeLink&) = delete;
};

// Registers every component and asset type of the game and the kit, and
// connects the game to the kit (whether a player is logged in).
void RegisterAll();

// The whole program; returns the exit status: 0, 1 when a script line, the
// check or the screenshot failed, 2 when it cannot start (a bad option, an unusable content pack,
// a first scene that is not in the build or whose file cannot be built).
int Main(const std::vector<std::string>& args, const Backends& backends = {});

}  // namespace Adventure
