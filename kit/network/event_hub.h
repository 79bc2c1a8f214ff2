// The kit's event hubs: one component per hub, attached to its owner's object
// on first use, holding one multicast event per event type.
//
// A hub is EventHub<Traits>, where Traits gives the hub's `Type` and `Status`
// enumerations, its `Response` record, `kTypeName`, `Owner()` (the object the
// hub attaches to, or null) and `Missing()` (reports that there is none).
// Listeners are member functions of an object; they are compared by object and
// operation, so subscribing again with the same pair and removing it with a pair
// made anew both work. Listeners that are components and have been destroyed
// are skipped and dropped rather than called.
//
//   AppState_SaveAppStateEvent::AddEventListener(Type::SAVE_APP_STATE, this, &Progress::OnSaved);
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "engine/core/world_local.h"

namespace Tamvoro {

template <typename Traits>
class EventHub : public Engine::Component {
  public:
    using Type = typename Traits::Type;
    using Status = typename Traits::Status;
    using Response = typename Traits::Response;
    static constexpr std::string_view kTypeName = Traits::kTypeName;

    // A multicast event: listeners called in subscription order.
    class Event {
      public:
        struct Listener {
            const void* object = nullptr;
            std::type_index objectType = typeid(void);
            std::array<unsigned char, 2 * sizeof(void*)> operation{};
            bool tracked = false;  // a component: skipped once destroyed
            std::weak_ptr<char> alive;
            std::function<void(const Response&)> call;

            bool Same(const Listener& o) const {
                return object == o.object && objectType == o.objectType && operation == o.operation;
            }
        };

        void Add(Listener listener) { listeners_.push_back(std::move(listener)); }
        // Removes the most recent matching subscription, as a multicast delegate does.
        void Remove(const Listener& listener) {
            for (size_t i = listeners_.size(); i-- > 0;)
                if (listeners_[i].Same(listener)) {
                    listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
                    return;
                }
        }
        // Listeners subscribed when the call begins are called, even if one of
        // them removes another meanwhile.
        void Invoke(const Response& response) {
            std::erase_if(listeners_,
                          [](const Listener& l) { return l.tracked && l.alive.expired(); });
            auto snapshot = listeners_;
            for (auto& l : snapshot)
                if (!l.tracked || !l.alive.expired()) l.call(response);
        }
        size_t Count() const { return listeners_.size(); }

      private:
        std::vector<Listener> listeners_;
    };

    std::map<Type, Event> dictionary;

    // The running World's hub, attached on first use; null (reported) when its
    // owner is missing.
    static EventHub* Instance() {
        if (EventHub* hub = instance.Get()) return hub;
        Engine::Object* owner = Traits::Owner();
        if (!owner) {
            Traits::Missing();
            return nullptr;
        }
        EventHub& hub = owner->AddComponent<EventHub>();
        instance = &hub;
        return &hub;
    }
    static bool Exists() { return instance.Get() != nullptr; }

    template <typename L>
    static void AddEventListener(Type type, L* object, void (L::*operation)(const Response&)) {
        EventHub* hub = Instance();
        if (!hub || !object) return;
        hub->dictionary[type].Add(MakeListener(object, operation));
    }

    template <typename L>
    static void RemoveEventListener(Type type, L* object, void (L::*operation)(const Response&)) {
        EventHub* hub = instance.Get();
        if (!hub) return;
        auto it = hub->dictionary.find(type);
        if (it != hub->dictionary.end()) it->second.Remove(MakeListener(object, operation));
    }

    static void InvokeEvent(Type type, const Response& response) {
        EventHub* hub = Instance();
        if (!hub) return;
        auto it = hub->dictionary.find(type);
        if (it == hub->dictionary.end()) return;
        Event& event = it->second;
        event.Invoke(response);  // the hub may be destroyed by a listener; nothing follows
    }

    void OnDestroy() override {
        if (instance.Get() == this) instance.Reset();
    }

  private:
    template <typename L>
    static typename Event::Listener MakeListener(L* object, void (L::*operation)(const Response&)) {
        typename Event::Listener l;
        l.object = object;
        l.objectType = typeid(L);
        static_assert(sizeof(operation) <= sizeof(l.operation), "member pointer too large");
        std::memcpy(l.operation.data(), &operation, sizeof(operation));
        if constexpr (std::is_base_of_v<Engine::Component, L>) {
            l.tracked = true;
            l.alive = static_cast<Engine::Component*>(object)->LifetimeToken();
        }
        l.call = [object, operation](const Response& r) { (object->*operation)(r); };
        return l;
    }

    // The running World's hub (engine/core/world_local.h).
    static inline Engine::WorldLocal<Engine::Ref<EventHub>> instance;
};

}  // namespace Tamvoro
