#include "kit/network/services.h"

#include <cassert>
#include <ctime>
#include <memory>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "kit/network/rest_api.h"
#include "kit/tools/coder.h"
#include "kit/tools/kiboo_state.h"
#include "platform/http.h"

namespace Tamvoro::Network {

using Events::RestStatus;

namespace {

bool Enabled(const char* disabledMessage) {
    if (KibooState::NetworkServices == KibooState::NetworkServicesStatus::ENABLED) return true;
    Engine::Log::Error(disabledMessage);
    return false;
}

// What an operation publishes for an answer that arrived with a usable body:
// `fill(response, data, body)` sets the outcome, the status and its own fields.
template <typename Family, typename Hub, typename Fill>
void Publish(const ::Sys::HttpResult& result, const char* operation, const char* networkErrorText,
             const Fill& fill) {
    typename Hub::Response response{};
    response.code = result.code;
    response.error = result.error;
    if (result.transportFailed) {
        response.eventStatus = RestStatus::NETWORK_ERROR;
        response.status = networkErrorText;
    } else if (result.code >= 400) {
        response.eventStatus = RestStatus::HTTP_ERROR;
        response.status = "Http error";
    } else {
        auto answer = Family::Response(result.body);
        std::string problem = answer.problem;
        if (const auto* data = answer.First()) problem = fill(response, *data, result.body);
        if (!problem.empty()) {
            // An answer we cannot read changes nothing; listeners learn it failed.
            response = typename Hub::Response{};
            response.code = result.code;
            response.eventStatus = RestStatus::ERROR;
            response.status = "Invalid response";
            Engine::Log::Warning("{0} answer is unusable: {1}", operation, problem);
        }
    }
    Hub::InvokeEvent(typename Hub::Type{}, response);
}

// Starts the routine of one call on `service`: POST, wait, publish. The request
// handle lives in the routine's steps, so it is released when the routine ends,
// is stopped, or its component goes. The stand-in of an absent service sends
// and publishes nothing. The exchange is moved on by the World's HTTP pump at
// the start of each frame (its completion publishes there); the routine only
// waits, and every exchange ends by the transport's time-out at the latest.
template <typename Family, typename Hub, typename Service, typename Fill>
void Exchange(Service& service, const std::string& serviceName, const char* operation,
              std::string requestText, Fill fill, const char* networkErrorText = "Network error") {
    if (ServiceRef<Service>::IsStandIn(service)) return;
    std::string url = Engine::Format(RestAPI::Url(), serviceName);
    if (Engine::World* world = service.Engine::Component::object().world())
        ::Sys::HttpPump::Of(*world);
    auto request = std::make_shared<std::shared_ptr<::Sys::HttpRequest>>();
    service.StartRoutine(
        Engine::Routine()
            .Do([request, url, body = std::move(requestText), operation, networkErrorText, fill] {
                *request = ::Sys::Http::Client().Post(
                    url, body, {{"Content-Type", "application/json"}},
                    [operation, networkErrorText, fill](const ::Sys::HttpResult& r) {
                        Publish<Family, Hub>(r, operation, networkErrorText, fill);
                    });
            })
            .Each([request](const Engine::Time&) {
                return *request && !(*request)->done() ? Engine::Routine::Flow::Wait
                                                       : Engine::Routine::Flow::Next;
            }));
}

// The common rule: exactly "ERROR" is an application error, anything else success.
template <typename Response, typename Data>
bool StatusOk(Response& r, const Data& d) {
    // The text is copied in both cases, so listeners can read the server's word for an error too.
    // The comparison is exact: "error" in lower case counts as success. Callers use the result to
    // skip the fields of an error answer.
    r.status = d.status;
    r.eventStatus = d.status == "ERROR" ? RestStatus::ERROR : RestStatus::OK;
    return r.eventStatus == RestStatus::OK;
}

// GetStatus and KillToken: exactly `endWord` ends the token (an error); anything else is OK.
auto TokenStatusRule(const char* endWord) {
    return [endWord](Events::TokenStatusResponse& r, const Data::TokenStatusOnly& d,
                     const std::string&) {
        r.status = d.tokenStatus;
        bool ended = d.tokenStatus == endWord;
        r.eventStatus = ended ? RestStatus::ERROR : RestStatus::OK;
        if (ended) RestAPI::SetToken("");
        return std::string();
    };
}

}  // namespace

Engine::Object& ServiceComponent::object() const {
    if (!standIn_) return Engine::Component::object();
    // A string literal is a non-null pointer, so its negation is false and the assertion fires
    // whenever this line runs; with NDEBUG it vanishes and the placeholder is returned.
    assert(!"an absent REST service (its stand-in) has no object");
    // Process-wide, as the stand-ins are: it only answers a contract break.
    static Engine::Object placeholder("absent service");
    return placeholder;
}

// ---- Token

void Token::CreateToken(const std::string& uuid) {
    if (!Enabled("CreateToken error, Server communication is disabled!")) return;
    using F = Data::Token_CreateToken;
    Exchange<F, Events::Token_CreateTokenEvent>(
        *this, tokenService, "CreateToken", F::Request(uuid),
        [](Events::Token_CreateTokenEvent::Response& r, const F::ResponseData& d,
           const std::string&) {
            if (d.flashvars.token) {
                RestAPI::SetToken(*d.flashvars.token);
                r.eventStatus = RestStatus::OK;
                r.status = "";
                r.token = *d.flashvars.token;
                r.sessionCreated = d.flashvars.sessionCreated;
            } else {
                RestAPI::SetToken("");
                r.eventStatus = RestStatus::ERROR;
                r.status = "Application with given UUID not found!";
            }
            return std::string();
        });
}

void Token::GetStatus(const std::string& token) {
    if (!Enabled("GetStatus error, Server communication is disabled!")) return;
    using F = Data::Token_GetStatus;
    Exchange<F, Events::Token_GetStatusEvent>(*this, tokenService, "GetStatus", F::Request(token),
                                              TokenStatusRule("dead"));
}

void Token::KillToken(const std::string& token) {
    if (!Enabled("KillToken error, Server communication is disabled!")) return;
    using F = Data::Token_KillToken;
    Exchange<F, Events::Token_KillTokenEvent>(
        *this, tokenService, "KillToken", F::Request(token), TokenStatusRule("noaction"),
        "Netrown error");  // the established spelling of this one text; listeners compare it
}

void Token::Login(const Tamvoro::Data::Credentials& credentials, const std::string& token) {
    if (!Enabled("Login error, Server communication is disabled!")) return;
    using F = Data::Token_Login;
    Exchange<F, Events::Token_LoginEvent>(
        *this, tokenService, "Login", F::Request(credentials, token),
        [credentials](Events::TokenStatusResponse& r, const F::ResponseData& d,
                      const std::string&) {
            r.status = d.status;
            if (d.status == "fail") {
                r.eventStatus = RestStatus::ERROR;
            } else {
                RestAPI::UserLogged = true;
                RestAPI::SetCredentials(credentials);
                r.eventStatus = RestStatus::OK;
            }
            return std::string();
        });
}

// ---- AppConfig

void AppConfig::GetAppConfig(const std::string& token) {
    if (!Enabled("GetAppConfig error, network services disabled!")) return;
    using F = Data::AppConfig_GetAppConfig;
    Exchange<F, Events::AppConfig_GetAppConfigEvent>(
        *this, appConfig, "GetAppConfig", F::Request(token),
        [](Events::AppConfig_GetAppConfigEvent::Response& r, const F::ResponseData& d,
           const std::string& body) {
            // An application error is still a readable answer. The empty text tells Publish to
            // keep the server's status instead of replacing it with "Invalid response".
            if (!StatusOk(r, d)) return std::string();
            // Kept in shared state because Metric::IncrementCounter signs with it.
            RestAPI::SessionTicket = d.flashvars.sessionTicket;
            // The whole answer as received, beside the fields picked out below.
            r.config = body;
            r.urnServiceUrl = d.integrativeContainer.urnServiceUrl;
            r.appUrnPath = d.unity.appUrnPath;
            r.token = d.flashvars.token;
            r.sessionTicket = d.flashvars.sessionTicket;
            r.applicationName = d.application.name;
            r.applicationVersion = d.application.version;
            r.saveStateEnabled = d.application.saveStateEnabled;
            r.saveScoreEnabled = d.application.saveScoreEnabled;
            r.saveStateMaxSlots = d.application.saveStateMaxSlots;
            r.playerName = d.player.nick;
            r.playerGender = d.player.gender;
            // The flag arrives as text; text that does not parse as a boolean counts as not logged
            // in.
            r.playerLogged = ParseBooleanText(d.player.logged).value_or(false);
            r.playerId = d.player.id;
            return std::string();
        });
}

// ---- ServerStatus

Events::DateTime ServerStatus::LocalTime(int64_t milliseconds) {
    int64_t seconds = milliseconds / 1000, rest = milliseconds % 1000;
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder and has to
    // borrow a second. For -1 the values 0 and -1 become -1 and 999, which is 23:59:59.999 UTC on
    // 31 December 1969.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    Events::DateTime out;
    // A null result means the time cannot be expressed as a calendar date; the caller then gets a
    // default DateTime.
    if (!localtime_r(&t, &local)) return out;
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. Days
    // need no correction.
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    // Taken from the remainder, as `tm` holds whole seconds only; after the borrow it lies between
    // 0 and 999.
    out.millisecond = static_cast<int>(rest);
    return out;
}

void ServerStatus::GetServerStatus(const std::string& token) {
    if (!Enabled("GetServerStatus error, network services disabled!")) return;
    using F = Data::ServerStatus_GetServerStatus;
    Exchange<F, Events::ServerStatus_GetServerStatusEvent>(
        *this, serverStatusService, "GetServerStatus", F::Request(token),
        [](Events::ServerStatus_GetServerStatusEvent::Response& r, const F::ResponseData& d,
           const std::string&) {
            if (!StatusOk(r, d)) return std::string();
            r.milliseconds = d.now;
            // Derived from the same value as `milliseconds`, but dependent on the device's time
            // zone; compare times by the raw count.
            r.dateTime = LocalTime(d.now);
            return std::string();
        });
}

// ---- AppState

void AppState::GetAppStates(const std::string& token) {
    if (!Enabled("GetAppStates error, network services disabled!")) return;
    using F = Data::AppState_GetAppStates;
    Exchange<F, Events::AppState_GetAppStatesEvent>(
        *this, appStateService, "GetAppStates", F::Request(token),
        [](Events::AppState_GetAppStatesEvent::Response& r, const F::ResponseData& d,
           const std::string&) {
            // On an error answer the slots keep their default, so listeners should look at the
            // event status first.
            if (StatusOk(r, d)) r.slots = d.slots;
            return std::string();
        });
}

void AppState::SaveAppState(int32_t slotNumber, const std::string& metaData,
                            const Data::StateData& stateData, const std::string& token) {
    // Naming the vector type selects the list overload, which does the checking and sending; a
    // single record travels as a list of one.
    SaveAppState(slotNumber, metaData, std::vector<Data::StateData>{stateData}, token);
}

void AppState::SaveAppState(int32_t slotNumber, const std::string& metaData,
                            const std::vector<Data::StateData>& stateData,
                            const std::string& token) {
    if (!Enabled("SaveAppState error, network services disabled!")) return;
    using F = Data::AppState_SaveAppState;
    Exchange<F, Events::AppState_SaveAppStateEvent>(
        *this, appStateService, "SaveAppState", F::Request(slotNumber, metaData, stateData, token),
        [](Events::StatusResponse& r, const F::ResponseData& d, const std::string&) {
            StatusOk(r, d);
            return std::string();
        });
}

void AppState::LoadAppState(int32_t slotNumber, const std::string& resourceName,
                            const std::string& token) {
    if (!Enabled("LoadAppState error, network services disabled!")) return;
    using F = Data::AppState_LoadAppState;
    Exchange<F, Events::AppState_LoadAppStateEvent>(
        *this, appStateService, "LoadAppState", F::Request(slotNumber, resourceName, token),
        [](Events::AppState_LoadAppStateEvent::Response& r, const F::ResponseData& d,
           const std::string&) {
            // Also leaves early for a successful answer without a state. That response stays OK
            // with `state` unset, so listeners must test it before use.
            if (!StatusOk(r, d) || !d.state) return std::string();
            r.state = Tools::Coder::DecodeBase64(d.state);
            // A state that does not decode returns a problem, and Publish then turns the whole
            // response into an ERROR, although StatusOk had already marked it OK.
            return r.state ? std::string() : std::string("the state is not Base64");
        });
}

void AppState::RemoveAppState(int32_t slotNumber, const std::string& token) {
    if (!Enabled("RemoveAppState error, network services disabled!")) return;
    using F = Data::AppState_RemoveAppState;
    Exchange<F, Events::AppState_RemoveAppStateEvent>(
        *this, appStateService, "RemoveAppState", F::Request(slotNumber, token),
        [](Events::StatusResponse& r, const F::ResponseData& d, const std::string&) {
            StatusOk(r, d);
            return std::string();
        });
}

// ---- Ranking

void Ranking::GetRanking(const std::string& token) {
    if (!Enabled("GetRanking error, network services disabled!")) return;
    using F = Data::Ranking_GetRanking;
    Exchange<F, Events::Ranking_GetRankingEvent>(
        *this, rankingService, "GetRanking", F::Request(token),
        [](Events::StatusResponse& r, const F::ResponseData& d, const std::string&) {
            StatusOk(r, d);
            return std::string();
        });
}

void Ranking::SaveRank(int32_t slotNumber, int32_t score, const std::string& token) {
    if (!Enabled("SaveRank error, network services disabled!")) return;
    using F = Data::Ranking_SaveRank;
    Exchange<F, Events::Ranking_SaveRankEvent>(*this, rankingService, "SaveRank",
                                               F::Request(slotNumber, score, token),
                                               [](Events::Ranking_SaveRankEvent::Response& r,
                                                  const F::ResponseData& d, const std::string&) {
                                                   if (StatusOk(r, d)) r.credit = d.credit;
                                                   return std::string();
                                               });
}

// ---- Metric

void Metric::GetCounter(const std::string& key, const std::string& token) {
    if (!Enabled("GetCounter error, network services disabled!")) return;
    using F = Data::Metric_GetCounter;
    Exchange<F, Events::Metric_GetCounterEvent>(*this, metricService, "GetCounter",
                                                F::Request(key, token),
                                                [](Events::Metric_GetCounterEvent::Response& r,
                                                   const F::ResponseData& d, const std::string&) {
                                                    if (StatusOk(r, d)) {
                                                        r.key = d.key;
                                                        r.count = d.count;
                                                    }
                                                    return std::string();
                                                });
}

void Metric::IncrementCounter(const std::string& key, int32_t increment, const std::string& token) {
    if (!Enabled("IncrementCounter error, network services disabled!")) return;
    using F = Data::Metric_IncrementCounter;
    // Computed when the call is made, from the ticket RestAPI holds at that moment. GetAppConfig's
    // answer supplies the ticket, so it should have arrived before counters are incremented.
    int32_t signature = F::Signature(planck, RestAPI::SessionTicket, increment);
    Exchange<F, Events::Metric_IncrementCounterEvent>(
        *this, metricService, "IncrementCounter", F::Request(key, increment, signature, token),
        [](Events::StatusResponse& r, const F::ResponseData& d, const std::string&) {
            StatusOk(r, d);  // the answer's own code text is not passed on
            return std::string();
        });
}

}  // namespace Tamvoro::Network
