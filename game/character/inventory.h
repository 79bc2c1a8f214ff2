// The inventory bar of the game scene: slots anchored to the top of the safe
// frame, opened and closed by its own button (a box collider and a picture on
// the inventory's own object).
//
// Items are kept at the front in the order they came: removing or merging
// closes the gaps by giving every occupied slot a fresh instance of its item, in
// order (Refresh). Adding opens the bar; with a highlight the new slot pulses,
// and a bar that was closed before closes again once the pulse has ended, unless
// a drag began meanwhile (it clears HideAfterhighlight). Opening and closing
// only show and hide pictures: slots and the items' colliders stay in place.
//
// The slots are initialised (colours, closed bar) at first activation, or at the
// first call that needs them when that comes earlier (a Screenplay that starts
// its level before the bar's first frame).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "game/core/config.h"
#include "game/core/links.h"
#include "game/data/types.h"
#include "game/services/user_input.h"

namespace Game::Data {

class ConfigInventory : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigInventory";
    std::string collectibleInventory;  // template instanced into a slot per held item
    const Engine::Sprite* buttonOpen = nullptr;
    const Engine::Sprite* buttonOpenRollover = nullptr;
    const Engine::Sprite* buttonClose = nullptr;
    const Engine::Sprite* buttonCloseRollover = nullptr;
    const Engine::Sprite* slot = nullptr;
    // Unlike a sprite's tint, a colour left out of the asset is zero (clear).
    Engine::Color slotDefaultColor{0, 0, 0, 0};
    Engine::Color slotHighlightColor{0, 0, 0, 0};
    float highlightDuration = 0;
    Engine::Vector2 containerVisible;
    Engine::Vector2 containerInvisible;
    Engine::Vector2 inventoryVisible;
    Engine::Vector2 inventoryInvisible;
    const Engine::AudioClip* soundButton = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("collectibleInventory", &ConfigInventory::collectibleInventory);
        f("buttonOpen", &ConfigInventory::buttonOpen);
        f("buttonOpenRollover", &ConfigInventory::buttonOpenRollover);
        f("buttonClose", &ConfigInventory::buttonClose);
        f("buttonCloseRollover", &ConfigInventory::buttonCloseRollover);
        f("slot", &ConfigInventory::slot);
        f("slotDefaultColor", &ConfigInventory::slotDefaultColor);
        f("slotHighlightColor", &ConfigInventory::slotHighlightColor);
        f("highlightDuration", &ConfigInventory::highlightDuration);
        f("containerVisible", &ConfigInventory::containerVisible);
        f("containerInvisible", &ConfigInventory::containerInvisible);
        f("inventoryVisible", &ConfigInventory::inventoryVisible);
        f("inventoryInvisible", &ConfigInventory::inventoryInvisible);
        f("soundButton", &ConfigInventory::soundButton);
    }
};

}  // namespace Game::Data

namespace Game {

class InventoryContainer;
class InventorySlot;

class Inventory : public IInventory, public GroundPressBlocker {
  public:
    static constexpr std::string_view kTypeName = "Game.Inventory";

    const Data::ConfigInventory* config = nullptr;  // authored
    // Close the bar again when the current highlight ends.
    bool HideAfterhighlight = false;
    Engine::Ref<InventoryContainer> container;
    std::vector<Engine::Ref<InventorySlot>> slot;  // in hierarchy order
    Engine::Ref<Engine::BoxCollider2D> buttonCollider;
    Engine::Ref<Engine::SpriteRenderer> buttonSprite;
    std::unique_ptr<UserInput> userInput;
    bool shown = false;

    template <typename F>
    static void Fields(F& f) {
        f("config", &Inventory::config);
    }

    void Awake() override;
    void Start() override;
    void Update() override;

    // IInventory.
    bool Add(const Data::ConfigCollectible* configCollectible, bool highlight) override;
    void Remove(const Data::ConfigCollectible* configCollectible) override;
    void Merge(const Data::ConfigCollectible* configDrag,
               const Data::ConfigCollectible* configTarget) override;
    void Show(bool status) override;
    void Visible(bool status) override;
    void Empty() override;
    int Length() const override { return static_cast<int>(slot.size()); }
    std::vector<const Data::ConfigCollectible*> Items() const override;

    // Pulses the first slot holding the item (the bar stays open after it).
    void Highlight(const Data::ConfigCollectible* configCollectible);
    // The end of a pulse: closes the bar if the pulse asked to and no drag
    // has cleared HideAfterhighlight since; clears it in every case.
    void AfterHighlight(bool hideAfter);
    void Refresh();

    // The item template of the configuration; empty without one.
    const std::string& CollectibleTemplate() const;

  private:
    void InitSlots();
    void UpdateButton();
    bool initialised_ = false;
};

}  // namespace Game
