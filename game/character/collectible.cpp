#include "game/character/collectible.h"

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "game/character/inventory.h"
#include "game/character/puppet.h"
#include "game/core/screenplay.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;
using Engine::Vector2;

void Collectible::Awake() {
    Sprite = GetComponentInChildren<Engine::SpriteRenderer>(true);
    if (!Sprite)
        Log::Warning(
            "Collectible '{0}' has no SpriteRenderer on it or beneath it: it shows no picture",
            object().name);
    userInput = std::make_unique<UserInput>(world());
}

void Collectible::Start() {
    // A slot names its bar when it makes the item (after Awake); an item outside
    // a slot looks for the bar once.
    if (!inventory) inventory = world().FindFirst<Inventory>();
    // The slot gives the configuration after the instance was made (and awoke).
    if (!config && !reportedMissingConfig_) {
        reportedMissingConfig_ = true;
        Log::Warning("Config of Collectible '{0}' is undefined!", object().name);
    }
    // Awake runs before the slot has handed over config, so the picture can only be set from here
    // on.
    ShowGraphics();
}

void Collectible::Update() {
    if (!config) return;  // inert
    UserInputDetection();
    HighlightDraggedCollectibleIfAcceptable();
}

void Collectible::OnDestroy() {
    DragDrop* drag = DragDrop::Current();
    if (!drag || !config) return;
    drag->Forget(config, dragNow);
    dragNow = false;
}

void Collectible::ShowGraphics() {
    if (config && Sprite) Sprite->sprite = config->sprite;
}

void Collectible::SetPictureOffset(Vector2 offset) {
    if (!Sprite) return;
    Engine::Vector3& p = Sprite->object().transform.localPosition;
    p = {offset.x, offset.y, p.z};
}

void Collectible::UserInputDetection() {
    Engine::Object& self = object();
    if (!config->commandSpecial.empty()) {
        if (userInput->Press(self)) Command();
        return;  // pressed like a button, never dragged
    }
    bool dragged = userInput->Drag(self, coordinates);
    Screenplay* sp = Screenplay::SI;
    if (dragged) {
        if (Inventory* bar = inventory.Get()) bar->HideAfterhighlight = false;
        if (!dragNow) BeginDrag();
        self.SetWorldPosition({coordinates.x, coordinates.y, 0});
    } else if (dragNow) {
        Drop();
    }
    if (sp && sp->Drag.Dragging() && !dragNow) OfferAsMergePartner();
}

void Collectible::BeginDrag() {
    dragNow = true;
    Screenplay* sp = Screenplay::SI;
    if (sp) sp->Drag.Pick(config);
    if (Speaker* speaker = Screenplay::TheSpeaker())
        speaker->PlayOneShot(Type::Mix::Collectible, config->soundGrab);
    if (Sprite) Sprite->sortingOrder = kDraggedSortingOrder;
    // On a touch screen the finger would hide the picture.
    SetPictureOffset(userInput->IsMobile() ? kTouchOffset : Vector2{0, 0});
}

void Collectible::Drop() {
    dragNow = false;
    Screenplay* sp = Screenplay::SI;
    Speaker* speaker = Screenplay::TheSpeaker();
    if (sp && sp->Drag.Merges(config)) {
        sp->MergeInInventory();
        if (speaker) {
            speaker->PlayOneShot(Type::Mix::Collectible, config->soundMerge);
            speaker->Play(Type::Mix::Voice, config->voiceMerge);
        }
    } else if (sp && sp->Drag.Applies(config)) {
        // The Screenplay applies it: the item leaves the inventory, the target steps.
        const Data::ConfigCollectible* applied = config;
        sp->RemoveFromInventory();
        sp->DropCollectibleOnTarget(applied);
        if (speaker) {
            speaker->PlayOneShot(Type::Mix::Collectible, applied->soundApply);
            speaker->Play(Type::Mix::Voice, applied->voiceApply, false, 1, 1);
        }
    } else {
        if (sp) sp->Drag.Release(config);
        object().transform.localPosition = {0, 0, 0};
        if (Sprite) Sprite->sortingOrder = kRestingSortingOrder;
        if (speaker) speaker->PlayOneShot(Type::Mix::Collectible, config->soundReturn);
    }
    SetPictureOffset({0, 0});
}

void Collectible::OfferAsMergePartner() {
    Screenplay::SI->Drag.OfferItem(config, userInput->Rollover(object()));
}

void Collectible::HighlightDraggedCollectibleIfAcceptable() {
    if (!Sprite) return;
    Engine::Color white{1, 1, 1, 1};
    Screenplay* sp = Screenplay::SI;
    if (dragNow && sp && !sp->Drag.DropCollectibleConfig) {
        white.a = sp->Drag.Applies(config) ? 1 : kUnacceptedAlpha;
    }
    Sprite->color = white;
}

void Collectible::Command() {
    Screenplay* sp = Screenplay::SI;
    if (!sp || !config) return;
    sp->Command(CommandEnvelope());
}

// Works without a Puppet, Screenplay or config: the matching fields then keep their defaults.
CommandEvnelope Collectible::CommandEnvelope() const {
    Screenplay* sp = Screenplay::SI;
    CommandEvnelope envelope;
    envelope.origin = CommandEvnelope::Origin::Collectible;
    if (config) envelope.originName = config->name;
    if (Puppet* puppet = world().FindFirst<Puppet>())
        envelope.coordinatesTeleport = puppet->object().transform.localPosition.xy();
    if (sp) envelope.directionPuppet = sp->Teleport.direction;
    envelope.conditionNow = Type::Condition::Finish;
    if (config) envelope.commandSpecial = config->commandSpecial;
    return envelope;
}

}  // namespace Game
