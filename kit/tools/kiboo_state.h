// The host's state that the rooms below it share: which platform the game
// runs on, whether network services are allowed, the host and its REST
// client. Kiboo (kit/host/kiboo.h) takes them over by deriving from KibooState,
// so that they are spelled Kiboo::instance, Kiboo::restApi, Kiboo::Platform and
// so on above the host; the REST client, its services and the analytics tracker,
// below it, spell them KibooState::... and never include the host.
//
// Each is a value of the running World (engine/core/world_local.h): a World
// starts with no host, no REST client, WEBGL, network services DISABLED and no
// build platform, whatever another World holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "engine/core/world_local.h"

namespace Tamvoro {

class Kiboo;
namespace Network {
class RestAPI;
}

// A weak reference to the host that is the instance, which also gives what the
// rooms below the host read of it (its game version) without knowing its class.
class HostRef {
  public:
    HostRef() = default;
    HostRef(std::nullptr_t) {}
    template <typename H>
    HostRef(H* host) : ref_(host), gameVersion_(host ? &host->gameVersion : nullptr) {}

    Kiboo* Get() const { return ref_.Get(); }
    Kiboo* operator->() const { return ref_.Get(); }
    Kiboo& operator*() const { return *ref_.Get(); }
    explicit operator bool() const { return ref_.Get() != nullptr; }
    bool operator==(const HostRef& o) const { return ref_ == o.ref_; }
    bool operator==(const Kiboo* host) const { return ref_ == host; }
    void Reset() { *this = HostRef(); }

    // The host's gameVersion; null without a host.
    const std::string* GameVersion() const { return ref_.Get() ? gameVersion_ : nullptr; }

  private:
    Engine::Ref<Kiboo> ref_;
    const std::string* gameVersion_ = nullptr;  // inside the host; read only while it lives
};

struct KibooState {
    enum class TargetPlatform { WEBGL = 0, MOBILE = 1 };
    enum class NetworkServicesStatus { DISABLED = 0, ENABLED = 1 };

    static inline Engine::WorldLocal<HostRef> instance;
    static inline Engine::WorldLocal<Engine::Ref<Network::RestAPI>> restApi;
    static inline Engine::WorldLocal<bool> verbose;
    static inline Engine::WorldLocal<TargetPlatform> Platform{TargetPlatform::WEBGL};
    // The platform of the program's build, in place of the authored one: one
    // content pack serves the browser build (WEBGL) and the device builds.
    static inline Engine::WorldLocal<std::optional<TargetPlatform>> BuildPlatform;
    static inline Engine::WorldLocal<NetworkServicesStatus> NetworkServices{
        NetworkServicesStatus::DISABLED};
};

// "true" or "false" in any letter case (surrounding blanks ignored); empty
// otherwise: the page's and the configuration's way of saying yes or no.
std::optional<bool> ParseBooleanText(std::string_view text);

}  // namespace Tamvoro

ENGINE_ENUM(Tamvoro::KibooState::TargetPlatform, "Kiboo.TargetPlatform", "WEBGL", "MOBILE");
ENGINE_ENUM(Tamvoro::KibooState::NetworkServicesStatus, "Kiboo.NetworkServicesStatus", "DISABLED",
            "ENABLED");
