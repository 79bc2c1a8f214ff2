// End to end: the kit's REST client against the local reference back end over
// https on loopback. run_e2e.py starts the back end and passes its port and
// certificate in KIT_E2E_PORT and KIT_E2E_CA.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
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
#include "kit/tools/local_storage.h"
#include "platform/analytics.h"
#include "platform/credentials.h"
#include "platform/http.h"
#include "platform/preferences.h"

using namespace Tamvoro;
using namespace Tamvoro::Network;
using namespace Tamvoro::Network::Events;

namespace {

// A variable that is not set gives "" instead of null. SetUp and PostRaw append the result to a
// std::string, and doing that with a null pointer is undefined behaviour.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class EndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        Sys::Analytics::Use(&analytics);
        Kiboo::ResetForNewRun();
        RestAPI::ResetConnectionState();
        RestSettings local;
        local.testHost = std::string("localhost:") + Env("KIT_E2E_PORT");
        local.caFile = Env("KIT_E2E_CA");
        RestSettings::Override(local);
        Engine::MemorySource files;
        files.Add("build.json", R"({"scenes": ["0 Startup", "1 Home"]})");
        files.Add("assets/Rest.json", R"({"type": "RestSettings", "productionHost": "rest.invalid",
            "testHost": "rest-test.invalid", "planck": 1000})");
        files.Add("scenes/1 Home.json", R"({"objects": [{"name": "Kiboo", "components": [
            {"type": "RestAPI", "serverMobileEditor": "TEST", "settings": "Rest",
             "uuidEditor": "{0f8fad5b-d9cb-469f-a165-70867728950e}"},
            {"type": "Kiboo", "platformEditor": "MOBILE", "networkServicesEditor": "ENABLED"}]}]})");
        content = Engine::Content::FromMemory(std::move(files));
        world = std::make_unique<Engine::World>(content.get());
        world->LoadScene("1 Home");
        world->Frame(1.0f / 60);
        ASSERT_TRUE(RestAPI::tokenService);
    }
    void TearDown() override {
        world.reset();
        Sys::Http::SetLimits({});
        RestSettings::Override(std::nullopt);
        Sys::Analytics::Use(nullptr);
    }

    // Calls an operation and returns what its hub published (exactly once).
    template <typename Hub>
    typename Hub::Response Call(const std::function<void()>& call) {
        // AwaitResponse gets the world as well as the call, and hands back an empty optional if no
        // single response came. In that case the test is marked failed and continues with a
        // default response, since reading an empty optional would be undefined.
        auto r = Tools::AwaitResponse<Hub>(*world, call);
        EXPECT_TRUE(r.has_value());
        return r.value_or(typename Hub::Response{});
    }

    // POSTs `body` as it is to a service through the kit's HTTP client and waits.
    Sys::HttpResult PostRaw(const std::string& service, const std::string& body,
                            const std::string& contentType = "application/json") {
        std::string url = "https://localhost:" + std::string(Env("KIT_E2E_PORT")) + "/rest/" +
                          service + "/amfJson";
        auto request =
            Sys::Http::Client().Post(url, body, {{"Content-Type", contentType}}, nullptr);
        for (int i = 0; i < 3000 && !request->done(); ++i) {
            Sys::Http::Client().Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(request->done());
        return request->result();
    }

    Sys::RecordingSink analytics;
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;
};

