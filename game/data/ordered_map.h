// A map that enumerates in insertion order; a replaced value keeps its place.
#pragma once

#include <utility>
#include <vector>

namespace Game::Data {

template <typename K, typename V>
class OrderedMap {
  public:
    using Entry = std::pair<K, V>;

    V* Find(const K& key) {
        for (auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    const V* Find(const K& key) const { return const_cast<OrderedMap*>(this)->Find(key); }
    bool Contains(const K& key) const { return Find(key) != nullptr; }

    // Inserts or replaces.
    V& Set(const K& key, V value) {
        if (V* v = Find(key)) return *v = std::move(value);
        entries_.emplace_back(key, std::move(value));
        return entries_.back().second;
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
};

}  // namespace Game::Data
