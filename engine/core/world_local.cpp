#include "engine/core/world_local.h"

namespace Engine {

// Which slots run, the live worlds' list and the slot numbering are the one
// process-wide state of this file: they say which World's values are meant.

WorldSlots::WorldSlots() {
    // What was set while no World lived was set for the World to come: a
    // program, or a test, sets up before it makes its World.
    if (!newest_ && unowned_) {
        slots_ = std::move(unowned_->slots_);
        unowned_->slots_.clear();
    }
    older_ = newest_;
    if (newest_) newest_->newer_ = this;
    newest_ = this;
    running_ = this;
}

WorldSlots::WorldSlots(UnownedTag) : owned_(false) {}

WorldSlots::~WorldSlots() {
    if (!owned_) return;
    if (older_) older_->newer_ = newer_;
    if (newer_) newer_->older_ = older_;
    if (newest_ == this) newest_ = older_;
    if (running_ == this) running_ = newest_;
    // The values go while these slots still run: a value's destructor that
    // reaches a slot reaches this world's.
    WorldSlots* after = running_;
    running_ = this;
    slots_.clear();
    running_ = after;
}

WorldSlots& WorldSlots::Unowned() {
    // Never freed: code may reach it during static destruction.
    if (!unowned_) unowned_ = new WorldSlots(UnownedTag{});
    return *unowned_;
}

bool WorldSlots::Alive(const WorldSlots* slots) {
    // Compared only, never read: `slots` may be gone.
    if (!slots) return false;
    if (slots == unowned_) return true;
    for (const WorldSlots* s = newest_; s; s = s->older_)
        if (s == slots) return true;
    return false;
}

size_t WorldSlots::Count() const {
    size_t made = 0;
    for (auto& slot : slots_)
        if (slot) ++made;
    return made;
}

size_t WorldSlots::NewIndex() { return indices_++; }

WorldSlots::Entered::Entered(WorldSlots& slots) : previous_(running_), entered_(true) {
    running_ = &slots;
}

WorldSlots::Entered::~Entered() {
    if (!entered_) return;
    // What ran before may have ended meanwhile; then the current World runs.
    running_ = previous_ && Alive(previous_) ? previous_ : newest_;
}

}  // namespace Engine
