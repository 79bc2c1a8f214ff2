// The kit's developer harness: calls every REST operation in turn with the given
// inputs and prints each published response, one line per operation.
//
//   kit_harness --host localhost:8443 --ca ~/.local/share/kit-backend/cert.pem
//               --uuid 0f8fad5b-d9cb-469f-a165-70867728950e --user ann < password.txt
//
// The password is read from standard input (never from the command line, where
// other users of the machine could see it) and is never printed.
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "game/register.h"
#include "kit/host/kiboo.h"
#include "kit/network/events.h"
#include "kit/network/rest_api.h"
#include "kit/network/services.h"
#include "kit/register.h"
#include "kit/tools/await_response.h"
#include "platform/analytics.h"

using namespace Tamvoro;
using namespace Tamvoro::Network;
using namespace Tamvoro::Network::Events;

namespace {

// Filled by Parse. An empty user means no password is read and the Login call is skipped; the
// other defaults let the harness run with no arguments at all.
struct Options {
    std::string host = "localhost:8443", ca, uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    std::string user, key = "plays", state = "1";
    int slot = 0, score = 100, increment = 1, planck = 0;
    int maxAnswerBytes = 0, timeoutMilliseconds = 0;  // 0: the defaults (4 MiB, 15 s)
};

// The enum's value is the index into the table, so the names must stay in the order of RestStatus
// and a new status needs its name here.
const char* StatusName(RestStatus s) {
    static const char* names[] = {"OK", "ERROR", "NETWORK_ERROR", "HTTP_ERROR"};
    return names[static_cast<int>(s)];
}

// The part that every response shares, so R needs eventStatus, status, code and error. With op
// "GetStatus", the first status, an empty status text and code 200 it gives "GetStatus: OK
// status='' code=200"; the error is appended only when there is one.
template <typename R>
std::string Common(const char* op, const R& r) {
    return std::string(op) + ": " + StatusName(r.eventStatus) + " status='" + r.status +
           "' code=" + std::to_string(r.code) + (r.error.empty() ? "" : " error='" + r.error + "'");
}

class Harness {
  public:
    explicit Harness(Engine::World& world) : world_(world) {}

    // Calls, waits for the one response of `Hub`, prints it; returns it.
    template <typename Hub>
    typename Hub::Response Run(
        const char* op, const std::function<void()>& call,
        const std::function<std::string(const typename Hub::Response&)>& extra = nullptr) {
        auto r = Tools::AwaitResponse<Hub>(world_, call, 30 * 60 * 8);  // about 30 s
        if (!r) {
            std::cout << op << ": no response\n";
            return {};
        }
        std::cout << Common(op, *r) << (extra ? " " + extra(*r) : "") << "\n";
        return *r;
    }

