#include "game/character/inventory_slot.h"

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "game/character/collectible.h"
#include "game/character/inventory.h"

namespace Game {

using Engine::Log;
using Engine::Tweens;

namespace {
// How long the default colour is held before a bar that the pulse opened closes.
constexpr float kHideAfterDelay = 1;
}  // namespace

void InventorySlot::Awake() {
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    if (!spriteRenderer)
        Log::Warning(
            "Inventory slot '{0}' has no sprite renderer: it shows no picture and no pulse",
            object().name);
}

void InventorySlot::Init(Inventory& owner) {
    inventory = &owner;
    // Without a configuration the fields keep their initial values, so highlightDuration stays 0.
    if (const Data::ConfigInventory* c = owner.config) {
        defaultColor = c->slotDefaultColor;
        highlightColor = c->slotHighlightColor;
        highlightDuration = c->highlightDuration;
    }
    if (spriteRenderer) spriteRenderer->color = defaultColor;
}

bool InventorySlot::Insert(const Data::ConfigCollectible* config,
                           const std::string& collectibleTemplate) {
    Remove();
    if (!config || collectibleTemplate.empty()) return false;
    Engine::Object* instance = world().Instantiate(collectibleTemplate, object());
    if (!instance) return false;  // the content names the problem
    Collectible* item = instance->GetComponent<Collectible>();
    if (!item) {
        Log::Warning(
            "Template '{0}' of the inventory has no Collectible on its own object; '{1}' "
            "cannot be put into slot '{2}'",
            collectibleTemplate, config->name, object().name);
        world().Destroy(*instance);
        return false;
    }
    item->config = config;
    item->inventory = inventory;
    instance->name = config->name;
    collectibleInstance = item;
    // The picture now, not at the item's first frame: a refreshed bar would
    // otherwise be drawn empty for a frame.
    item->ShowGraphics();
    // A bar that is closed keeps its new item hidden as well.
    if (Inventory* owner = inventory.Get(); owner && item->Sprite)
        item->Sprite->enabled = owner->shown;
    return true;
}

void InventorySlot::Remove() {
    if (Collectible* item = collectibleInstance.Get()) world().Destroy(item->object());
    collectibleInstance.Reset();
}

void InventorySlot::Visible(bool status) {
    if (spriteRenderer) spriteRenderer->enabled = status;
    if (Collectible* item = collectibleInstance.Get(); item && item->Sprite)
        item->Sprite->enabled = status;
}

const Data::ConfigCollectible* InventorySlot::Config() const {
    Collectible* item = collectibleInstance.Get();
    return item ? item->config : nullptr;
}

void InventorySlot::StopPulse() {
    // ColorStep runs on the renderer or, without one, on the slot itself, so both targets are
    // cleared.
    if (spriteRenderer) Tweens::Kill(*spriteRenderer);
    Tweens::Kill(*this);
}

Engine::Tween InventorySlot::ColorStep(Engine::Color to, float duration) {
    if (Engine::SpriteRenderer* picture = spriteRenderer.Get())
        return Tweens::ColorTo(*picture, to, duration);
    return Tweens::Value(*this, 0, 1, duration, [](float) {});
}

void InventorySlot::Highlight(bool status, bool hideAfter) {
    // Stopped in both cases, or an older chain would go on tinting the slot and report to the
    // inventory.
    StopPulse();
    if (!status) {
        if (spriteRenderer) spriteRenderer->color = defaultColor;
        return;
    }
    ColorStep(highlightColor, highlightDuration)
        .SetEase(Engine::Ease::OutCirc)
        .OnComplete([this, hideAfter] { Suppress(hideAfter); });
}

void InventorySlot::Suppress(bool hideAfter) {
    ColorStep(defaultColor, highlightDuration)
        .SetEase(Engine::Ease::InCirc)
        .OnComplete([this, hideAfter] { AfterHighlight(hideAfter); });
}

void InventorySlot::AfterHighlight(bool hideAfter) {
    // The colour is already the default, so this step only waits. With a highlightDuration of 0.5
    // the inventory is told 0.5 s after the fade back, or 1.5 s with hideAfter.
    ColorStep(defaultColor, highlightDuration)
        .SetDelay(hideAfter ? kHideAfterDelay : 0)
        .OnComplete([this, hideAfter] {
            if (Inventory* owner = inventory.Get()) owner->AfterHighlight(hideAfter);
        });
}

}  // namespace Game
