#include "platform/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/time.h"
#include "engine/core/world.h"

using Sys::FakeHttpClient;
using Sys::HttpResult;

namespace {

struct Recorder {
    std::vector<std::string> seen;
    Sys::HttpRequest::Completion Note(std::string name) {
        return [this, name](const HttpResult& r) {
            seen.push_back(name + " " + std::to_string(r.code) + " " + r.body + r.error);
        };
    }
};

// An HTTP server on a free loopback port that answers one POST with a fixed
// body, with or without a declared length. It never blocks: Pump() moves it on
// between the client's polls, so the test needs no thread of its own.
class LoopbackServer {
  public:
    LoopbackServer(std::string body, bool declareLength) {
        std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
        if (declareLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        answer_ = head + "\r\n" + body;
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        port_ = ntohs(at.sin_port);
    }
    ~LoopbackServer() {
        if (peer_ >= 0) ::close(peer_);
        if (listener_ >= 0) ::close(listener_);
    }
    int port() const { return port_; }  // 0 when it could not listen
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/rest"; }

    // Takes the connection, reads the request whole, then answers and closes.
    void Pump() {
        if (peer_ < 0 && !answered_)
            peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (peer_ < 0) return;
        char chunk[4096];
        for (ssize_t n; (n = ::read(peer_, chunk, sizeof chunk)) > 0;)
            request_.append(chunk, static_cast<size_t>(n));
        if (!RequestComplete()) return;
        // The answer is small: the socket's buffer takes it whole.
        size_t sent = 0;
        while (sent < answer_.size()) {
            ssize_t n = ::write(peer_, answer_.data() + sent, answer_.size() - sent);
            if (n < 0 && errno != EAGAIN && errno != EINTR) break;
            if (n > 0) sent += static_cast<size_t>(n);
        }
        ::close(peer_);
        peer_ = -1;
        answered_ = true;
    }

  private:
    bool RequestComplete() const {
        size_t end = request_.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        size_t length = 0;
        size_t at = request_.find("Content-Length: ");
        if (at != std::string::npos && at < end) length = std::stoul(request_.substr(at + 16));
        return request_.size() >= end + 4 + length;
    }

    int listener_ = -1, peer_ = -1, port_ = 0;
    bool answered_ = false;
    std::string answer_, request_;
};

// Posts through the program's own transport (libcurl) and waits for the result,
// at most for the exchange's own time-out.
HttpResult PostToLoopback(LoopbackServer& server) {
    Sys::HttpClient* previous = Sys::Http::Use(nullptr);
    auto request = Sys::Http::Client().Post(
        server.Url(), "{}", {{"Content-Type", "application/json"}}, [](const HttpResult&) {});
    while (!request->done()) {
        server.Pump();
        Sys::Http::Client().Poll();
        if (!request->done()) ::usleep(1000);
    }
    Sys::Http::Use(previous);
    return request->result();
}

// An answer of exactly the size limit is kept; one byte over it is refused.
struct SizeCase {
    const char* name;
    int64_t limit;
    bool kept;
};
constexpr int64_t kAnswerBytes = 100;
const SizeCase kSizeCases[] = {
    {"limit N", kAnswerBytes, true},
    {"limit N - 1", kAnswerBytes - 1, false},
};

void ExpectSizeRule(const SizeCase& c, const HttpResult& r, const std::string& answer) {
    if (c.kept) {
        EXPECT_FALSE(r.transportFailed);
        EXPECT_EQ(r.code, 200);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.body, answer);
    } else {
        EXPECT_TRUE(r.transportFailed);
        EXPECT_EQ(r.error, Sys::Http::TooLargeText(c.limit));
        EXPECT_EQ(r.body, "");
    }
}

}  // namespace

