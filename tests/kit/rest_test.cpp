#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>

#include "engine/base/log.h"
#include "kit/network/services.h"
#include "kit/network/validator.h"
#include "kit/tools/coder.h"
#include "tests/kit/kit_fixture.h"

using namespace Tamvoro;
using namespace Tamvoro::Network;
using namespace Tamvoro::Network::Events;
using Engine::LogCapture;

namespace {

// One answer envelope around a data record.
std::string Answer(const std::string& data) {
    // The data is pasted in as it is, so a test can also pass something that is no record, such as
    // 42 or a list, to get a readable envelope with unusable content.
    return R"({"version":3,"headers":[],"bodies":[{"data":[)" + data + "]}]}";
}

// Records every response of the hubs it listens to, as short texts.
struct Listener {
    std::vector<std::string> seen;
    static std::string Name(RestStatus s) {
        const char* names[] = {"OK", "ERROR", "NETWORK_ERROR", "HTTP_ERROR"};
        return names[static_cast<int>(s)];
    }
    template <typename R>
    void Note(const R& r, const std::string& extra = "") {
        seen.push_back(Name(r.eventStatus) + "|" + r.status + "|" + std::to_string(r.code) + "|" +
                       r.error + (extra.empty() ? "" : "|" + extra));
    }
    void CreateToken(const Token_CreateTokenEvent::Response& r) {
        Note(r, r.token + "," + r.sessionCreated);
    }
    void GetStatus(const Token_GetStatusEvent::Response& r) { Note(r); }
    void KillToken(const Token_KillTokenEvent::Response& r) { Note(r); }
    void Login(const Token_LoginEvent::Response& r) { Note(r); }
    void AppConfigGot(const AppConfig_GetAppConfigEvent::Response& r) {
        Note(r, r.playerName + "," + (r.playerLogged ? "logged" : "anonymous") + "," +
                    std::to_string(r.sessionTicket) + "," + r.applicationName);
    }
    void ServerStatusGot(const ServerStatus_GetServerStatusEvent::Response& r) {
        Note(r, std::to_string(r.milliseconds));
    }
    void AppStates(const AppState_GetAppStatesEvent::Response& r) {
        std::string slots;
        for (auto& s : r.slots) slots += std::to_string(s.slotNumber) + ":" + s.metadata + ";";
        Note(r, slots);
    }
    void Saved(const AppState_SaveAppStateEvent::Response& r) { Note(r); }
    void Loaded(const AppState_LoadAppStateEvent::Response& r) {
        Note(r, r.state ? *r.state : "(none)");
    }
    void Removed(const AppState_RemoveAppStateEvent::Response& r) { Note(r); }
    void Counter(const Metric_GetCounterEvent::Response& r) {
        Note(r, r.key + "=" + std::to_string(r.count));
    }
    void Incremented(const Metric_IncrementCounterEvent::Response& r) { Note(r); }
    void RankingGot(const Ranking_GetRankingEvent::Response& r) { Note(r); }
    void RankSaved(const Ranking_SaveRankEvent::Response& r) { Note(r, std::to_string(r.credit)); }