TEST_F(EndToEnd, EveryOperationRoundTrips) {
    auto created =
        Call<Token_CreateTokenEvent>([] { RestAPI::tokenService->CreateToken(RestAPI::Uuid()); });
    ASSERT_EQ(created.eventStatus, RestStatus::OK) << created.error;
    EXPECT_EQ(created.code, 200);
    EXPECT_EQ(created.token.size(), 32u);
    EXPECT_EQ(RestAPI::Token(), created.token);
    const std::string token = created.token;

    EXPECT_EQ(Call<Token_GetStatusEvent>([&] { RestAPI::tokenService->GetStatus(token); }).status,
              "alive");
    auto wrong = Call<Token_LoginEvent>([&] {
        RestAPI::tokenService->Login({"ann", "wrong"}, token);
    });
    EXPECT_EQ(wrong.eventStatus, RestStatus::ERROR);
    EXPECT_FALSE(RestAPI::UserLogged);
    auto login = Call<Token_LoginEvent>([&] {
        RestAPI::tokenService->Login({"ann", Env("KIT_E2E_PASSWORD")}, token);
    });
    EXPECT_EQ(login.eventStatus, RestStatus::OK);
    EXPECT_TRUE(RestAPI::UserLogged);
    EXPECT_EQ(RestAPI::Credentials().user, "ann");

    auto config =
        Call<AppConfig_GetAppConfigEvent>([&] { RestAPI::appConfigService->GetAppConfig(token); });
    EXPECT_EQ(config.eventStatus, RestStatus::OK);
    EXPECT_EQ(config.playerName, "ann");
    EXPECT_TRUE(config.playerLogged);
    EXPECT_EQ(config.applicationName, "Development");
    EXPECT_NE(config.sessionTicket, 0);
    EXPECT_EQ(RestAPI::SessionTicket, config.sessionTicket);

    auto now = Call<ServerStatus_GetServerStatusEvent>(
        [&] { RestAPI::serverStatusService->GetServerStatus(token); });
    EXPECT_GT(now.milliseconds, 1600000000000);

    auto saved = Call<AppState_SaveAppStateEvent>([&] {
        RestAPI::appStateService->SaveAppState(1, "progress",
                                               Network::Data::StateData{"levelId", "3"}, token);
    });
    EXPECT_EQ(saved.eventStatus, RestStatus::OK);
    auto slots =
        Call<AppState_GetAppStatesEvent>([&] { RestAPI::appStateService->GetAppStates(token); });
    ASSERT_EQ(slots.slots.size(), 1u);
    EXPECT_EQ(slots.slots[0].slotNumber, 1);
    EXPECT_EQ(slots.slots[0].metadata, "progress");
    auto loaded = Call<AppState_LoadAppStateEvent>(
        [&] { RestAPI::appStateService->LoadAppState(1, "levelId", token); });
    EXPECT_EQ(loaded.state, std::optional<std::string>("3"));
    auto removed = Call<AppState_RemoveAppStateEvent>(
        [&] { RestAPI::appStateService->RemoveAppState(1, token); });
    EXPECT_EQ(removed.eventStatus, RestStatus::OK);
    auto gone = Call<AppState_LoadAppStateEvent>(
        [&] { RestAPI::appStateService->LoadAppState(1, "levelId", token); });
    EXPECT_EQ(gone.eventStatus, RestStatus::ERROR);

    auto before =
        Call<Metric_GetCounterEvent>([&] { RestAPI::metricService->GetCounter("plays", token); });
    auto inc = Call<Metric_IncrementCounterEvent>(
        [&] { RestAPI::metricService->IncrementCounter("plays", 5, token); });
    EXPECT_EQ(inc.eventStatus, RestStatus::OK);  // the signature matched the server's
    auto after =
        Call<Metric_GetCounterEvent>([&] { RestAPI::metricService->GetCounter("plays", token); });
    EXPECT_EQ(after.count, before.count + 5);

    EXPECT_EQ(Call<Ranking_GetRankingEvent>([&] {
                  RestAPI::rankingService->GetRanking(token);
              }).eventStatus,
              RestStatus::OK);
    auto rank =
        Call<Ranking_SaveRankEvent>([&] { RestAPI::rankingService->SaveRank(0, 420, token); });
    EXPECT_EQ(rank.eventStatus, RestStatus::OK);
    EXPECT_GE(rank.credit, 420);

    EXPECT_EQ(Call<Token_KillTokenEvent>([&] { RestAPI::tokenService->KillToken(token); }).status,
              "killed");
    auto dead = Call<Token_GetStatusEvent>([&] { RestAPI::tokenService->GetStatus(token); });
    EXPECT_EQ(dead.eventStatus, RestStatus::ERROR);
    EXPECT_EQ(RestAPI::Token(), "");
    EXPECT_EQ(Sys::Http::Client().InFlight(), 0u);
}

