/*
 * Stores screen states per level and renders the whole tree as text. Loading and saving go through
 * levelID_, so they reach the current level alone, and NextLevel moves that index forward. The
 * GetString methods nest, each level of the tree appending the text of what it holds.
 */
#include "game/data/state.h"

namespace Game::Data {

using Engine::Format;

std::string StateTarget::GetString() const {
    std::string s = Format("\nStateTarget '{0}'\n", name);
    s += Format("available: '{0}'\n", available);
    s += Format("interactive: '{0}'\n", interactive);
    s += Format("step: '{0}'\n", step);
    s += Format("stateCustom: '{0}'\n", stateCustom);
    return s;
}

std::string StateCollectible::GetString() const {
    std::string s = Format("\nStateCollectible '{0}'\n", name);
    s += Format("available: '{0}'\n", available);
    s += Format("interactive: '{0}'\n", interactive);
    return s;
}

std::string StateScreen::GetString() const {
    std::string s = Format("\n|| StateScreen '{0}'\n", name);
    s += Format("partial: '{0}'\n", partial);
    for (auto& [key, c] : stateCollectible) s += c.GetString();
    for (auto& [key, t] : stateTarget) s += t.GetString();
    return s;
}

std::string StateInventory::GetString() const {
    std::string s = "StateInventory\n";
    for (auto& [key, c] : collectible) s += Format("Collectible: '{0}'\n", key);
    return s;
}

std::string StateLevel::GetString() const {
    std::string s;
    // Dereferences each pointer unchecked, which relies on SaveStateScreen refusing null. The
    // inventory is not part of this text.
    for (auto& [key, screen] : stateScreen) s += screen->GetString();
    return s;
}

State::State(int32_t startLevel, int32_t levelCount) : levelID_(startLevel) {
    // Creates keys 0 to levelCount - 1. startLevel is not checked against them; outside that range
    // loads give null and saves do nothing.
    for (int32_t i = 0; i < levelCount; ++i) level.emplace(i, StateLevel{});
}

bool State::NextLevel() {
    // The size stands for one past the last level, which holds while keys run from 0 without gaps:
    // with 3 levels, 1 moves to 2, and 2 stays.
    if (levelID_ + 1 >= static_cast<int32_t>(level.size())) return false;
    ++levelID_;
    return true;
}

std::shared_ptr<StateScreen> State::LoadStateScreen(const std::string& screen) const {
    auto it = level.find(levelID_);
    if (it == level.end()) return nullptr;
    auto* found = it->second.stateScreen.Find(screen);
    return found ? *found : nullptr;
}

void State::SaveStateScreen(std::shared_ptr<StateScreen> screen) {
    auto it = level.find(levelID_);
    if (it == level.end() || !screen) return;  // no level entry to keep it in
    // The name is copied first because argument order is unspecified: read inside the call, it
    // could come after the move has emptied the pointer.
    std::string key = screen->name;
    it->second.stateScreen.Set(key, std::move(screen));
}

std::string State::GetString() const {
    std::string s = "@ State\n";
    for (auto& [key, lvl] : level) s += Format("\nStateLevel '{0}'\n", key) + lvl.GetString();
    return s;
}

}  // namespace Game::Data