    void SubscribeAll() {
        Token_CreateTokenEvent::AddEventListener(Token_CreateTokenEvent::Type::CREATE_TOKEN, this,
                                                 &Listener::CreateToken);
        Token_GetStatusEvent::AddEventListener(Token_GetStatusEvent::Type::GET_STATUS, this,
                                               &Listener::GetStatus);
        Token_KillTokenEvent::AddEventListener(Token_KillTokenEvent::Type::KILL_TOKEN, this,
                                               &Listener::KillToken);
        Token_LoginEvent::AddEventListener(Token_LoginEvent::Type::LOGIN, this, &Listener::Login);
        AppConfig_GetAppConfigEvent::AddEventListener(
            AppConfig_GetAppConfigEvent::Type::GET_APP_CONFIG, this, &Listener::AppConfigGot);
        ServerStatus_GetServerStatusEvent::AddEventListener(
            ServerStatus_GetServerStatusEvent::Type::GET_SERVER_STATUS, this,
            &Listener::ServerStatusGot);
        AppState_GetAppStatesEvent::AddEventListener(
            AppState_GetAppStatesEvent::Type::GET_APP_STATES, this, &Listener::AppStates);
        AppState_SaveAppStateEvent::AddEventListener(
            AppState_SaveAppStateEvent::Type::SAVE_APP_STATE, this, &Listener::Saved);
        AppState_LoadAppStateEvent::AddEventListener(
            AppState_LoadAppStateEvent::Type::LOAD_APP_STATE, this, &Listener::Loaded);
        AppState_RemoveAppStateEvent::AddEventListener(
            AppState_RemoveAppStateEvent::Type::REMOVE_APP_STATE, this, &Listener::Removed);
        Metric_GetCounterEvent::AddEventListener(Metric_GetCounterEvent::Type::GET_COUNTER, this,
                                                 &Listener::Counter);
        Metric_IncrementCounterEvent::AddEventListener(
            Metric_IncrementCounterEvent::Type::INCREMENT_COUNTER, this, &Listener::Incremented);
        Ranking_GetRankingEvent::AddEventListener(Ranking_GetRankingEvent::Type::GET_RANKING, this,
                                                  &Listener::RankingGot);
        Ranking_SaveRankEvent::AddEventListener(Ranking_SaveRankEvent::Type::SAVE_RANK, this,
                                                &Listener::RankSaved);
    }
};

class RestTest : public KitTest::KitFixture {
  protected:
    // Answers the last request and runs the frame that delivers it.
    void AnswerLast(int64_t code, const std::string& body) {
        // Needs at least one request, since with none the index would wrap round to a huge number.
        // Answering alone publishes nothing; the frame below delivers the response.
        http.Answer(http.Requests().size() - 1, code, body);
        Frames(1);
    }
    Listener listener;
};

// The call is stored as a function because the services exist only after Start, while the table
// can be built at any time. The path and body are the exact texts expected on the wire.
struct Operation {
    const char* name;
    std::function<void()> call;
    const char* path;
    const char* body;
};

std::vector<Operation> AllOperations() {
    return {
        {"CreateToken", [] { RestAPI::tokenService->CreateToken(RestAPI::Uuid()); },
         "/rest/Token/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"createToken","responseURI":"/1","data":[{"appUuid":"0f8fad5b-d9cb-469f-a165-70867728950e","posterEnabled":false,"closeButtonEnabled":false,"controllerEnabled":false}]}]})"},
        {"GetStatus", [] { RestAPI::tokenService->GetStatus("t1"); }, "/rest/Token/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"getStatus","responseURI":"/1","data":[{"token":"t1"}]}]})"},
        {"KillToken", [] { RestAPI::tokenService->KillToken("t1"); }, "/rest/Token/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"killToken","responseURI":"/1","data":[{"token":"t1"}]}]})"},
        {"Login",
         [] {
             RestAPI::tokenService->Login({"ann", "pw\"1"}, "t1");
         },
         "/rest/Token/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"login","responseURI":"/1","data":[{"token":"t1","login":"ann","password":"pw\"1"}]}]})"},
        {"GetAppConfig", [] { RestAPI::appConfigService->GetAppConfig("t1"); },
         "/rest/AppConfig/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"getAppConfig","responseURI":"/1","data":[{"token":"t1"}]}]})"},
        {"GetServerStatus", [] { RestAPI::serverStatusService->GetServerStatus("t1"); },
         "/rest/ServerStatus/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"getServerStatus","responseURI":"/1","data":[{"token":"t1"}]}]})"},
        {"GetAppStates", [] { RestAPI::appStateService->GetAppStates("t1"); },
         "/rest/AppState/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"getAppStates","responseURI":"/1","data":[{"token":"t1"}]}]})"},
        {"SaveAppState",
         [] {
             RestAPI::appStateService->SaveAppState(2, "meta",
                                                    Network::Data::StateData{"levelId", "3"}, "t1");
         },
         "/rest/AppState/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"saveAppState","responseURI":"/1","data":[{"token":"t1","slotNumber":2,"metaData":"meta","data":[{"name":"levelId","state":"3"}]}]}]})"},
        {"SaveAppState",
         [] {
             RestAPI::appStateService->SaveAppState(0, "", std::vector<Network::Data::StateData>{},
                                                    "");
         },
         "/rest/AppState/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"saveAppState","responseURI":"/1","data":[{"token":"","slotNumber":0,"metaData":"","data":[]}]}]})"},
        {"LoadAppState", [] { RestAPI::appStateService->LoadAppState(2, "levelId", "t1"); },
         "/rest/AppState/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"loadAppState","responseURI":"/1","data":[{"token":"t1","slotNumber":2,"resourceName":"levelId"}]}]})"},
        {"RemoveAppState", [] { RestAPI::appStateService->RemoveAppState(2, "t1"); },
         "/rest/AppState/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"removeAppState","responseURI":"/1","data":[{"token":"t1","slotNumber":2}]}]})"},
        {"GetCounter", [] { RestAPI::metricService->GetCounter("plays", "t1"); },
         "/rest/Metric/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"getCounter","responseURI":"/1","data":[{"token":"t1","key":"plays"}]}]})"},
        // planck 1000 (the pack's), ticket 77, increment 5: (1000 ^ 77) + 5.
        {"IncrementCounter",
         [] {
             RestAPI::SessionTicket = 77;
             RestAPI::metricService->IncrementCounter("plays", 5, "t1");
         },
         "/rest/Metric/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"incrementCounter","responseURI":"/1","data":[{"key":"plays","increment":5,"signature":938,"token":"t1"}]}]})"},
        {"GetRanking", [] { RestAPI::rankingService->GetRanking("t1"); }, "/rest/Ranking/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"getRanking","responseURI":"/1","data":[{"token":"t1"}]}]})"},
        {"SaveRank", [] { RestAPI::rankingService->SaveRank(1, 420, "t1"); },
         "/rest/Ranking/amfJson",
         R"({"version":3,"headers":[],"bodies":[{"targetURI":"saveRank","responseURI":"/1","data":[{"token":"t1","slotNumber":1,"score":420,"time":0,"finished":false,"answer":"","level":0}]}]})"},
    };
}

}  // namespace

TEST_F(RestTest, EveryOperationPostsItsEnvelopeToItsServiceOnTheChosenHost) {
    Start();
    for (auto& op : AllOperations()) {
        SCOPED_TRACE(op.name);
        size_t before = http.Requests().size();
        op.call();
        ASSERT_EQ(http.Requests().size(), before + 1);
        EXPECT_EQ(http.Last().url, std::string("https://rest-test.example.org") + op.path);
        EXPECT_EQ(http.Last().body, op.body);
        EXPECT_EQ(http.Last().headers, (Sys::HttpHeaders{{"Content-Type", "application/json"}}));
    }
}

