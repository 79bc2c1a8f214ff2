// An inventory item: a picture made from the collectible template, placed in a
// slot and configured by the slot (config and picture are set right after the
// instance is made, so config is read at first activation, not at creation).
//
// Every frame it is either pressed (an item with special commands acts like a
// button and is never dragged) or dragged: picked up where the pointer went
// down on its own collider, it follows the pointer and, on release, merges with
// the held item under it that accepts it, is applied to the target under it
// that accepts it, or returns to its slot. While another item is dragged it
// offers itself as that item's merge partner when it accepts it and creates
// something. The apply needs the target still there: a target clears its
// registers when destroyed or when it stops taking items. The shared
// drag registers are the Screenplay's (game/core/drag_drop.h): only the dragged
// item picks and releases, other items offer themselves, targets too.
//
// The template keeps its collider on its own object (what the pointer tests)
// and its picture on a child, so that the lifted picture of a touch drag can sit
// one unit above the finger while the item itself follows it.
#pragma once

#include <memory>
#include <string_view>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "engine/core/visual.h"
#include "game/core/commands.h"
#include "game/core/config.h"
#include "game/services/user_input.h"

namespace Game {

class Inventory;
class Screenplay;

class Collectible : public Engine::Component, public GroundPressBlocker {
  public:
    static constexpr std::string_view kTypeName = "Game.Collectible";

    // A dragged picture sorts above everything of its layer; a returned one goes back.
    static constexpr int kDraggedSortingOrder = 100;
    static constexpr int kRestingSortingOrder = 1;
    // How far the picture is lifted above the finger on touch platforms.
    static constexpr Engine::Vector2 kTouchOffset{0, 1};
    // The dragged item's alpha while nothing under it accepts it.
    static constexpr float kUnacceptedAlpha = 0.5f;

    const Data::ConfigCollectible* config = nullptr;  // set by the slot
    Engine::Ref<Engine::SpriteRenderer> Sprite;       // first on the item or beneath it
    std::unique_ptr<UserInput> userInput;
    Engine::Vector2 coordinates;  // the pointer's world position during a drag
    Engine::Ref<Inventory> inventory;
    bool dragNow = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    // A dragged item whose slot is refreshed under it ends its drag; a merge
    // partner under the pointer stops being one.
    void OnDestroy() override;

    void ShowGraphics();
    void UserInputDetection();
    void HighlightDraggedCollectibleIfAcceptable();
    // Sends the item's special commands to the Screenplay with condition Finish.
    void Command();
    // What Command sends: from this item, its special commands, the walking
    // character's local position (0, 0 without one) and the next placement's
    // direction as where and how the character stands.
    CommandEvnelope CommandEnvelope() const;

  private:
    void BeginDrag();
    void Drop();
    void OfferAsMergePartner();
    // Whether the pointer is over a target that accepts this item.
    void SetPictureOffset(Engine::Vector2 offset);
    bool reportedMissingConfig_ = false;
};

}  // namespace Game
