// The drag-and-drop registers of a play: the item being dragged, and what would
// take it were it let go now (another item it merges with, or a drop target).
//
// Items and targets under the pointer write them through the calls below, each
// frame; the Screenplay reads them when an item is let go. Tests may set the
// registers directly to stage a moment.
#pragma once

#include "engine/base/ref.h"
#include "game/core/config.h"

namespace Game {

class Target;

class DragDrop {
  public:
    // The running Screenplay's registers; null without one.
    static DragDrop* Current();

    const Data::ConfigCollectible* DragCollectibleConfig = nullptr;  // being dragged
    const Data::ConfigCollectible* DropCollectibleConfig = nullptr;  // under it, would merge
    const Data::ConfigTarget* DropTargetConfig = nullptr;            // under it, takes it
    Engine::Ref<Target> DropTargetReference;                         // that target

    bool Dragging() const { return DragCollectibleConfig != nullptr; }

    // An item picked up; let go without a taker (the drag ends if it was this item's).
    void Pick(const Data::ConfigCollectible* item) { DragCollectibleConfig = item; }
    void Release(const Data::ConfigCollectible* item);
    // An item that goes away (`dragged`: while it was being dragged): a partner that
    // leaves from under the pointer must not merge a later drop.
    void Forget(const Data::ConfigCollectible* item, bool dragged);

    // Another item under the pointer (`over`) or no longer: it offers itself when it
    // accepts the dragged item and would make something of the two.
    void OfferItem(const Data::ConfigCollectible* item, bool over);
    // A drop target under the pointer or no longer: it offers itself when it
    // accepts the dragged item.
    void OfferTarget(Target& target, const Data::ConfigTarget* config, bool over);
    // A target that cannot take anything now withdraws, if it was the one offered.
    void Withdraw(const Target& target);

    // Whether letting `item` go now merges it with the offered item.
    bool Merges(const Data::ConfigCollectible* item) const;
    // Whether letting `item` go now applies it to the offered target.
    bool Applies(const Data::ConfigCollectible* item) const;

    // After an apply the drag and the target's configuration go; the target's
    // reference stays for the step that follows. After a merge both items go.
    void Applied();
    void Merged();
};

}  // namespace Game
