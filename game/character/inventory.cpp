#include "game/character/inventory.h"

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "game/character/inventory_container.h"
#include "game/character/inventory_slot.h"
#include "game/core/screenplay.h"
#include "game/services/safe_frame.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;

namespace {
// CollectibleTemplate returns a reference, so its fallback must be an object that outlives the
// call.
const std::string kNoTemplate;
}  // namespace

void Inventory::Awake() {
    if (!config)
        Log::Warning("Config of Inventory '{0}' is undefined!", object().name);
    else if (config->collectibleInventory.empty())
        Log::Warning(
            "Inventory '{0}' has no collectible template (collectibleInventory): no item can "
            "be put into it",
            object().name);
    container = object().GetComponentInChildren<InventoryContainer>();
    slot.clear();
    for (InventorySlot* s : object().GetComponentsInChildren<InventorySlot>()) slot.emplace_back(s);
    buttonCollider = GetComponent<Engine::BoxCollider2D>();
    buttonSprite = GetComponent<Engine::SpriteRenderer>();
    if (!buttonCollider)
        Log::Warning(
            "Inventory '{0}' has no BoxCollider2D on its own object: its button cannot be pressed",
            object().name);
    if (!buttonSprite)
        Log::Warning(
            "Inventory '{0}' has no SpriteRenderer on its own object: its button shows no picture",
            object().name);
    userInput = std::make_unique<UserInput>(world());
}

void Inventory::Start() { InitSlots(); }

// Must come after Awake, which fills the slot list, since the flag lets the loop run only once.
// The flag is set before the loop, so a call back into the bar during Init would not start it
// again.
void Inventory::InitSlots() {
    if (initialised_) return;
    initialised_ = true;
    for (auto& s : slot)
        if (InventorySlot* one = s.Get()) one->Init(*this);
    Show(false);  // closed from the start, so no sound
}

const std::string& Inventory::CollectibleTemplate() const {
    return config ? config->collectibleInventory : kNoTemplate;
}

void Inventory::Update() {
    // The bar is laid out in design units, like the screens: at the frame's top
    // and at its scale, it stays inside the picture at every aspect.
    if (SafeFrame* frame = SafeFrame::SI) {
        object().transform.localPosition = frame->Top();
        SafeFrame::Fit(object());
    }
    if (!config) return;  // inert: no pictures and no sound for its button
    UpdateButton();
}

// Needs a config, which Update has checked. The picture is chosen before the press is handled, so
// a toggle shows on the button in the next frame.
void Inventory::UpdateButton() {
    Engine::Object& self = object();
    bool over = userInput->Rollover(self);
    if (Engine::SpriteRenderer* picture = buttonSprite.Get()) {
        if (shown)
            picture->sprite = over ? config->buttonCloseRollover : config->buttonClose;
        else
            picture->sprite = over ? config->buttonOpenRollover : config->buttonOpen;
    }
    if (userInput->Press(self)) Show(!shown);
}

// Returns false for a null item, a full bar or a failed insert, and in those cases neither opens
// the bar nor plays a sound.
bool Inventory::Add(const Data::ConfigCollectible* configCollectible, bool highlight) {
    InitSlots();
    if (!configCollectible) return false;
    InventorySlot* free = nullptr;
    for (auto& s : slot)
        if (InventorySlot* one = s.Get(); one && !one->Config()) {
            free = one;
            break;
        }
    if (!free) return false;
    if (!free->Insert(configCollectible, CollectibleTemplate())) return false;
    if (highlight) {
        // The old value of shown must be read here and for HideAfterhighlight before Show(true)
        // overwrites it. From a closed bar both become true and the pulse's end closes it again;
        // from an open bar both are false and it stays open.
        free->Highlight(true, !shown);
        if (Speaker* speaker = Screenplay::TheSpeaker()) {
            speaker->PlayOneShot(Type::Mix::Collectible, configCollectible->soundGrab);
            speaker->Play(Type::Mix::Voice, configCollectible->voiceGrab);
        }
    }
    HideAfterhighlight = !shown;
    Show(true);
    return true;
}