// What the settings menu does: a manual login is stored, and the next start
// logs in again on a new token with what was stored.
TEST_F(EndToEnd, AStoredLoginLogsInAgainOnANewToken) {
    auto first =
        Call<Token_CreateTokenEvent>([] { RestAPI::tokenService->CreateToken(RestAPI::Uuid()); });
    ASSERT_EQ(first.eventStatus, RestStatus::OK) << first.error;
    Tamvoro::Data::Credentials typed{"ann", Env("KIT_E2E_PASSWORD")};
    ASSERT_TRUE(typed.Validate());
    auto login = Call<Token_LoginEvent>([&] { RestAPI::tokenService->Login(typed, first.token); });
    ASSERT_EQ(login.eventStatus, RestStatus::OK);
    Tools::LocalStorage::SaveCredentials(RestAPI::Credentials());
    EXPECT_EQ(Sys::Prefs::Current().GetString("user"), std::optional<std::string>("ann"));
    EXPECT_EQ(Sys::Prefs::Current().GetString("password"), std::optional<std::string>(""));

    // The next start: no token, nobody logged in.
    RestAPI::SetToken("");
    RestAPI::UserLogged = false;
    RestAPI::SetCredentials({});
    auto second =
        Call<Token_CreateTokenEvent>([] { RestAPI::tokenService->CreateToken(RestAPI::Uuid()); });
    ASSERT_EQ(second.eventStatus, RestStatus::OK) << second.error;
    EXPECT_NE(second.token, first.token);
    Tamvoro::Data::Credentials stored = Tools::LocalStorage::LoadCredentials();
    ASSERT_TRUE(stored.Validate());
    auto again =
        Call<Token_LoginEvent>([&] { RestAPI::tokenService->Login(stored, second.token); });
    EXPECT_EQ(again.eventStatus, RestStatus::OK);
    EXPECT_EQ(again.status, "success");
    EXPECT_TRUE(RestAPI::UserLogged);
    auto config = Call<AppConfig_GetAppConfigEvent>(
        [&] { RestAPI::appConfigService->GetAppConfig(second.token); });
    EXPECT_EQ(config.playerName, "ann");

    // A reset login is gone; a wrong stored password is answered "fail".
    Tools::LocalStorage::ResetCredentials();
    EXPECT_FALSE(Tools::LocalStorage::LoadCredentials().Validate());
    auto wrong = Call<Token_LoginEvent>([&] {
        RestAPI::tokenService->Login({"ann", "not it"}, second.token);
    });
    EXPECT_EQ(wrong.eventStatus, RestStatus::ERROR);
    EXPECT_EQ(wrong.status, "fail");
}

TEST_F(EndToEnd, FailuresOfTheExchangeAreClassified) {
    auto http =
        Call<Ranking_GetRankingEvent>([] { RestAPI::rankingService->GetRanking("__500__"); });
    EXPECT_EQ(http.eventStatus, RestStatus::HTTP_ERROR);
    EXPECT_EQ(http.status, "Http error");
    EXPECT_EQ(http.code, 500);

    Engine::LogCapture log;
    auto garbage =
        Call<Ranking_GetRankingEvent>([] { RestAPI::rankingService->GetRanking("__garbage__"); });
    EXPECT_EQ(garbage.eventStatus, RestStatus::ERROR);
    EXPECT_EQ(garbage.status, "Invalid response");
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{"GetRanking answer is unusable: the body is not valid JSON"}));
    // The connection cut in the middle of the body: no whole answer arrived.
    auto truncated =
        Call<Ranking_GetRankingEvent>([] { RestAPI::rankingService->GetRanking("__truncated__"); });
    EXPECT_EQ(truncated.eventStatus, RestStatus::NETWORK_ERROR);
    EXPECT_EQ(truncated.status, "Network error");
    EXPECT_FALSE(truncated.error.empty());

    RestSettings refused = *RestSettings::Overridden();
    refused.testHost = "127.0.0.1:1";  // nothing listens there
    RestSettings::Override(refused);
    auto net = Call<Ranking_GetRankingEvent>([] { RestAPI::rankingService->GetRanking("t"); });
    EXPECT_EQ(net.eventStatus, RestStatus::NETWORK_ERROR);
    EXPECT_EQ(net.status, "Network error");
    EXPECT_EQ(net.code, 0);
    EXPECT_FALSE(net.error.empty());
    EXPECT_EQ(Sys::Http::Client().InFlight(), 0u);
}

TEST_F(EndToEnd, AnAnswerPastTheSizeLimitIsStoppedAndReportedAsANetworkError) {
    // The server streams without a declared length until the client stops
    // reading: only a client that stops at the limit ends before its time-out.
    Sys::Http::SetLimits({64 * 1024, 10000});
    auto large =
        Call<Ranking_GetRankingEvent>([] { RestAPI::rankingService->GetRanking("__large__"); });
    EXPECT_EQ(large.eventStatus, RestStatus::NETWORK_ERROR);
    EXPECT_EQ(large.status, "Network error");
    EXPECT_EQ(large.error, "the answer exceeds the limit of 65536 bytes");
    EXPECT_EQ(Sys::Http::Client().InFlight(), 0u);
}