  private:
    Engine::World& world_;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string n;
        bool ok = true;
        if (a == "--host")
            ok = next(o.host);
        else if (a == "--ca")
            ok = next(o.ca);
        else if (a == "--uuid")
            ok = next(o.uuid);
        else if (a == "--user")
            ok = next(o.user);
        else if (a == "--key")
            ok = next(o.key);
        else if (a == "--state")
            ok = next(o.state);
        else if (a == "--slot" || a == "--score" || a == "--increment" || a == "--planck" ||
                 a == "--max-answer-bytes" || a == "--timeout-ms") {
            ok = next(n);
            try {
                int v = std::stoi(n);
                (a == "--slot"               ? o.slot
                 : a == "--score"            ? o.score
                 : a == "--increment"        ? o.increment
                 : a == "--max-answer-bytes" ? o.maxAnswerBytes
                 : a == "--timeout-ms"       ? o.timeoutMilliseconds
                                             : o.planck) = v;
            } catch (...) {
                ok = false;
            }
        } else
            ok = false;
        if (!ok) {
            std::cerr << "kit_harness: bad option '" << a << "'\n"
                      << "usage: kit_harness [--host H:P] [--ca FILE] [--uuid U] [--user NICK "
                         "(password on stdin)]\n"
                         "                   [--slot N] [--state TEXT] [--score N] [--key K] "
                         "[--increment N] [--planck N]\n"
                         "                   [--max-answer-bytes N] [--timeout-ms N]\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return 2;
    Tamvoro::Data::Credentials credentials{o.user, ""};
    if (!o.user.empty()) std::getline(std::cin, credentials.password);

    Game::RegisterTypes();
    Tamvoro::RegisterTypes();
    Sys::RecordingSink analytics;  // the harness sends no analytics
    Sys::Analytics::Use(&analytics);
    RestSettings local;
    local.testHost = o.host;
    local.caFile = o.ca;
    local.planck = o.planck;
    local.maxAnswerBytes = o.maxAnswerBytes;
    local.timeoutMilliseconds = o.timeoutMilliseconds;
    RestSettings::Override(local);

    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["0", "1 Home"]})");
    files.Add("scenes/1 Home.json", std::string(R"({"objects": [{"name": "Kiboo", "components": [
        {"type": "RestAPI", "serverMobileEditor": "TEST", "uuidEditor": )") +
                                        nlohmann::json(o.uuid).dump() + R"(},
        {"type": "Kiboo", "platformEditor": "MOBILE", "networkServicesEditor": "ENABLED"}]}]})");
    auto content = Engine::Content::FromMemory(std::move(files));
    if (!content) return 2;
    Engine::World world(content.get());
    world.LoadScene("1 Home");
    world.Frame(1.0f / 60);
    if (!RestAPI::tokenService) {
        std::cerr << "kit_harness: the REST client did not start (is the UUID valid?)\n";
        return 1;
    }

    Harness h(world);
    auto created = h.Run<Token_CreateTokenEvent>(
        "CreateToken", [] { RestAPI::tokenService->CreateToken(RestAPI::Uuid()); },
        [](auto& r) {
            return "token='" + r.token + "' sessionCreated='" + r.sessionCreated + "'";
        });
    std::string t = created.token;
    h.Run<Token_GetStatusEvent>("GetStatus", [&] { RestAPI::tokenService->GetStatus(t); });
    if (!o.user.empty())
        h.Run<Token_LoginEvent>("Login", [&] { RestAPI::tokenService->Login(credentials, t); });
    h.Run<AppConfig_GetAppConfigEvent>(
        "GetAppConfig", [&] { RestAPI::appConfigService->GetAppConfig(t); },
        [](auto& r) {
            return "player='" + r.playerName + "' logged=" + (r.playerLogged ? "true" : "false") +
                   " application='" + r.applicationName +
                   "' slots=" + std::to_string(r.saveStateMaxSlots);
        });
    h.Run<ServerStatus_GetServerStatusEvent>(
        "GetServerStatus", [&] { RestAPI::serverStatusService->GetServerStatus(t); },
        [](auto& r) { return "milliseconds=" + std::to_string(r.milliseconds); });
    h.Run<AppState_SaveAppStateEvent>("SaveAppState", [&] {
        RestAPI::appStateService->SaveAppState(o.slot, "harness",
                                               Network::Data::StateData{"levelId", o.state}, t);
    });
    h.Run<AppState_GetAppStatesEvent>(
        "GetAppStates", [&] { RestAPI::appStateService->GetAppStates(t); },
        [](auto& r) {
            std::string s = "slots=[";
            for (auto& slot : r.slots)
                s += std::to_string(slot.slotNumber) + ":'" + slot.metadata + "' ";
            return s + "]";
        });
    h.Run<AppState_LoadAppStateEvent>(
        "LoadAppState", [&] { RestAPI::appStateService->LoadAppState(o.slot, "levelId", t); },
        [](auto& r) {
            return "state=" + (r.state ? "'" + *r.state + "'" : std::string("(none)"));
        });
    h.Run<Metric_GetCounterEvent>(
        "GetCounter", [&] { RestAPI::metricService->GetCounter(o.key, t); },
        [](auto& r) { return "key='" + r.key + "' count=" + std::to_string(r.count); });
    h.Run<Metric_IncrementCounterEvent>("IncrementCounter", [&] {
        RestAPI::metricService->IncrementCounter(o.key, o.increment, t);
    });
    h.Run<Ranking_GetRankingEvent>("GetRanking", [&] { RestAPI::rankingService->GetRanking(t); });
    h.Run<Ranking_SaveRankEvent>(
        "SaveRank", [&] { RestAPI::rankingService->SaveRank(o.slot, o.score, t); },
        [](auto& r) { return "credit=" + std::to_string(r.credit); });
    h.Run<AppState_RemoveAppStateEvent>(
        "RemoveAppState", [&] { RestAPI::appStateService->RemoveAppState(o.slot, t); });
    h.Run<Token_KillTokenEvent>("KillToken", [&] { RestAPI::tokenService->KillToken(t); });
    Sys::Analytics::Use(nullptr);
    return 0;
}
