#include "kit/register.h"

#include "engine/core/registry.h"
#include "kit/animation/jingle.h"
#include "kit/animation/transition.h"
#include "kit/host/kiboo.h"
#include "kit/network/events.h"
#include "kit/network/rest_api.h"
#include "kit/network/services.h"
#include "kit/settings/settings.h"

namespace Tamvoro {

void RegisterTypes() {
    // Bound by reference, so the entries go into the shared registry and not into a copy.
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
    // Content names it "Tamvoro.Transition": the short name is the game's screen fade.
    r.Register<Animation::Transition>();
    r.Register<Animation::Jingle>();
    r.Register<Animation::JingleAnimation>();
    r.Register<Settings::Settings>();

    // Hubs are registered like any other type, one line each; a new REST operation brings a hub of
    // its own and so needs a line here.
    r.Register<IntegrativeContainerEvent>();
    r.Register<Animation::TransitionEvent>();
    r.Register<Settings::SettingsEvent>();
    using namespace Network::Events;
    // The directive above holds to the end of the function, so these short names come from
    // Network::Events.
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