TEST(Http, CompletionsArriveAtPollInCompletionOrderNotCallOrder) {
    FakeHttpClient http;
    Recorder rec;
    auto a = http.Post("https://h/a", "A", {{"Content-Type", "application/json"}}, rec.Note("a"));
    auto b = http.Post("https://h/b", "B", {}, rec.Note("b"));
    ASSERT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(http.Requests()[0].url, "https://h/a");
    EXPECT_EQ(http.Requests()[0].body, "A");
    EXPECT_EQ(http.Requests()[0].headers, (Sys::HttpHeaders{{"Content-Type", "application/json"}}));

    http.Answer(1, 200, "second");
    http.FailTransport(0, "Couldn't connect to server");
    EXPECT_TRUE(rec.seen.empty());  // nothing runs before the poll
    EXPECT_FALSE(a->done());
    http.Poll();
    EXPECT_EQ(rec.seen,
              (std::vector<std::string>{"b 200 second", "a 0 Couldn't connect to server"}));
    EXPECT_TRUE(a->done());
    EXPECT_TRUE(a->result().transportFailed);
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST(Http, DroppingTheHandleCancelsAndNothingIsDelivered) {
    FakeHttpClient http;
    Recorder rec;
    auto a = http.Post("u", "", {}, rec.Note("a"));
    auto b = http.Post("u", "", {}, rec.Note("b"));
    EXPECT_EQ(http.InFlight(), 2u);
    a.reset();
    // The record stays in the list after its handle is gone, so 1 still means b further down.
    EXPECT_TRUE(http.Requests()[0].cancelled);
    EXPECT_EQ(http.InFlight(), 1u);
    // Finished but not yet delivered, then dropped: still nothing delivered.
    http.Answer(1, 200, "x");
    b.reset();
    http.Poll();
    EXPECT_TRUE(rec.seen.empty());
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST(Http, ACompletionMayDropOtherHandlesAndStartNewExchanges) {
    FakeHttpClient http;
    std::vector<std::string> seen;
    std::shared_ptr<Sys::HttpRequest> second, third;
    auto first = http.Post("u", "1", {}, [&](const HttpResult&) {
        seen.push_back("first");
        second.reset();  // finished in the same poll, never delivered
        third = http.Post("u", "3", {}, [&](const HttpResult&) { seen.push_back("third"); });
    });
    second = http.Post("u", "2", {}, [&](const HttpResult&) { seen.push_back("second"); });
    http.AnswerAll(200, "");
    http.Poll();
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    http.AnswerAll(200, "");
    http.Poll();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
}

TEST(Http, ACompletionMayDropItsOwnHandle) {
    FakeHttpClient http;
    bool called = false;
    std::shared_ptr<Sys::HttpRequest> self;
    self = http.Post("u", "", {}, [&](const HttpResult& r) {
        self.reset();
        called = r.code == 500 && r.error == "HTTP/1.1 500";
    });
    http.Answer(0, 500, "oops");
    http.Poll();
    EXPECT_TRUE(called);
}

TEST(Http, PollOnceRunsOncePerFrameOfAClock) {
    FakeHttpClient http;
    int calls = 0;
    auto r1 = http.Post("u", "", {}, [&](const HttpResult&) { ++calls; });
    Engine::Time clock;
    clock.frameCount = 4;
    // This poll uses up frame 4 before there is an answer, so the next one in the same frame has
    // to be skipped.
    http.PollOnce(clock);
    http.Answer(0, 200, "");
    http.PollOnce(clock);  // same frame: no second poll
    EXPECT_EQ(calls, 0);
    clock.frameCount = 5;
    http.PollOnce(clock);
    EXPECT_EQ(calls, 1);
}

TEST(Http, AClientThatGoesFirstLeavesHandlesSafe) {
    std::shared_ptr<Sys::HttpRequest> r;
    {
        FakeHttpClient http;
        r = http.Post("u", "", {}, nullptr);
    }
    EXPECT_FALSE(r->done());
    r.reset();  // must not touch the gone client
}

TEST(Http, LimitsApplyToExchangesStartedAfterwardsAndUnsetMeansTheDefault) {
    Sys::Http::SetLimits({0, -5});
    EXPECT_EQ(Sys::Http::Limits().maxAnswerBytes, 4 * 1024 * 1024);
    EXPECT_EQ(Sys::Http::Limits().timeoutMilliseconds, 15000);
    FakeHttpClient http;
    Recorder rec;
    Sys::Http::SetLimits({4, 100});
    auto small = http.Post("u", "", {}, rec.Note("small"));
    Sys::Http::SetLimits({});
    auto large = http.Post("u", "", {}, rec.Note("large"));
    http.Answer(0, 200, "12345");
    http.Answer(1, 200, "12345");
    http.Poll();
    EXPECT_EQ(rec.seen,
              (std::vector<std::string>{"small 200 the answer exceeds the limit of 4 bytes",
                                        "large 200 12345"}));
    EXPECT_TRUE(small->result().transportFailed);
    EXPECT_EQ(http.Requests()[0].limits.timeoutMilliseconds, 100);
}

TEST(Http, TheFakeKeepsAnAnswerOfExactlyTheLimitAndRefusesOneByteMore) {
    const std::string answer(static_cast<size_t>(kAnswerBytes), 'x');
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(c.name);
        FakeHttpClient http;
        Sys::Http::SetLimits({c.limit, 1000});
        auto request = http.Post("u", "", {}, [](const HttpResult&) {});
        Sys::Http::SetLimits({});
        http.Answer(0, 200, answer);
        http.Poll();
        ASSERT_TRUE(request->done());
        ExpectSizeRule(c, request->result(), answer);
    }
}

TEST(Http, TheNativeTransportKeepsAnAnswerOfExactlyTheLimitAndRefusesOneByteMore) {
    // With a declared length libcurl checks it before the body; without one the
    // transport counts the bytes as they arrive. Either way the same rule.
    const std::string answer(static_cast<size_t>(kAnswerBytes), 'x');
    for (bool declared : {true, false})
        for (const SizeCase& c : kSizeCases) {
            SCOPED_TRACE(std::string(c.name) +
                         (declared ? ", length declared" : ", length not declared"));
            LoopbackServer server(answer, declared);
            ASSERT_NE(server.port(), 0) << "no loopback port to listen on";
            Sys::Http::SetLimits({c.limit, 5000});
            HttpResult r = PostToLoopback(server);
            Sys::Http::SetLimits({});
            ExpectSizeRule(c, r, answer);
        }
}

TEST(Http, AnExchangeThatNeverFinishesEndsAtItsTimeOutOnTheClientsClock) {
    FakeHttpClient http;
    Recorder rec;
    Sys::Http::SetLimits({0, 250});
    auto stalled = http.Post("u", "", {}, rec.Note("stalled"));
    auto answered = http.Post("u", "", {}, rec.Note("answered"));
    Sys::Http::SetLimits({0, 1000});
    auto later = http.Post("u", "", {}, rec.Note("later"));
    Sys::Http::SetLimits({});
    http.Advance(249);
    http.Poll();
    EXPECT_TRUE(rec.seen.empty());
    // Finished by its transport before the deadline, delivered after it: an answer.
    http.Answer(1, 200, "in time");
    http.Advance(1);
    http.Poll();
    EXPECT_EQ(rec.seen, (std::vector<std::string>{
                            "answered 200 in time",
                            "stalled 0 the exchange timed out after 250 milliseconds"}));
    EXPECT_TRUE(stalled->done());
    EXPECT_TRUE(stalled->result().transportFailed);
    EXPECT_TRUE(http.Requests()[0].cancelled);  // the transport let go of it
    // A late answer of the transport changes nothing.
    http.Answer(0, 200, "too late");
    http.Advance(749);
    http.Poll();
    EXPECT_EQ(rec.seen.size(), 2u);
    EXPECT_EQ(http.InFlight(), 1u);
    http.Advance(1);
    http.Poll();
    EXPECT_EQ(rec.seen.back(), "later 0 the exchange timed out after 1000 milliseconds");
    EXPECT_EQ(http.InFlight(), 0u);
}

TEST(Http, EveryExchangeHasATimeOutEvenWhenTheSettingsLeaveItUnset) {
    FakeHttpClient http;
    Recorder rec;
    Sys::Http::SetLimits({0, 0});
    auto r = http.Post("u", "", {}, rec.Note("r"));
    EXPECT_EQ(http.Last().limits.timeoutMilliseconds, 15000);
    http.Advance(14999);
    http.Poll();
    EXPECT_TRUE(rec.seen.empty());
    http.Advance(1);
    http.Poll();
    EXPECT_EQ(rec.seen,
              (std::vector<std::string>{"r 0 the exchange timed out after 15000 milliseconds"}));
}

TEST(Http, TheWorldsPumpPollsOncePerFrameAtItsStart) {
    struct CountingHttp : FakeHttpClient {
        int polls = 0;
        void Pump() override { ++polls; }
    } http;
    Sys::HttpClient* previous = Sys::Http::Use(&http);
    {
        Engine::World world;
        Sys::HttpPump::Of(world);
        Sys::HttpPump::Of(world);  // one pump per world
        // Delivered at the start of the frame: a component's update of that frame sees it.
        std::vector<int64_t> frames;
        auto r = http.Post("u", "", {},
                           [&](const HttpResult&) { frames.push_back(world.time.frameCount); });
        world.Frame(1.0f / 60);
        EXPECT_TRUE(frames.empty());
        http.Answer(0, 200, "");
        world.Frame(1.0f / 60);
        world.Frame(1.0f / 60);
        EXPECT_EQ(frames, (std::vector<int64_t>{2}));
        EXPECT_EQ(http.polls, 3);
    }
    Sys::Http::Use(previous);
}
