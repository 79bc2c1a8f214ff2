#include "kit/register.h"

#include "engine/registry.h"
#include "kit/host/kiboo.h"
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
}

}  // namespace Tamvoro