TEST_F(EndToEnd, AnAnswerDeclaringALengthPastTheLimitIsRefusedBeforeItsBody) {
    // The server declares 64 MiB and sends none of it: only a client that checks
    // the declared length ends before its time-out (which would say "timed out").
    Sys::Http::SetLimits({64 * 1024, 10000});
    auto large = Call<Ranking_GetRankingEvent>(
        [] { RestAPI::rankingService->GetRanking("__large_declared__"); });
    EXPECT_EQ(large.eventStatus, RestStatus::NETWORK_ERROR);
    EXPECT_EQ(large.status, "Network error");
    EXPECT_EQ(large.error, "the answer exceeds the limit of 65536 bytes");
    EXPECT_EQ(Sys::Http::Client().InFlight(), 0u);
}

TEST_F(EndToEnd, AServerThatStallsIsANetworkErrorAfterTheTimeOut) {
    Sys::Http::SetLimits({0, 300});
    auto stalled =
        Call<Ranking_GetRankingEvent>([] { RestAPI::rankingService->GetRanking("__stall__"); });
    EXPECT_EQ(stalled.eventStatus, RestStatus::NETWORK_ERROR);
    EXPECT_EQ(stalled.status, "Network error");
    EXPECT_NE(stalled.error.find("timed out"), std::string::npos) << stalled.error;
    EXPECT_EQ(Sys::Http::Client().InFlight(), 0u);
}

TEST_F(EndToEnd, AClientThatStallsInItsHandshakeBlocksNoOther) {
    // Connected, and then silent: the back end waits for its handshake (a minute,
    // as run_e2e.py starts it) on that connection's own thread.
    std::vector<int> silent;
    for (int i = 0; i < 2; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(std::atoi(Env("KIT_E2E_PORT"))));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        silent.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the back end take them
    Sys::Http::SetLimits({0, 5000});
    auto now = Call<ServerStatus_GetServerStatusEvent>(
        [] { RestAPI::serverStatusService->GetServerStatus("t"); });
    EXPECT_EQ(now.eventStatus, RestStatus::OK) << now.error;
    EXPECT_GT(now.milliseconds, 1600000000000);
    for (int fd : silent) close(fd);
}

TEST_F(EndToEnd, RequestsThatDriftFromTheEnvelopeAreRefused) {
    const std::string good =
        R"({"version":3,"headers":[],"bodies":[{"targetURI":"getRanking","responseURI":"/1","data":[{"token":"t"}]}]})";
    struct Case {
        const char* name;
        std::string service, body, contentType;
        int64_t code;
        std::string error;  // the refusal's "error" text
    };
    const Case cases[] = {
        {"as the kit sends it", "Ranking", good, "application/json", 200, ""},
        {"envelope fields in another order", "Ranking",
         R"({"headers":[],"version":3,"bodies":[{"targetURI":"getRanking","responseURI":"/1","data":[{"token":"t"}]}]})",
         "application/json", 400,
         "the envelope must hold the fields version, headers, bodies in this order"},
        {"data fields in another order", "Token",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"login","responseURI":"/1","data":[{"login":"ann","token":"t","password":"p"}]}]})",
         "application/json", 400,
         "bodies[0].data[0] must hold the fields token, login, password in this order"},
        {"a field missing", "AppState",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"removeAppState","responseURI":"/1","data":[{"token":"t"}]}]})",
         "application/json", 400,
         "bodies[0].data[0] must hold the fields token, slotNumber in this order"},
        {"a number as text", "AppState",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"removeAppState","responseURI":"/1","data":[{"token":"t","slotNumber":"2"}]}]})",
         "application/json", 400, "bodies[0].data[0].slotNumber must be a 32-bit integer"},
        {"a flag as a number", "Token",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"createToken","responseURI":"/1","data":[{"appUuid":"u","posterEnabled":0,"closeButtonEnabled":false,"controllerEnabled":false}]}]})",
         "application/json", 400, "bodies[0].data[0].posterEnabled must be a boolean"},
        {"a state that is not text", "AppState",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"saveAppState","responseURI":"/1","data":[{"token":"t","slotNumber":1,"metaData":"","data":[{"name":"levelId","state":3}]}]}]})",
         "application/json", 400, "bodies[0].data[0].data[0].state must be a string"},
        {"another version", "Ranking",
         R"({"version":2,"headers":[],"bodies":[{"targetURI":"getRanking","responseURI":"/1","data":[{"token":"t"}]}]})",
         "application/json", 400, "version must be the number 3"},
        {"an operation of another service", "Metric", good, "application/json", 400,
         "bodies[0].targetURI must name an operation of Metric"},
        {"white space", "Ranking",
         R"({"version": 3, "headers": [], "bodies": [{"targetURI": "getRanking", "responseURI": "/1", "data": [{"token": "t"}]}]})",
         "application/json", 400, "the body is not compact JSON"},
        {"escaped where the kit writes UTF-8", "Ranking",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"getRanking","responseURI":"/1","data":[{"token":"\u00e4"}]}]})",
         "application/json", 400, "the body is not compact JSON"},
        {"not UTF-8", "Ranking",
         "{\"version\":3,\"headers\":[],\"bodies\":[{\"targetURI\":\"getRanking\",\"responseURI\":"
         "\"/1\",\"data\":[{\"token\":\"\xff\"}]}]}",
         "application/json", 400, "the body is not UTF-8"},
        {"another content type", "Ranking", good, "text/plain", 415,
         "Content-Type must be application/json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sys::HttpResult r = PostRaw(c.service, c.body, c.contentType);
        EXPECT_FALSE(r.transportFailed) << r.error;
        EXPECT_EQ(r.code, c.code);
        if (c.code == 200) continue;
        EXPECT_EQ(r.error, "HTTP/1.1 " + std::to_string(c.code));
        auto answer = nlohmann::json::parse(r.body, nullptr, false);
        EXPECT_EQ(answer.value("error", ""), c.error) << r.body;
    }
}

