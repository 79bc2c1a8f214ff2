// Registers every component and asset type of the platform kit with the engine.
#pragma once

namespace Tamvoro {
void RegisterTypes();
}
