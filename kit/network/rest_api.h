// The REST client: the player's connection state, the server choice and the
// six service components, on the host's object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "kit/network/records.h"

namespace Tamvoro::Network {

class Token;
class AppConfig;
class ServerStatus;
class AppState;
class Ranking;
class Metric;

// Deployment settings of the REST services: a configuration asset in the content
// pack, which a developer may override (Override) without touching the pack.
class RestSettings : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Network.RestSettings";
    std::string productionHost;  // "rest.example.org" or "host:port"
    std::string testHost;
    // Native builds: the CA certificate (file) that https trusts besides the system's.
    std::string caFile;
    // The signing constant of counter increments, shared with the server.
    int32_t planck = 0;
    // Limits of every exchange: a larger answer, or one that takes longer, ends
    // as a network error. 0 (unset) or less: the transport's default, 4 MiB and
    // 15 s (Sys::HttpLimits).
    int32_t maxAnswerBytes = 0;
    int32_t timeoutMilliseconds = 0;

    template <typename F>
    static void Fields(F& f) {
        f("productionHost", &RestSettings::productionHost);
        f("testHost", &RestSettings::testHost);
        f("caFile", &RestSettings::caFile);
        f("planck", &RestSettings::planck);
        f("maxAnswerBytes", &RestSettings::maxAnswerBytes);
        f("timeoutMilliseconds", &RestSettings::timeoutMilliseconds);
    }

    // Replaces the pack's settings for this run (developers, the harness); a field
    // left empty (or 0) in the override keeps the pack's value. Process-wide on
    // purpose, as the program's options are: every World of the run takes it.
    static void Override(std::optional<RestSettings> settings);
    static const std::optional<RestSettings>& Overridden();
    // Reads {"productionHost": ..., "testHost": ..., "caFile": ..., "planck": N,
    // "maxAnswerBytes": N, "timeoutMilliseconds": N}; false with `error` set.
    static bool ReadOverride(const std::string& jsonText, RestSettings& out, std::string& error);
};

// A service reference of the REST client. When the service is absent (no
// valid UUID, network services off, the host gone) `->` reaches a stand-in that
// is on no object: its operations write their "disabled" line when network
// services are off and otherwise do nothing, so callers need no null checks.
// Its object() is a contract break (asserts in debug builds).
//   RestAPI::tokenService->CreateToken(RestAPI::Uuid());   // safe either way
//   if (RestAPI::tokenService) ...                          // present?
template <typename T>
class ServiceRef {
  public:
    ServiceRef& operator=(T* service) {
        ref_ = service;
        return *this;
    }
    T* Get() const { return ref_.Get(); }  // null when absent
    explicit operator bool() const { return ref_.Get() != nullptr; }
    T* operator->() const {
        T* service = ref_.Get();
        return service ? service : &StandIn();
    }
    void Reset() { ref_.Reset(); }

    static bool IsStandIn(const T& service) { return &service == &StandIn(); }

  private:
    // One stand-in a service type for the whole process, on purpose: it is on no
    // object and keeps nothing of a World.
    static T& StandIn() {
        static T& standIn = []() -> T& {
            static T made;
            made.MarkStandIn();
            return made;
        }();
        return standIn;
    }
    Engine::Ref<T> ref_;
};

class RestAPI : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Network.RestAPI";
    enum class TargetServer { PRODUCTION = 0, TEST = 1 };

    // ---- authored
    TargetServer serverMobileEditor = TargetServer::PRODUCTION;
    std::string uuidEditor;
    std::string tokenEditor;  // the current token; an authored value is the initial one
    std::string userEditor;   // shows the logged-in user's name
    const RestSettings* settings = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("serverMobileEditor", &RestAPI::serverMobileEditor);
        f("uuidEditor", &RestAPI::uuidEditor);
        f("tokenEditor", &RestAPI::tokenEditor);
        f("userEditor", &RestAPI::userEditor);
        f("settings", &RestAPI::settings);
    }

    // The services and the connection state below are values of the running
    // World (engine/core/world_local.h): they last as long as it does, and a new
    // World starts with none of the services, PRODUCTION, not logged in, ticket 0
    // and empty credentials.

    // ---- the services, made by AddServices
    static inline Engine::WorldLocal<ServiceRef<Network::Token>> tokenService;
    static inline Engine::WorldLocal<ServiceRef<Network::AppConfig>> appConfigService;
    static inline Engine::WorldLocal<ServiceRef<Network::ServerStatus>> serverStatusService;
    static inline Engine::WorldLocal<ServiceRef<Network::AppState>> appStateService;
    static inline Engine::WorldLocal<ServiceRef<Network::Ranking>> rankingService;
    static inline Engine::WorldLocal<ServiceRef<Network::Metric>> metricService;

    // ---- connection state, for the whole run
    static inline Engine::WorldLocal<TargetServer> ServerMobile{TargetServer::PRODUCTION};
    static inline Engine::WorldLocal<TargetServer> ServerWebGL{TargetServer::PRODUCTION};
    static inline Engine::WorldLocal<bool> UserLogged;
    static inline Engine::WorldLocal<int32_t> SessionTicket;
    static const Tamvoro::Data::Credentials& Credentials();
    // Also shows the user name in the host's REST client (userEditor).
    static void SetCredentials(Tamvoro::Data::Credentials credentials);
    static std::string Uuid();   // uuidEditor of the host's REST client
    static std::string Token();  // tokenEditor of the host's REST client; "" is none
    static void SetToken(std::string token);
    // "https://{host}/rest/{0}/amfJson" (MOBILE) or "//{host}/rest/{0}/amfJson" (WEBGL)
    // for the chosen server; empty for any other platform or server value, or when
    // that server's host is not configured.
    static std::string Url();

    // Validates the UUID, adds the services and publishes INIT.
    void Init();
    void AddServices();

    RestAPI();
    void OnDestroy() override;

    // The first REST client alive in the running World (what the REST hubs
    // attach to). A client counts from its creation, so the hubs find it before
    // it has awoken, whatever the order of the components around it.
    static RestAPI* Live();
    // Back to the state of a fresh start (harness runs and tests; a new World
    // starts so anyway).
    static void ResetConnectionState();
};

}  // namespace Tamvoro::Network

ENGINE_ENUM(Tamvoro::Network::RestAPI::TargetServer, "RestAPI.TargetServer", "PRODUCTION", "TEST");
