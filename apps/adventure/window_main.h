// The game's window and off-screen screenshots: the GLFW window and the GL
// renderer, handed to the runner by main().
#pragma once

#include "apps/adventure/runner.h"

namespace Adventure {

Backends DesktopBackends();

// Draws the world as it is now into an off-screen framebuffer of the options'
// size and writes it as PNG to `path`; false with the reason.
bool DrawToPng(Engine::World& world, int width, int height, const std::string& path,
               std::string& error);

}  // namespace Adventure
