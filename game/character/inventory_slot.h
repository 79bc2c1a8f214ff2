// One place of the inventory bar: its own picture (tinted, and pulsed when an
// item arrives) and at most one item, a child instance of the collectible
// template. The slot never moves; the bar shows and hides its pictures.
//
// The pulse: to highlightColor over highlightDuration (circular ease-out), back
// to defaultColor (circular ease-in), then a hold of the default colour (after
// 1 s when the inventory was closed before the pulse), after which the inventory
// may close again (Inventory::AfterHighlight). A new pulse stops the old one.
#pragma once

#include <string_view>

#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "engine/core/visual.h"
#include "engine/tween/tween.h"
#include "game/core/config.h"

namespace Game {

class Collectible;
class Inventory;

class InventorySlot : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.InventorySlot";

    Engine::Ref<Inventory> inventory;
    Engine::Ref<Collectible> collectibleInstance;        // a child of the slot, or none
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;  // on the slot's own object
    // Copied from the inventory's configuration by Init.
    Engine::Color defaultColor;
    Engine::Color highlightColor;
    float highlightDuration = 0;

    void Awake() override;

    // Takes the colours and the duration of the inventory's configuration and
    // tints the slot with its default colour.
    void Init(Inventory& owner);
    // Replaces the slot's item by a fresh instance of `collectibleTemplate` made
    // for `config`. False (the slot left empty) when no item could be made.
    bool Insert(const Data::ConfigCollectible* config, const std::string& collectibleTemplate);
    void Remove();
    // The slot's picture and its item's picture.
    void Visible(bool status);
    void Highlight(bool status, bool hideAfter);
    void Suppress(bool hideAfter);
    void AfterHighlight(bool hideAfter);
    // The configuration of the item in the slot, or none when it is empty.
    const Data::ConfigCollectible* Config() const;

  private:
    // A colour change of the slot's picture; without a picture the chain still
    // runs on time, so the inventory still closes after it.
    Engine::Tween ColorStep(Engine::Color to, float duration);
    void StopPulse();
};

}  // namespace Game
