#include "kit/network/rest_api.h"

#include <cstdint>
#include <vector>

#include "engine/base/log.h"
#include "kit/network/events.h"
#include "kit/network/services.h"
#include "kit/network/validator.h"
#include "kit/tools/kiboo_state.h"
#include "platform/http.h"

namespace Tamvoro::Network {

namespace {

Engine::WorldLocal<Tamvoro::Data::Credentials> credentials;
// The developer's override, for the whole run (RestSettings::Override).
std::optional<RestSettings> overridden;
// The running World's REST clients, in the order they were made.
Engine::WorldLocal<std::vector<Engine::Ref<RestAPI>>> alive;

// The settings in force: the pack's (on the host's REST client) under the override.
RestSettings Effective() {
    RestSettings s;
    if (RestAPI* rest = KibooState::restApi.Get(); rest && rest->settings) {
        s.productionHost = rest->settings->productionHost;
        s.testHost = rest->settings->testHost;
        s.caFile = rest->settings->caFile;
        s.planck = rest->settings->planck;
        s.maxAnswerBytes = rest->settings->maxAnswerBytes;
        s.timeoutMilliseconds = rest->settings->timeoutMilliseconds;
    }
    if (overridden) {
        if (!overridden->productionHost.empty()) s.productionHost = overridden->productionHost;
        if (!overridden->testHost.empty()) s.testHost = overridden->testHost;
        if (!overridden->caFile.empty()) s.caFile = overridden->caFile;
        if (overridden->planck != 0) s.planck = overridden->planck;
        if (overridden->maxAnswerBytes > 0) s.maxAnswerBytes = overridden->maxAnswerBytes;
        if (overridden->timeoutMilliseconds > 0)
            s.timeoutMilliseconds = overridden->timeoutMilliseconds;
    }
    return s;
}

}  // namespace

// ---- settings

void RestSettings::Override(std::optional<RestSettings> settings) {
    overridden = std::move(settings);
}
const std::optional<RestSettings>& RestSettings::Overridden() { return overridden; }

bool RestSettings::ReadOverride(const std::string& jsonText, RestSettings& out,
                                std::string& error) {
    auto json = nlohmann::json::parse(jsonText, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "not a JSON object";
        return false;
    }
    for (auto& [name, value] : json.items()) {
        int32_t* number = name == "planck"                ? &out.planck
                          : name == "maxAnswerBytes"      ? &out.maxAnswerBytes
                          : name == "timeoutMilliseconds" ? &out.timeoutMilliseconds
                                                          : nullptr;
        if (number) {
            // An unsigned value is read as such first: as a signed one, a value
            // past INT64_MAX would wrap into range (2^64 - 1 would be -1).
            bool fits = value.is_number_unsigned()
                            ? value.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                            : value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
                                  value.get<int64_t>() <= INT32_MAX;
            if (!fits) {
                error = "setting '" + name + "' must be a 32-bit whole number";
                return false;
            }
            *number = value.is_number_unsigned() ? static_cast<int32_t>(value.get<uint64_t>())
                                                 : static_cast<int32_t>(value.get<int64_t>());
            continue;
        }
        std::string* field = name == "productionHost" ? &out.productionHost
                             : name == "testHost"     ? &out.testHost
                             : name == "caFile"       ? &out.caFile
                                                      : nullptr;
        if (!field) {
            error = "unknown setting '" + name + "'";
            return false;
        }
        if (!value.is_string()) {
            error = "setting '" + name + "' must be a text";
            return false;
        }
        *field = value.get<std::string>();
    }
    return true;
}

// ---- connection state

const Tamvoro::Data::Credentials& RestAPI::Credentials() { return credentials; }

void RestAPI::SetCredentials(Tamvoro::Data::Credentials c) {
    credentials = std::move(c);
    if (RestAPI* rest = KibooState::restApi.Get()) rest->userEditor = credentials->user;
}

std::string RestAPI::Uuid() {
    RestAPI* rest = KibooState::restApi.Get();
    return rest ? rest->uuidEditor : std::string();
}

std::string RestAPI::Token() {
    RestAPI* rest = KibooState::restApi.Get();
    return rest ? rest->tokenEditor : std::string();
}

void RestAPI::SetToken(std::string token) {
    if (RestAPI* rest = KibooState::restApi.Get()) rest->tokenEditor = std::move(token);
}

std::string RestAPI::Url() {
    std::string scheme;
    TargetServer server;
    if (KibooState::Platform == KibooState::TargetPlatform::MOBILE) {
        scheme = "https://";
        server = ServerMobile;
    } else if (KibooState::Platform == KibooState::TargetPlatform::WEBGL) {
        scheme = "//";  // the page's own scheme
        server = ServerWebGL;
    } else {
        return {};
    }
    RestSettings s = Effective();
    std::string host;
    if (server == TargetServer::PRODUCTION)
        host = s.productionHost;
    else if (server == TargetServer::TEST)
        host = s.testHost;
    if (host.empty()) return {};
    return scheme + host + "/rest/{0}/amfJson";
}

// Drops the static references and state only. The token stays, as it belongs to the host's client,
// and so does the list of live clients.
void RestAPI::ResetConnectionState() {
    tokenService.Reset();
    appConfigService.Reset();
    serverStatusService.Reset();
    appStateService.Reset();
    rankingService.Reset();
    metricService.Reset();
    ServerMobile = ServerWebGL = TargetServer::PRODUCTION;
    UserLogged = false;
    SessionTicket = 0;
    credentials = {};
}

// ---- life

// Registered when made, not when awoken: the host (and anyone subscribing in
// Awake) may run before this component does.
RestAPI::RestAPI() {
    std::erase_if(*alive, [](const Engine::Ref<RestAPI>& r) { return !r; });
    alive->push_back(this);
}

void RestAPI::OnDestroy() {
    std::erase_if(*alive, [this](const Engine::Ref<RestAPI>& r) { return !r || r.Get() == this; });
}

RestAPI* RestAPI::Live() {
    for (auto& r : *alive)
        if (RestAPI* rest = r.Get(); rest && !rest->object().IsBeingDestroyed()) return rest;
    return nullptr;
}

void RestAPI::Init() {
    KibooState::restApi = this;
    ServerMobile = serverMobileEditor;
    // Native https trusts the deployment's certificate too (never "verify off").
    RestSettings s = Effective();
    ::Sys::Http::SetCaFile(s.caFile);
    ::Sys::Http::SetLimits({s.maxAnswerBytes, s.timeoutMilliseconds});
    Events::RestAPIEvent::Response response;
    if (Validator::IsUuid(uuidEditor)) {
        AddServices();
        response.eventStatus = Events::RestAPIEvent::Status::OK;
    } else {
        Engine::Log::Warning("UUID is not valid!");
        response.eventStatus = Events::RestAPIEvent::Status::ERROR;
    }
    Events::RestAPIEvent::InvokeEvent(Events::RestAPIEvent::Type::INIT, response);
}

void RestAPI::AddServices() {
    Engine::Object& o = object();
    tokenService = &o.AddComponent<Network::Token>();
    appConfigService = &o.AddComponent<Network::AppConfig>();
    serverStatusService = &o.AddComponent<Network::ServerStatus>();
    appStateService = &o.AddComponent<Network::AppState>();
    rankingService = &o.AddComponent<Network::Ranking>();
    // The signing constant is set before the reference is assigned, so code coming through
    // metricService finds it in place.
    Metric& metric = o.AddComponent<Network::Metric>();
    metric.planck = Effective().planck;
    metricService = &metric;
}

// ---- hubs

namespace Events {

// Null when no client is usable, so callers must check before attaching anything.
Engine::Object* RestHubOwner() {
    RestAPI* rest = RestAPI::Live();
    return rest ? &rest->object() : nullptr;
}

void ReportKiboo() { Engine::Log::Warning("Kiboo prefab is missing!"); }

}  // namespace Events
}  // namespace Tamvoro::Network