void Inventory::Remove(const Data::ConfigCollectible* configCollectible) {
    InitSlots();
    // There is no break: every slot holding this configuration is emptied, duplicates included.
    for (auto& s : slot)
        if (InventorySlot* one = s.Get(); one && one->Config() == configCollectible) one->Remove();
    Refresh();
}

void Inventory::Refresh() {
    InitSlots();
    // The list is taken before any slot changes, because the loop overwrites the slots it was read
    // from. Slots holding A, nothing, C give the list A, C; slot 0 gets A, slot 1 gets C and slot
    // 2 is cleared.
    const std::vector<const Data::ConfigCollectible*> held = Items();
    for (size_t j = 0; j < slot.size(); ++j) {
        InventorySlot* one = slot[j].Get();
        if (!one) continue;
        if (j < held.size())
            one->Insert(held[j], CollectibleTemplate());
        else
            one->Remove();
    }
}

// With A in slot 0 and B in slot 1, where B creates C, merging A into B puts C into slot 1,
// empties slot 0, and Refresh then moves C to slot 0.
void Inventory::Merge(const Data::ConfigCollectible* configDrag,
                      const Data::ConfigCollectible* configTarget) {
    InitSlots();
    const Data::ConfigCollectible* created = configTarget ? configTarget->create : nullptr;
    for (auto& s : slot) {
        InventorySlot* one = s.Get();
        if (!one || !configTarget || one->Config() != configTarget) continue;
        if (!created) {
            // Nothing to make: both items stay, back in their slots.
            Log::Warning("Collectible '{0}' accepts '{1}' but creates nothing; they do not merge",
                         configTarget->name, configDrag ? configDrag->name : std::string());
            break;
        }
        one->Insert(created, CollectibleTemplate());
        // The dragged item leaves; the Refresh below closes the gap.
        for (auto& d : slot)
            if (InventorySlot* drag = d.Get(); drag && drag->Config() == configDrag) drag->Remove();
        break;
    }
    // Runs even when nothing merged: the fresh instances put a dropped item back in its slot,
    // which Collectible::Drop does not do on its merge path.
    Refresh();
    if (created) Highlight(created);
}

void Inventory::Highlight(const Data::ConfigCollectible* configCollectible) {
    if (!configCollectible) return;
    for (auto& s : slot)
        if (InventorySlot* one = s.Get(); one && one->Config() == configCollectible) {
            // The false keeps this pulse from closing the bar when it ends.
            one->Highlight(true, false);
            return;
        }
}

void Inventory::AfterHighlight(bool hideAfter) {
    if (hideAfter && HideAfterhighlight) Show(false);
    HideAfterhighlight = false;
}

void Inventory::Show(bool status) {
    // The sound needs a real change, so the comparison must come before shown is assigned. The
    // slots below are told in either case, as when Add fills a slot of a bar that is already open.
    if (status != shown && config)
        if (Speaker* speaker = Screenplay::TheSpeaker())
            speaker->PlayOneShot(Type::Mix::Dashboard, config->soundButton);
    shown = status;
    for (auto& s : slot)
        if (InventorySlot* one = s.Get()) one->Visible(status);
}

// Affects the button alone; shown and the slots keep their state.
void Inventory::Visible(bool status) {
    if (buttonSprite) buttonSprite->enabled = status;
    if (buttonCollider) buttonCollider->enabled = status;
}

void Inventory::Empty() {
    InitSlots();
    for (auto& s : slot)
        if (InventorySlot* one = s.Get()) one->Remove();
    // Emptied at a level's start: a row of empty slots over the first screen
    // tells a child nothing, so the bar closes (silently, under the cover) and
    // the first item opens it again.
    HideAfterhighlight = false;
    shown = false;
    for (auto& s : slot)
        if (InventorySlot* one = s.Get()) one->Visible(false);
}

std::vector<const Data::ConfigCollectible*> Inventory::Items() const {
    std::vector<const Data::ConfigCollectible*> items;
    for (auto& s : slot)
        if (const InventorySlot* one = s.Get(); one && one->Config())
            items.push_back(one->Config());
    return items;
}

}  // namespace Game
