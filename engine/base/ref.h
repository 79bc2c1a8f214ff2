// Weak references to objects and components.
//
// Scene objects die with their scene; anything that holds on to one across
// frames holds a Ref, which reads as null once the referent has been destroyed.
#pragma once

#include <memory>

namespace Engine {

// Shared by everything that can be referenced weakly; expires on destruction.
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    std::weak_ptr<char> Token() const { return token_; }

  private:
    std::shared_ptr<char> token_;
};

template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <typename U>
    Ref(U* p) : ptr_(p), token_(p ? p->LifetimeToken() : std::weak_ptr<char>{}) {}
    template <typename U>
    Ref(const Ref<U>& o) : ptr_(o.Get()), token_(ptr_ ? o.TokenOf() : std::weak_ptr<char>{}) {}

    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { *this = Ref(); }

    std::weak_ptr<char> TokenOf() const { return token_; }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace Engine
