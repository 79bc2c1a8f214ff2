// Marks the object under the inventory bar that holds its slots; the inventory
// finds it at creation. It carries no behaviour of its own.
#pragma once

#include <string_view>

#include "engine/core/object.h"

namespace Game {

class InventoryContainer : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.InventoryContainer";
};

}  // namespace Game
