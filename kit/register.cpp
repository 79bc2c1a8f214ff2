#include "kit/register.h"

#include "engine/registry.h"
#include "kit/host/kiboo.h"
#include "kit/network/events.h"
#include "kit/network/rest_api.h"
#include "kit/network/services.h"

namespace Tamvoro {

void RegisterTypes() {
    auto& r = Engine::Registry::Instance();
    r.Register<Kiboo>();
    r.Register<KibooStartup>();
    r.Register<Network::RestSettings>();
    r.Register<Network::RestAPI>();
    r.Register<Network::Token>();
    r.Register<Network::AppConfig>();
    r.Register<Network::ServerStatus>();
    r.Register<Network::AppState>();
    r.Register<Network::Ranking>();
    r.Register<Network::Metric>();

    r.Register<IntegrativeContainerEvent>();
    using namespace Network::Events;
    r.Register<RestAPIEvent>();
    r.Register<Token_CreateTokenEvent>();
    r.Register<Token_GetStatusEvent>();
    r.Register<Token_KillTokenEvent>();
    r.Register<Token_LoginEvent>();
    r.Register<AppConfig_GetAppConfigEvent>();
    r.Register<ServerStatus_GetServerStatusEvent>();
    r.Register<AppState_GetAppStatesEvent>();
    r.Register<AppState_SaveAppStateEvent>();
    r.Register<AppState_LoadAppStateEvent>();
    r.Register<AppState_RemoveAppStateEvent>();
    r.Register<Metric_GetCounterEvent>();
    r.Register<Metric_IncrementCounterEvent>();
    r.Register<Ranking_GetRankingEvent>();
    r.Register<Ranking_SaveRankEvent>();
}

}  // namespace Tamvoro