// The error line of each operation in AllOperations() when network services are off.
const std::vector<std::string>& DisabledMessages() {
    // SaveAppState is listed twice because AllOperations() calls it twice. The four token
    // operations word their message differently from the others.
    static const std::vector<std::string> messages = {
        "CreateToken error, Server communication is disabled!",
        "GetStatus error, Server communication is disabled!",
        "KillToken error, Server communication is disabled!",
        "Login error, Server communication is disabled!",
        "GetAppConfig error, network services disabled!",
        "GetServerStatus error, network services disabled!",
        "GetAppStates error, network services disabled!",
        "SaveAppState error, network services disabled!",
        "SaveAppState error, network services disabled!",
        "LoadAppState error, network services disabled!",
        "RemoveAppState error, network services disabled!",
        "GetCounter error, network services disabled!",
        "IncrementCounter error, network services disabled!",
        "GetRanking error, network services disabled!",
        "SaveRank error, network services disabled!"};
    return messages;
}

TEST_F(RestTest, DisabledNetworkServicesSendAndPublishNothing) {
    Start();
    listener.SubscribeAll();
    // Switched off after Start, so the services do exist and each operation has to check the
    // setting when it is called.
    Kiboo::NetworkServices = Kiboo::NetworkServicesStatus::DISABLED;
    LogCapture log;
    for (auto& op : AllOperations()) op.call();
    Frames(2);
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error), DisabledMessages());
    EXPECT_TRUE(http.Requests().empty());
    EXPECT_TRUE(listener.seen.empty());
}

TEST_F(RestTest, OperationsOnAbsentServicesSendAndPublishNothing) {
    struct Case {
        const char* name;
        KitTest::HomeSetup setup;
        bool destroyHost;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"invalid UUID", {.uuid = "not-a-uuid"}, false, {}},
        {"network services off from the start", {.network = "DISABLED"}, false, DisabledMessages()},
        {"host destroyed", {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.setup);
        listener.seen.clear();
        listener.SubscribeAll();
        if (c.destroyHost) {
            world->Destroy(Kiboo::instance->object());
            Frames(1);
        }
        ASSERT_FALSE(RestAPI::tokenService || RestAPI::appConfigService ||
                     RestAPI::serverStatusService || RestAPI::appStateService ||
                     RestAPI::rankingService || RestAPI::metricService);
        LogCapture log;
        for (auto& op : AllOperations()) op.call();
        Frames(2);
        EXPECT_EQ(log.Texts(Engine::LogLevel::Error), c.errors);
        EXPECT_TRUE(log.Warnings().empty());
        EXPECT_TRUE(http.Requests().empty());
        EXPECT_TRUE(listener.seen.empty());
        world.reset();
        Kiboo::ResetForNewRun();
        RestAPI::ResetConnectionState();
    }
}

TEST_F(RestTest, TheUrlFollowsPlatformAndServer) {
    Start();
    using TS = RestAPI::TargetServer;
    using P = Kiboo::TargetPlatform;
    struct Case {
        P platform;
        TS mobile, web;
        const char* url;
    };
    // The two servers differ in each of the first four rows, so the URL shows which was read:
    // MOBILE uses the mobile one with "https:", WEBGL the web one with a URL that takes its scheme
    // from the page. A server or platform outside its enum gives an empty URL. The {0} is the
    // place for the service's name, as in /rest/Token/amfJson.
    const Case cases[] = {
        {P::MOBILE, TS::TEST, TS::PRODUCTION, "https://rest-test.example.org/rest/{0}/amfJson"},
        {P::MOBILE, TS::PRODUCTION, TS::TEST, "https://rest.example.org/rest/{0}/amfJson"},
        {P::WEBGL, TS::TEST, TS::PRODUCTION, "//rest.example.org/rest/{0}/amfJson"},
        {P::WEBGL, TS::PRODUCTION, TS::TEST, "//rest-test.example.org/rest/{0}/amfJson"},
        {P::MOBILE, static_cast<TS>(7), TS::TEST, ""},
        {P::WEBGL, TS::TEST, static_cast<TS>(-1), ""},
        {static_cast<P>(2), TS::TEST, TS::TEST, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Kiboo::Platform = c.platform;
        RestAPI::ServerMobile = c.mobile;
        RestAPI::ServerWebGL = c.web;
        EXPECT_EQ(RestAPI::Url(), c.url);
    }
    // A developer's override replaces the pack's host names.
    Kiboo::Platform = P::MOBILE;
    RestAPI::ServerMobile = TS::TEST;
    // Only testHost is given in the JSON below, and it alone is enough to change the URL of the
    // test server.
    RestSettings local;
    std::string error;
    ASSERT_TRUE(RestSettings::ReadOverride(R"({"testHost": "localhost:8443"})", local, error));
    RestSettings::Override(local);
    EXPECT_EQ(RestAPI::Url(), "https://localhost:8443/rest/{0}/amfJson");
    // Setting names are matched with their case, so a mistyped name is refused by name instead of
    // being ignored.
    EXPECT_FALSE(RestSettings::ReadOverride(R"({"testhost": "x"})", local, error));
    EXPECT_EQ(error, "unknown setting 'testhost'");
    EXPECT_FALSE(RestSettings::ReadOverride("{", local, error));
    EXPECT_EQ(error, "not a JSON object");
}

TEST_F(RestTest, AnUnknownServerMeansAnEmptyUrlAndANetworkError) {
    Start();
    listener.SubscribeAll();
    RestAPI::ServerMobile = static_cast<RestAPI::TargetServer>(3);
    RestAPI::tokenService->GetStatus("t");
    ASSERT_EQ(http.Requests().size(), 1u);
    EXPECT_EQ(http.Last().url, "");
    http.FailTransport(0, "URL using bad/illegal format or missing URL", 0);
    Frames(1);
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{
                  "NETWORK_ERROR|Network error|0|URL using bad/illegal format or missing URL"}));
}

