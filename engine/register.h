// The engine's own types (renderers, media, colliders, animation, UI) in the
// registry: one call at start-up, before any content is read.
#pragma once

namespace Engine {
void RegisterEngineTypes();
}
