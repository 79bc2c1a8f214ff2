// Values that live per World, where a program would keep a mutable static.
//
// A WorldLocal<T> is declared where the static would be (a static member, a
// variable of a .cpp file) and used like one:
//
//   static inline Engine::WorldLocal<Screenplay*> SI;     // in the class
//   SI = this;  if (SI == this) ...;  Screenplay::SI->Command(c);
//   static inline Engine::WorldLocal<Kind> kind{Kind::A};  // a start value other than T{}
//
// Every World owns one slot per WorldLocal. A slot is made on its first use in
// that world, as a copy of the declared start value (T{} unless one is given),
// and is destroyed with its World: a new World starts with every value at its
// start, whatever an earlier or another World did. One exception: values set
// while no World lives (the unowned ones, below) are set for the World to come,
// as a program or a test sets up before it makes its World; a World made while
// none lives takes them over (and the unowned set starts afresh).
//
// Which world's slot an access reaches (the running world's):
//   - while a World runs its frame (World::Frame), builds or awakes objects
//     (Content::BuildScene and BuildTemplate, World::Instantiate, World::Awaken),
//     makes a component on one of its objects (Object::AddComponent) or is being
//     destroyed (~World: its OnDestroy hooks clear their own world's values),
//     that World's;
//   - at any other time the current World's: a World becomes current when it is
//     made; when the current World is destroyed, the most recently made World
//     that still lives becomes current again. So code that makes one World at a
//     time (every program, most tests) never notices the slots;
//   - with no World alive, the unowned slots: one process-wide set, never freed
//     (code run before a World is made or after the last is gone, components
//     made on no World), which the next World made takes over.
// WorldLocal::In(world) reaches a given World's slot instead.
//
// A slot read is an index into a small vector of the running world (no lookup
// by name), so that values read every frame cost what a static did. The game
// runs on one thread (the browser build has no other); slots are for that
// thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class World;

// The slots of one World (or the process-wide set used when no World lives).
class WorldSlots {
  public:
    // Joins the live worlds' slots and becomes current; takes the unowned
    // values when no World lives.
    WorldSlots();
    ~WorldSlots();  // the most recently made slots still alive become current, if these were
    WorldSlots(const WorldSlots&) = delete;
    WorldSlots& operator=(const WorldSlots&) = delete;

    // The slots accesses reach now (see the top of this file).
    static WorldSlots& Running() { return running_ ? *running_ : Unowned(); }
    // These run from now until they are destroyed (a World being destroyed).
    void RunUntilDestroyed() { running_ = this; }
    // Whether `slots` are the slots of a World that still lives (or the unowned set).
    static bool Alive(const WorldSlots* slots);

    // Makes `slots` (a World's) the running ones until the end of the scope;
    // a null World changes nothing.
    class Entered {
      public:
        explicit Entered(WorldSlots& slots);
        explicit Entered(World* world);
        ~Entered();
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;

      private:
        WorldSlots* previous_ = nullptr;
        bool entered_ = false;
    };

    // The value of slot `index`, made from `start` on first use.
    template <typename T>
    T& At(size_t index, const T& start) {
        if (index < slots_.size())
            if (Slot* slot = slots_[index].get()) return static_cast<Held<T>*>(slot)->value;
        return Make(index, start);
    }

    size_t Count() const;  // slots made so far in this set (tests)
    static size_t NewIndex();

  private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <typename T>
    struct Held : Slot {
        explicit Held(const T& start) : value(start) {}
        T value;
    };
    struct UnownedTag {};
    explicit WorldSlots(UnownedTag);
    static WorldSlots& Unowned();

    template <typename T>
    T& Make(size_t index, const T& start) {
        if (index >= slots_.size()) slots_.resize(index + 1);
        auto held = std::make_unique<Held<T>>(start);
        T& value = held->value;
        slots_[index] = std::move(held);
        return value;
    }

    std::vector<std::unique_ptr<Slot>> slots_;
    // The live worlds' slots, newest_ first through older_ (an intrusive list:
    // nothing to free at exit).
    WorldSlots* older_ = nullptr;
    WorldSlots* newer_ = nullptr;
    bool owned_ = true;

    static inline WorldSlots* running_ = nullptr;
    static inline WorldSlots* newest_ = nullptr;
    static inline WorldSlots* unowned_ = nullptr;
    static inline size_t indices_ = 0;
};

template <typename T>
class WorldLocal;
namespace Detail {
template <typename U>
struct IsWorldLocal : std::false_type {};
template <typename U>
struct IsWorldLocal<WorldLocal<U>> : std::true_type {};
}  // namespace Detail

// A value per World, used like the static it replaces (see the top of this file).
template <typename T>
class WorldLocal {
  public:
    constexpr WorldLocal() = default;
    constexpr explicit WorldLocal(T start) : start_(std::move(start)) {}
    WorldLocal(const WorldLocal&) = delete;

    // The running world's value.
    T& Slot() const { return WorldSlots::Running().At(Index(), start_); }
    // A given World's value (defined in world.h).
    T& In(const World& world) const;
    T& In(WorldSlots& slots) const { return slots.At(Index(), start_); }

    operator T&() const { return Slot(); }

    WorldLocal& operator=(const WorldLocal& other) {
        Slot() = other.Slot();
        return *this;
    }
    template <typename U>
    requires std::is_assignable_v<T&, U&&> WorldLocal& operator=(U&& value) {
        Slot() = std::forward<U>(value);
        return *this;
    }

    // A value that tests itself (a Ref, an optional) tests here too.
    explicit operator bool() const
        requires(std::is_class_v<T>&& std::is_constructible_v<bool, const T&>) {
        return static_cast<bool>(Slot());
    }
    template <typename U>
    requires(!Detail::IsWorldLocal<U>::value && requires(const T& t, const U& u) { t == u; }) bool
    operator==(const U& other) const {
        return Slot() == other;
    }

    // A pointer-like value (a pointer, a Ref, an optional) is reached through:
    // SI->Command(c), *BuildPlatform; any other value is reached itself:
    // list->push_back(x), *list.
    decltype(auto) operator->() const {
        if constexpr (kPointerLike)
            return Slot();
        else
            return &Slot();
    }
    decltype(auto) operator*() const {
        if constexpr (requires(T & t) { *t; })
            return *Slot();
        else
            return Slot();
    }

    // What a Ref or a service reference offers, on the running world's.
    auto Get() const requires requires(const T& t) { t.Get(); }
    { return Slot().Get(); }
    void Reset() const requires requires(T& t) { t.Reset(); }
    { Slot().Reset(); }

  private:
    static constexpr bool kPointerLike = std::is_pointer_v<T> || requires(const T& t) {
        t.operator->();
    };

    size_t Index() const {
        if (index_ == kNoIndex) index_ = WorldSlots::NewIndex();
        return index_;
    }
    static constexpr size_t kNoIndex = static_cast<size_t>(-1);

    T start_{};
    mutable size_t index_ = kNoIndex;
};

}  // namespace Engine