TEST_F(RestTest, CreateTokenStoresTheTokenOrClearsItWhenTheApplicationIsUnknown) {
    Start();
    listener.SubscribeAll();
    RestAPI::tokenService->CreateToken(RestAPI::Uuid());
    AnswerLast(200,
               Answer(R"({"flashvars":{"token":"abc","sessionCreated":"2024-01-01"},"extra":1})"));
    EXPECT_EQ(RestAPI::Token(), "abc");
    RestAPI::tokenService->CreateToken(RestAPI::Uuid());
    AnswerLast(200, Answer(R"({"flashvars":{}})"));
    EXPECT_EQ(RestAPI::Token(), "");
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{"OK||200||abc,2024-01-01",
                                        "ERROR|Application with given UUID not found!|200||,"}));
}

TEST_F(RestTest, OutcomesOfAnAnswer) {
    Start();
    listener.SubscribeAll();
    struct Case {
        const char* name;
        std::function<void(Sys::FakeHttpClient&, size_t)> answer;
        std::string seen;
        std::string warning;
    };
    const Case cases[] = {
        {"upper-case ERROR",
         [](auto& h, size_t i) { h.Answer(i, 200, Answer(R"({"status":"ERROR"})")); },
         "ERROR|ERROR|200|", ""},
        {"lower-case error counts as success",
         [](auto& h, size_t i) { h.Answer(i, 200, Answer(R"({"status":"error"})")); },
         "OK|error|200|", ""},
        {"two bodies: the first is read",
         [](auto& h, size_t i) {
             h.Answer(
                 i, 200,
                 R"({"version":3,"headers":[],"bodies":[{"data":[{"status":"first"},{"status":"x"}]},{"data":[{"status":"ERROR"}]}]})");
         },
         "OK|first|200|", ""},
        {"connection refused",
         [](auto& h, size_t i) { h.FailTransport(i, "Couldn't connect to server"); },
         "NETWORK_ERROR|Network error|0|Couldn't connect to server", ""},
        {"server error", [](auto& h, size_t i) { h.Answer(i, 500, R"({"status":"OK"})"); },
         "HTTP_ERROR|Http error|500|HTTP/1.1 500", ""},
        // From 400 on the status decides, whatever a readable body says.
        {"400 with a readable body",
         [](auto& h, size_t i) { h.Answer(i, 400, Answer(R"({"status":"OK"})")); },
         "HTTP_ERROR|Http error|400|HTTP/1.1 400", ""},
        {"401", [](auto& h, size_t i) { h.Answer(i, 401, Answer(R"({"status":"OK"})")); },
         "HTTP_ERROR|Http error|401|HTTP/1.1 401", ""},
        {"404", [](auto& h, size_t i) { h.Answer(i, 404, Answer(R"({"status":"OK"})")); },
         "HTTP_ERROR|Http error|404|HTTP/1.1 404", ""},
        {"503", [](auto& h, size_t i) { h.Answer(i, 503, Answer(R"({"status":"OK"})")); },
         "HTTP_ERROR|Http error|503|HTTP/1.1 503", ""},
        {"399 is still an answer",
         [](auto& h, size_t i) { h.Answer(i, 399, Answer(R"({"status":"OK"})")); }, "OK|OK|399|",
         ""},
        {"not JSON", [](auto& h, size_t i) { h.Answer(i, 200, "<html>"); },
         "ERROR|Invalid response|200|",
         "SaveAppState answer is unusable: the body is not valid JSON"},
        {"truncated",
         [](auto& h, size_t i) { h.Answer(i, 200, Answer(R"({"status":"OK"})").substr(0, 30)); },
         "ERROR|Invalid response|200|",
         "SaveAppState answer is unusable: the body is not valid JSON"},
        {"no data", [](auto& h, size_t i) { h.Answer(i, 200, R"({"bodies":[{"data":[]}]})"); },
         "ERROR|Invalid response|200|",
         "SaveAppState answer is unusable: the body has no bodies[0].data[0]"},
        {"data[0] not an object", [](auto& h, size_t i) { h.Answer(i, 200, Answer("42")); },
         "ERROR|Invalid response|200|",
         "SaveAppState answer is unusable: the body has no bodies[0].data[0]"},
        {"data[0] a list",
         [](auto& h, size_t i) { h.Answer(i, 200, Answer(R"([{"status":"OK"}])")); },
         "ERROR|Invalid response|200|",
         "SaveAppState answer is unusable: the body has no bodies[0].data[0]"},
        {"no bodies", [](auto& h, size_t i) { h.Answer(i, 200, R"({"version":3})"); },
         "ERROR|Invalid response|200|",
         "SaveAppState answer is unusable: the body has no bodies[0]"},
        {"empty body", [](auto& h, size_t i) { h.Answer(i, 204, ""); },
         "ERROR|Invalid response|204|",
         "SaveAppState answer is unusable: the body is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.seen.clear();
        LogCapture log;
        RestAPI::appStateService->SaveAppState(1, "m", std::vector<Network::Data::StateData>{},
                                               "t");
        c.answer(http, http.Requests().size() - 1);
        Frames(1);
        EXPECT_EQ(listener.seen, (std::vector<std::string>{c.seen}));
        EXPECT_EQ(log.Warnings(), c.warning.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{c.warning});
        EXPECT_EQ(http.InFlight(), 0u);
    }
}

TEST_F(RestTest, AnswersOverTheSizeLimitAreNetworkErrorsNamingIt) {
    RestSettings limits;
    limits.maxAnswerBytes = 100;
    limits.timeoutMilliseconds = 250;
    RestSettings::Override(limits);
    Start();
    EXPECT_EQ(Sys::Http::Limits().maxAnswerBytes, 100);
    EXPECT_EQ(Sys::Http::Limits().timeoutMilliseconds, 250);
    listener.SubscribeAll();
    const std::string fits = Answer(R"({"status":"OK","pad":")" + std::string(27, 'x') + R"("})");
    ASSERT_EQ(fits.size(), 100u);
    RestAPI::rankingService->GetRanking("t");
    EXPECT_EQ(http.Last().limits.maxAnswerBytes, 100);
    EXPECT_EQ(http.Last().limits.timeoutMilliseconds, 250);
    AnswerLast(200, fits);
    RestAPI::rankingService->GetRanking("t");
    AnswerLast(200, fits + " ");
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{
                  "OK|OK|200|",
                  "NETWORK_ERROR|Network error|200|the answer exceeds the limit of 100 bytes"}));
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST_F(RestTest, LimitsDefaultTo4MiBAnd15Seconds) {
    Sys::Http::SetLimits({1, 1});
    Start();
    EXPECT_EQ(Sys::Http::Limits().maxAnswerBytes, 4 * 1024 * 1024);
    EXPECT_EQ(Sys::Http::Limits().timeoutMilliseconds, 15000);
    RestSettings read;
    std::string error;
    ASSERT_TRUE(RestSettings::ReadOverride(
        R"({"maxAnswerBytes": 1024, "timeoutMilliseconds": 500})", read, error));
    EXPECT_EQ(read.maxAnswerBytes, 1024);
    EXPECT_EQ(read.timeoutMilliseconds, 500);
    EXPECT_FALSE(RestSettings::ReadOverride(R"({"timeoutMilliseconds": "5"})", read, error));
    EXPECT_EQ(error, "setting 'timeoutMilliseconds' must be a 32-bit whole number");
}

