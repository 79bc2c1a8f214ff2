#include "game/core/drag_drop.h"

#include "game/core/screenplay.h"
#include "game/core/target.h"

namespace Game {

DragDrop* DragDrop::Current() { return Screenplay::SI ? &Screenplay::SI->Drag : nullptr; }

void DragDrop::Release(const Data::ConfigCollectible* item) {
    if (DragCollectibleConfig == item) DragCollectibleConfig = nullptr;
}

void DragDrop::Forget(const Data::ConfigCollectible* item, bool dragged) {
    if (DropCollectibleConfig == item) DropCollectibleConfig = nullptr;
    if (dragged) Release(item);
}

void DragDrop::OfferItem(const Data::ConfigCollectible* item, bool over) {
    // A partner that would make nothing does not offer itself: the item returns.
    if (over)
        DropCollectibleConfig =
            item->accept == DragCollectibleConfig && item->create ? item : nullptr;
    else if (DropCollectibleConfig == item)
        DropCollectibleConfig = nullptr;
}

void DragDrop::OfferTarget(Target& target, const Data::ConfigTarget* config, bool over) {
    if (over) {
        DropTargetConfig = config->accept == DragCollectibleConfig ? config : nullptr;
        DropTargetReference = DropTargetConfig ? &target : nullptr;
    } else if (DropTargetConfig == config) {
        DropTargetConfig = nullptr;
        DropTargetReference = nullptr;
    }
}

void DragDrop::Withdraw(const Target& target) {
    if (DropTargetReference.Get() != &target) return;
    DropTargetConfig = nullptr;
    DropTargetReference = nullptr;
}

bool DragDrop::Merges(const Data::ConfigCollectible* item) const {
    return DropCollectibleConfig && DropCollectibleConfig->accept == item;
}

bool DragDrop::Applies(const Data::ConfigCollectible* item) const {
    return DropTargetConfig && DropTargetConfig->accept == item && DropTargetReference;
}

void DragDrop::Applied() {
    DropTargetConfig = nullptr;
    DragCollectibleConfig = nullptr;
}

void DragDrop::Merged() {
    DragCollectibleConfig = nullptr;
    DropCollectibleConfig = nullptr;
}

}  // namespace Game
