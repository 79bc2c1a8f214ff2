// The six service components of the REST client. Each operation checks that
// network services are enabled, builds the URL and starts a routine on its
// component that POSTs the envelope, waits for the exchange and publishes one
// response on the operation's hub; it returns at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "kit/network/events.h"
#include "kit/network/records.h"

namespace Tamvoro::Network {

// What the six services share: the stand-in that answers for an absent service
// (ServiceRef) is on no object, so reaching its object is a caller's mistake.
// Debug builds stop on it; release builds hand out a detached placeholder
// rather than follow a null pointer.
class ServiceComponent : public Engine::Component {
  public:
    Engine::Object& object() const;
    bool IsStandIn() const { return standIn_; }
    void MarkStandIn() { standIn_ = true; }

  private:
    bool standIn_ = false;
};

class Token : public ServiceComponent {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Token";
    std::string tokenService = "Token";
    template <typename F>
    static void Fields(F& f) {
        f("tokenService", &Token::tokenService);
    }
    void CreateToken(const std::string& uuid);
    void GetStatus(const std::string& token);
    void KillToken(const std::string& token);
    void Login(const Tamvoro::Data::Credentials& credentials, const std::string& token);
};

class AppConfig : public ServiceComponent {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Network.AppConfig";
    // Not "appConfigService" like its siblings: the established name of this field.
    std::string appConfig = "AppConfig";
    template <typename F>
    static void Fields(F& f) {
        f("appConfig", &AppConfig::appConfig);
    }
    void GetAppConfig(const std::string& token);
};

class ServerStatus : public ServiceComponent {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Network.ServerStatus";
    std::string serverStatusService = "ServerStatus";
    template <typename F>
    static void Fields(F& f) {
        f("serverStatusService", &ServerStatus::serverStatusService);
    }
    void GetServerStatus(const std::string& token);
    // 1970-01-01 00:00:00 UTC plus `milliseconds`, in the device's local time.
    static Events::DateTime LocalTime(int64_t milliseconds);
};

class AppState : public ServiceComponent {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Network.AppState";
    std::string appStateService = "AppState";
    template <typename F>
    static void Fields(F& f) {
        f("appStateService", &AppState::appStateService);
    }
    void GetAppStates(const std::string& token);
    void SaveAppState(int32_t slotNumber, const std::string& metaData,
                      const Data::StateData& stateData, const std::string& token);
    void SaveAppState(int32_t slotNumber, const std::string& metaData,
                      const std::vector<Data::StateData>& stateData, const std::string& token);
    // An array's records, copied into a new list in their order.
    template <size_t N>
    void SaveAppState(int32_t slotNumber, const std::string& metaData,
                      const Data::StateData (&stateData)[N], const std::string& token) {
        SaveAppState(slotNumber, metaData,
                     std::vector<Data::StateData>(std::begin(stateData), std::end(stateData)),
                     token);
    }
    void LoadAppState(int32_t slotNumber, const std::string& resourceName,
                      const std::string& token);
    void RemoveAppState(int32_t slotNumber, const std::string& token);
};

class Ranking : public ServiceComponent {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Ranking";
    std::string rankingService = "Ranking";
    template <typename F>
    static void Fields(F& f) {
        f("rankingService", &Ranking::rankingService);
    }
    void GetRanking(const std::string& token);
    void SaveRank(int32_t slotNumber, int32_t score, const std::string& token);
};

class Metric : public ServiceComponent {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Network.Metric";
    std::string metricService = "Metric";
    // The signing constant shared with the server; a deployment setting (RestSettings).
    int32_t planck = 0;
    template <typename F>
    static void Fields(F& f) {
        f("metricService", &Metric::metricService);
        f("planck", &Metric::planck);
    }
    void GetCounter(const std::string& key, const std::string& token);
    void IncrementCounter(const std::string& key, int32_t increment, const std::string& token);
};

}  // namespace Tamvoro::Network