TEST_F(RestTest, NumericSettingsOfAnOverrideMustBe32BitWholeNumbers) {
    struct Case {
        const char* json;
        bool ok;
        int32_t planck;  // read when ok
    };
    const Case cases[] = {
        {R"({"planck": 2147483647})", true, 2147483647},
        {R"({"planck": -2147483648})", true, INT32_MIN},
        {R"({"planck": 0})", true, 0},
        {R"({"planck": 2147483648})", false, 0},
        {R"({"planck": -2147483649})", false, 0},
        {R"({"planck": 9223372036854775807})", false, 0},
        // Past INT64_MAX: read as signed it would wrap to -1 and pass.
        {R"({"planck": 18446744073709551615})", false, 0},
        {R"({"planck": 9223372036854775808})", false, 0},
        {R"({"planck": 1.5})", false, 0},
        {R"({"planck": true})", false, 0},
        {R"({"planck": "7"})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        RestSettings read;
        // A value that appears in none of the cases, so that a refused setting can be seen to
        // leave the field as it was.
        read.planck = 42;
        std::string error;
        // Both ends of the 32-bit range pass and their neighbours fail: 2147483647 is read,
        // 2147483648 is refused. Fractions, booleans and strings are refused with the same
        // message.
        EXPECT_EQ(RestSettings::ReadOverride(c.json, read, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(read.planck, c.planck);
        } else {
            EXPECT_EQ(error, "setting 'planck' must be a 32-bit whole number");
            EXPECT_EQ(read.planck, 42);
        }
    }
}

TEST_F(RestTest, TheStandInOfAnAbsentServiceHasNoObject) {
    // An invalid UUID leaves the host without services, which is the quickest way to get an absent
    // one.
    Start({.uuid = "not-a-uuid"});
    ASSERT_FALSE(RestAPI::tokenService);
#ifndef NDEBUG
    // Builds with assertions must stop here with this message. EXPECT_DEATH runs the call in a
    // child process, so the test itself goes on.
    EXPECT_DEATH((void)RestAPI::tokenService->object(), "absent REST service");
#else
    // With NDEBUG the call has to return an object all the same, recognisable by its name.
    EXPECT_EQ(RestAPI::tokenService->object().name, "absent service");
#endif
}

TEST_F(RestTest, TheTokenKillerMisspellsItsNetworkError) {
    Start();
    listener.SubscribeAll();
    RestAPI::tokenService->KillToken("t");
    http.FailTransport(0, "Could not resolve host", 0);
    Frames(1);
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{"NETWORK_ERROR|Netrown error|0|Could not resolve host"}));
}