TEST_F(EndToEnd, TextOutsideAsciiAndControlCharactersPassTheChecks) {
    auto created =
        Call<Token_CreateTokenEvent>([] { RestAPI::tokenService->CreateToken(RestAPI::Uuid()); });
    ASSERT_EQ(created.eventStatus, RestStatus::OK) << created.error;
    auto login = Call<Token_LoginEvent>([&] {
        RestAPI::tokenService->Login({"ann", Env("KIT_E2E_PASSWORD")}, created.token);
    });
    ASSERT_EQ(login.eventStatus, RestStatus::OK) << login.error;
    const std::string state =
        "Gr\\u00fc\xc3\x9f"
        "e \"\xe4\xb8\x96\" \\ /\n\t\x01\x7f";
    auto saved = Call<AppState_SaveAppStateEvent>([&] {
        RestAPI::appStateService->SaveAppState(2, "mÃ¤", Network::Data::StateData{"levelId", state},
                                               created.token);
    });
    EXPECT_EQ(saved.eventStatus, RestStatus::OK) << saved.error;
    auto loaded = Call<AppState_LoadAppStateEvent>(
        [&] { RestAPI::appStateService->LoadAppState(2, "levelId", created.token); });
    EXPECT_EQ(loaded.state, std::optional<std::string>(state));
}

TEST_F(EndToEnd, AnUntrustedCertificateIsANetworkErrorNotAnAnswer) {
    RestSettings untrusted = *RestSettings::Overridden();
    untrusted.caFile = "/etc/ssl/certs/ca-certificates.crt";  // the system's store only
    RestSettings::Override(untrusted);
    Sys::Http::SetCaFile(untrusted.caFile);
    auto r = Call<Ranking_GetRankingEvent>([] { RestAPI::rankingService->GetRanking("t"); });
    EXPECT_EQ(r.eventStatus, RestStatus::NETWORK_ERROR);
}

TEST_F(EndToEnd, ARequestDroppedInFlightIsReleased) {
    RestAPI::appStateService->GetAppStates("t");
    EXPECT_EQ(Sys::Http::Client().InFlight(), 1u);
    world->Destroy(Kiboo::instance->object());
    world->Frame(1.0f / 60);
    EXPECT_EQ(Sys::Http::Client().InFlight(), 0u);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Game::RegisterTypes();
    Tamvoro::RegisterTypes();
    // Stored logins stay in memory: the run never writes the user's own
    // preferences or keyring.
    Sys::Prefs::UseMemory();
    Sys::Keyring::UseMemory();
    Engine::Log::SetConsole(std::getenv("ADVENTURE_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
