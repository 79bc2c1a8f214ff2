// A service of the platform with a built-in implementation that a program or a
// test replaces: the preference store, the password store, the analytics sink,
// the system browser's launcher.
//
//   Replaceable<Preferences> store{&MakeBuiltIn};
//   store.Current();           // the replacement, else the built-in one (made now)
//   store.Use(&fake);          // returns the previous replacement; null: built-in again
//   store.SetBuiltIn(std::make_unique<MemoryPreferences>());
//
// One per process, on purpose: it stands for the device's own store or sink,
// which every world of the process shares.
#pragma once

#include <memory>
#include <utility>

namespace Sys {

template <class T>
class Replaceable {
  public:
    using Maker = std::unique_ptr<T> (*)();
    explicit Replaceable(Maker make) : make_(make) {}

    T& Current() { return replacement_ ? *replacement_ : BuiltIn(); }
    T* Use(T* replacement) { return std::exchange(replacement_, replacement); }
    T* replacement() const { return replacement_; }

    T& BuiltIn() {
        if (!builtIn_) builtIn_ = make_();
        return *builtIn_;
    }
    void SetBuiltIn(std::unique_ptr<T> builtIn) { builtIn_ = std::move(builtIn); }

  private:
    Maker make_;
    T* replacement_ = nullptr;
    std::unique_ptr<T> builtIn_;
};

}  // namespace Sys