TEST_F(RestTest, EachOperationFillsItsOwnFields) {
    Start();
    listener.SubscribeAll();
    setenv("TZ", "UTC", 1);
    tzset();
    RestAPI::appConfigService->GetAppConfig("t");
    AnswerLast(200, Answer(R"({"status":"OK","flashvars":{"token":"x","sessionTicket":42},
        "application":{"name":"Adventure"},"player":{"logged":"True","nick":"Ann"}})"));
    EXPECT_EQ(RestAPI::SessionTicket, 42);
    RestAPI::appConfigService->GetAppConfig("t");
    AnswerLast(200, Answer(R"({"status":"OK"})"));
    RestAPI::serverStatusService->GetServerStatus("t");
    AnswerLast(200, Answer(R"({"status":"OK","now":0})"));
    RestAPI::appStateService->GetAppStates("t");
    AnswerLast(
        200,
        Answer(R"({"status":"OK","slots":[{"slotNumber":3,"metadata":"m3"},{"slotNumber":1}]})"));
    RestAPI::appStateService->GetAppStates("t");
    AnswerLast(200, Answer(R"({"status":"OK","slots":[]})"));
    RestAPI::appStateService->LoadAppState(1, "levelId", "t");
    AnswerLast(200, Answer(R"({"status":"OK","state":"w4RrZQ=="})"));  // "Äke" in UTF-8
    RestAPI::appStateService->LoadAppState(1, "levelId", "t");
    AnswerLast(200, Answer(R"({"status":"ERROR","state":"Mw=="})"));
    RestAPI::appStateService->LoadAppState(1, "levelId", "t");
    AnswerLast(200, Answer(R"({"status":"OK"})"));
    RestAPI::metricService->GetCounter("plays", "t");
    AnswerLast(200, Answer(R"({"status":"OK","key":"plays","count":9})"));
    RestAPI::rankingService->SaveRank(1, 2, "t");
    AnswerLast(200, Answer(R"({"status":"OK","credit":15})"));
    RestAPI::rankingService->SaveRank(1, 2, "t");
    AnswerLast(200, Answer(R"({"status":"ERROR","credit":15})"));
    EXPECT_EQ(listener.seen, (std::vector<std::string>{
                                 "OK|OK|200||Ann,logged,42,Adventure",
                                 "OK|OK|200||,anonymous,0,",
                                 "OK|OK|200||0",
                                 "OK|OK|200||3:m3;1:;",
                                 "OK|OK|200|",
                                 "OK|OK|200||\xC3\x84ke",
                                 "ERROR|ERROR|200||(none)",
                                 "OK|OK|200||(none)",
                                 "OK|OK|200||plays=9",
                                 "OK|OK|200||15",
                                 "ERROR|ERROR|200||0",
                             }));
    EXPECT_EQ(ServerStatus::LocalTime(0), (DateTime{1970, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(ServerStatus::LocalTime(-1), (DateTime{1969, 12, 31, 23, 59, 59, 999}));
}

TEST_F(RestTest, AStateThatIsNotBase64IsAnInvalidResponse) {
    Start();
    listener.SubscribeAll();
    LogCapture log;
    RestAPI::appStateService->LoadAppState(1, "levelId", "t");
    AnswerLast(200, Answer(R"({"status":"OK","state":"not base64!"})"));
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"ERROR|Invalid response|200||(none)"}));
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{"LoadAppState answer is unusable: the state is not Base64"}));
}

TEST_F(RestTest, TokenAnswersChangeTheConnectionStateBeforeListenersRun) {
    Start();
    std::vector<std::string> tokensSeen;
    struct Probe {
        std::vector<std::string>* out;
        void On(const Token_GetStatusEvent::Response&) {
            out->push_back("token=" + RestAPI::Token());
        }
    } probe{&tokensSeen};
    Token_GetStatusEvent::AddEventListener(Token_GetStatusEvent::Type::GET_STATUS, &probe,
                                           &Probe::On);
    listener.SubscribeAll();
    RestAPI::SetToken("live");
    RestAPI::tokenService->GetStatus("live");
    AnswerLast(200, Answer(R"({"tokenStatus":"Dead"})"));
    RestAPI::tokenService->GetStatus("live");
    AnswerLast(200, Answer(R"({"tokenStatus":"dead"})"));
    EXPECT_EQ(tokensSeen, (std::vector<std::string>{"token=live", "token="}));

    RestAPI::SetToken("k");
    RestAPI::tokenService->KillToken("k");
    AnswerLast(200, Answer(R"({"tokenStatus":"killed"})"));
    EXPECT_EQ(RestAPI::Token(), "k");
    RestAPI::tokenService->KillToken("k");
    AnswerLast(200, Answer(R"({"tokenStatus":"noaction"})"));
    EXPECT_EQ(RestAPI::Token(), "");

    RestAPI::SetCredentials({"old", "pw"});
    RestAPI::UserLogged = true;
    RestAPI::tokenService->Login({"new", "secret"}, "t");
    AnswerLast(200, Answer(R"({"status":"fail"})"));
    EXPECT_TRUE(RestAPI::UserLogged);
    EXPECT_EQ(RestAPI::Credentials().user, "old");
    RestAPI::UserLogged = false;
    RestAPI::tokenService->Login({"new", "secret"}, "t");
    AnswerLast(200, Answer(R"({"status":"success"})"));
    EXPECT_TRUE(RestAPI::UserLogged);
    EXPECT_EQ(RestAPI::Credentials().user, "new");
    EXPECT_EQ(Kiboo::restApi->userEditor, "new");
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"OK|Dead|200|", "ERROR|dead|200|",
                                                       "OK|killed|200|", "ERROR|noaction|200|",
                                                       "ERROR|fail|200|", "OK|success|200|"}));
}

