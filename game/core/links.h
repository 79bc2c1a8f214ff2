// What the Screenplay needs of the pieces around it: the inventory bar, the
// screen transition, the current screen and a target. Each is a component that
// the real piece implements; tests use small fakes.
#pragma once

#include "engine/object.h"
#include "game/core/config.h"

namespace Game {

// The inventory bar of the game scene.
class IInventory : public Engine::Component {
public:
    virtual void Empty() = 0;
    // Into the first free slot; false when every slot is full.
    virtual bool Add(const Data::ConfigCollectible* item, bool highlight) = 0;
    virtual void Remove(const Data::ConfigCollectible* item) = 0;
    // Replaces `accepting` by its `create` item and removes `dragged`.
    virtual void Merge(const Data::ConfigCollectible* dragged,
                       const Data::ConfigCollectible* accepting) = 0;
    virtual void Show(bool open) = 0;
    virtual void Visible(bool status) = 0;
    virtual int Length() const = 0;  // slot count
};

// The cover that fades between screens.
class ITransition : public Engine::Component {
public:
    // After `delay` seconds, fades the cover in over `duration`; then calls
    // Screenplay::FadeInComplete (after the picture's flash when `image` is set).
    virtual void FadeIn(float duration, float delay, bool image) = 0;
    // Fades the cover out over `duration` seconds.
    virtual void FadeOut(float duration) = 0;
};

// The root of a screen sub-scene.
class IScreen : public Engine::Component {
public:
    virtual const Data::ConfigScreen* Config() const = 0;
    // Records the state of every target of the screen in the current level.
    virtual void SaveState() = 0;
};

// A target that a dropped item is applied to.
class ITarget : public Engine::Component {
public:
    virtual void Step(bool playStepSound) = 0;
};

}  // namespace Game
