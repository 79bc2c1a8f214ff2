// A small keyed container for any value type: two parallel lists, first equal
// key wins, keys compared by ordinal text equality.
#pragma once

#include <string>
#include <vector>

namespace Game::Data {

template <typename T>
class Storage {
  public:
    std::vector<std::string> keys;
    std::vector<T> values;

    void SetValue(const std::string& key, T value) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) {
                values[i] = std::move(value);
                return;
            }
        }
        keys.push_back(key);
        values.push_back(std::move(value));
    }

    bool GetValue(const std::string& key, T& value) const {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) {
                value = values[i];
                return true;
            }
        }
        return false;
    }

    void Clear() {
        keys.clear();
        values.clear();
    }
};

}  // namespace Game::Data