TEST_F(RestTest, ConcurrentCallsArePublishedInCompletionOrder) {
    Start();
    listener.SubscribeAll();
    RestAPI::appStateService->SaveAppState(1, "a", std::vector<Network::Data::StateData>{}, "t");
    RestAPI::appStateService->SaveAppState(1, "b", std::vector<Network::Data::StateData>{}, "t");
    EXPECT_EQ(http.Requests().size(), 2u);  // same slot twice: two requests
    // Answered in reverse, the second request first, so that sending order and completion order
    // can be told apart within one frame.
    http.Answer(1, 200, Answer(R"({"status":"second"})"));
    http.Answer(0, 200, Answer(R"({"status":"first"})"));
    Frames(1);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"OK|second|200|", "OK|first|200|"}));
}

TEST_F(RestTest, WithoutListenersTheResponseIsDroppedAndTheRequestReleased) {
    Start();
    LogCapture log;
    RestAPI::rankingService->GetRanking("t");
    AnswerLast(200, Answer(R"({"status":"OK"})"));
    Frames(1);
    EXPECT_EQ(http.InFlight(), 0u);
    // Having nobody subscribed is a normal case and logs no warning.
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(RestTest, DestroyingTheHostReleasesRequestsInFlightAndPublishesNothing) {
    Start();
    listener.SubscribeAll();
    RestAPI::appStateService->GetAppStates("t");
    RestAPI::metricService->GetCounter("k", "t");
    // Makes sure that both requests are really pending; without this the zero below would prove
    // nothing.
    EXPECT_EQ(http.InFlight(), 2u);
    world->Destroy(Kiboo::instance->object());
    Frames(1);
    EXPECT_EQ(http.InFlight(), 0u);
    EXPECT_TRUE(http.Requests()[0].cancelled && http.Requests()[1].cancelled);
    // Answers that arrive after the cancellation must come to nothing: no response may reach the
    // listener once the host is gone.
    http.AnswerAll(200, Answer(R"({"status":"OK"})"));
    Frames(1);
    EXPECT_TRUE(listener.seen.empty());
}

TEST_F(RestTest, StoppingTheServiceRoutinesReleasesTheirRequests) {
    Start();
    RestAPI::appStateService->GetAppStates("t");
    EXPECT_EQ(http.InFlight(), 1u);
    // The request belongs to the routine that waits for it, so stopping the routine must release
    // the request even though the host lives on.
    RestAPI::appStateService->StopAllRoutines();
    Frames(1);
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST(RestRecords, IncrementSignatureIsPlanckXorTicketPlusIncrementIn32Bits) {
    using F = Network::Data::Metric_IncrementCounter;
    struct Case {
        int32_t planck, ticket, increment, signature;
    };
    // Distinct inputs with overlapping bits: moving the increment to either other
    // place gives another value (planck and ticket commute under exclusive or).
    const Case cases[] = {
        {1000, 77, 5, 938},  // (1000 ^ 77) + 5; swapped: 1072, 1082
        {0x0F0F, 0x00FF, 3, 0x0FF3},
        {1000, 0, 5, 1005},
        {INT_MAX, 0, 1, INT_MIN},        // wraps
        {-1, INT_MAX, -2, INT_MAX - 1},  // wraps below the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.planck) + " " + std::to_string(c.ticket) + " " +
                     std::to_string(c.increment));
        EXPECT_EQ(F::Signature(c.planck, c.ticket, c.increment), c.signature);
    }
}

// Here the record stands alone, without version, headers or bodies, unlike the answers from the
// server.
TEST(RestRecords, ThePagesConfigurationIsReadWithoutEnvelope) {
    auto d = Network::Data::AppConfig_GetAppConfig::ResponseConfig(
        R"({"status":"OK","application":{"saveStateMaxSlots":4,"saveStateEnabled":true},"player":{"id":9}})");
    EXPECT_EQ(d.application.saveStateMaxSlots, 4);
    EXPECT_TRUE(d.application.saveStateEnabled);
    EXPECT_EQ(d.player.id, 9);
    // Empty text gives a record with default values, not a failure, so callers get id 0.
    EXPECT_EQ(Network::Data::AppConfig_GetAppConfig::ResponseConfig("").player.id, 0);
}

// A brace is optional at each end separately, so an unpaired one passes, but two at the same end
// do not. Hyphens are required, letters may be of either case, and white space around the UUID is
// refused, including a final line break.
TEST(Validator, IsUuid) {
    struct Case {
        // Optional, because an absent text is a case of its own, and must be refused like an empty
        // one.
        std::optional<std::string> text;
        bool ok;
    };
    const Case cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", true},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e}", true},
        {" 0f8fad5b-d9cb-469f-a165-70867728950e", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950e ", false},
        {"{{0f8fad5b-d9cb-469f-a165-70867728950e}", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950e}}", false},
        {"0f8fad5bd9cb469fa16570867728950e", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950e0", false},
        {"0g8fad5b-d9cb-469f-a165-70867728950e", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950e\n", false},
        {"", false},
        {"{}", false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(absent)"));
        EXPECT_EQ(Validator::IsUuid(c.text), c.ok);
    }
}

TEST(Coder, Base64RoundTripsAndRejectsWhatIsNotBase64) {
    for (const std::string& text :
         std::vector<std::string>{"", "a", "ab", "abc", "3", "Grüße, 世界", std::string("\0x", 2)})
        EXPECT_EQ(Tools::Coder::DecodeBase64(Tools::Coder::EncodeBase64(text)), text);
    EXPECT_EQ(Tools::Coder::EncodeBase64(std::string("3")), "Mw==");
    EXPECT_EQ(Tools::Coder::EncodeBase64(std::nullopt), std::nullopt);
    EXPECT_EQ(Tools::Coder::DecodeBase64(std::nullopt), std::nullopt);
    for (const char* bad : {"M", "Mw=", "M===", "Mw==Mw==", "Mw=a", "M w=", "\xff\xff\xff\xff"})
        EXPECT_EQ(Tools::Coder::DecodeBase64(std::string(bad)), std::nullopt) << bad;
}

TEST_F(RestTest, TheArrayFormOfSaveAppStateSendsItsRecordsInOrder) {
    Start();
    const Network::Data::StateData states[] = {{"levelId", "3"}, {"score", "12"}};
    RestAPI::appStateService->SaveAppState(4, "meta", states, "t1");
    RestAPI::appStateService->SaveAppState(
        4, "meta", std::vector<Network::Data::StateData>(std::begin(states), std::end(states)),
        "t1");
    ASSERT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(
        http.Requests()[0].body,
        R"({"version":3,"headers":[],"bodies":[{"targetURI":"saveAppState","responseURI":"/1","data":[{"token":"t1","slotNumber":4,"metaData":"meta","data":[{"name":"levelId","state":"3"},{"name":"score","state":"12"}]}]}]})");
    EXPECT_EQ(http.Requests()[1].body, http.Requests()[0].body);
}

// An exchange that never answers ends as a network error at the time-out, on
// the transport's clock (the fake's stands still until told).
TEST_F(RestTest, ACallThatIsNeverAnsweredEndsAsANetworkErrorAtTheTimeOut) {
    struct Case {
        const char* name;
        int32_t timeoutSetting;  // 0: unset
        int64_t timeout;
    };
    const Case cases[] = {{"set", 250, 250}, {"unset", 0, 15000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestSettings limits;
        limits.timeoutMilliseconds = c.timeoutSetting;
        RestSettings::Override(limits);
        Start();
        listener.seen.clear();
        listener.SubscribeAll();
        RestAPI::tokenService->KillToken("t");
        RestAPI::rankingService->GetRanking("t");
        http.Advance(c.timeout - 1);
        Frames(3);
        EXPECT_TRUE(listener.seen.empty());
        http.Advance(1);
        Frames(1);
        const std::string text =
            "the exchange timed out after " + std::to_string(c.timeout) + " milliseconds";
        EXPECT_EQ(listener.seen,
                  (std::vector<std::string>{"NETWORK_ERROR|Netrown error|0|" + text,
                                            "NETWORK_ERROR|Network error|0|" + text}));
        EXPECT_EQ(http.InFlight(), 0u);
        world.reset();
        Kiboo::ResetForNewRun();
        RestAPI::ResetConnectionState();
    }
}

// Every token answer changes the connection state before any listener runs.
TEST_F(RestTest, ListenersOfEveryTokenOperationSeeTheNewConnectionState) {
    Start();
    std::vector<std::string> seen;
    auto state = [] {
        return "token=" + RestAPI::Token() + " logged=" + (RestAPI::UserLogged ? "yes" : "no") +
               " user=" + RestAPI::Credentials().user;
    };
    struct Probe {
        std::vector<std::string>* seen;
        std::function<std::string()> state;
        void Created(const Token_CreateTokenEvent::Response&) {
            seen->push_back("create " + state());
        }
        void Killed(const Token_KillTokenEvent::Response&) { seen->push_back("kill " + state()); }
        void Logged(const Token_LoginEvent::Response&) { seen->push_back("login " + state()); }
    } probe{&seen, state};
    Token_CreateTokenEvent::AddEventListener(Token_CreateTokenEvent::Type::CREATE_TOKEN, &probe,
                                             &Probe::Created);
    Token_KillTokenEvent::AddEventListener(Token_KillTokenEvent::Type::KILL_TOKEN, &probe,
                                           &Probe::Killed);
    Token_LoginEvent::AddEventListener(Token_LoginEvent::Type::LOGIN, &probe, &Probe::Logged);
    RestAPI::tokenService->CreateToken(RestAPI::Uuid());
    AnswerLast(200, Answer(R"({"flashvars":{"token":"new","sessionCreated":"s"}})"));
    RestAPI::tokenService->Login({"ann", "pw"}, "new");
    AnswerLast(200, Answer(R"({"status":"fail"})"));
    RestAPI::tokenService->Login({"ann", "pw"}, "new");
    AnswerLast(200, Answer(R"({"status":"success"})"));
    RestAPI::tokenService->KillToken("new");
    AnswerLast(200, Answer(R"({"tokenStatus":"noaction"})"));
    RestAPI::tokenService->CreateToken(RestAPI::Uuid());
    AnswerLast(200, Answer(R"({"flashvars":{"token":"x"}})"));
    RestAPI::tokenService->CreateToken(RestAPI::Uuid());
    AnswerLast(200, Answer(R"({"flashvars":{"sessionCreated":"s"}})"));
    // A login answer that cannot be read changes nothing.
    RestAPI::UserLogged = false;
    RestAPI::tokenService->Login({"bob", "pw"}, "t");
    AnswerLast(200, "not json");
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "create token=new logged=no user=",
                        "login token=new logged=no user=",
                        "login token=new logged=yes user=ann",
                        "kill token= logged=yes user=ann",
                        "create token=x logged=yes user=ann",
                        "create token= logged=yes user=ann",
                        "login token= logged=no user=ann",
                    }));
}
