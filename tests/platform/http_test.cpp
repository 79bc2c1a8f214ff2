/*
 * Drives a fake HTTP client by hand, without a network, to pin down when an exchange's completion
 * runs and when it never does. Post records a request and returns a handle; Answer and
 * FailTransport settle an exchange picked by its place in the order of posting, Advance lets time
 * run out, and a later Poll delivers the result. The limits and the current client are shared by
 * the whole program, so tests that change them leave the defaults or the former client behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/time.h"
#include "engine/world.h"
#include "platform/http.h"

using Platform::FakeHttpClient;
using Platform::HttpResult;

namespace {

// The completions hold this object's address, so a recorder must outlive the polls that deliver to
// it. An entry is the name, the code, then body and error run together: code 200 with body "x"
// gives "a 200 x".
struct Recorder {
    std::vector<std::string> seen;
    Platform::HttpRequest::Completion Note(std::string name) {
        return [this, name](const HttpResult& r) {
            seen.push_back(name + " " + std::to_string(r.code) + " " + r.body + r.error);
        };
    }
};

}  // namespace

TEST(Http, CompletionsArriveAtPollInCompletionOrderNotCallOrder) {
    FakeHttpClient http;
    Recorder rec;
    auto a = http.Post("https://h/a", "A", {{"Content-Type", "application/json"}}, rec.Note("a"));
    auto b = http.Post("https://h/b", "B", {}, rec.Note("b"));
    ASSERT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(http.Requests()[0].url, "https://h/a");
    EXPECT_EQ(http.Requests()[0].body, "A");
    EXPECT_EQ(http.Requests()[0].headers,
              (Platform::HttpHeaders{{"Content-Type", "application/json"}}));

    // The number is the place in the order of posting: b, posted second, finishes first and so
    // heads the list below.
    http.Answer(1, 200, "second");
    http.FailTransport(0, "Couldn't connect to server");
    EXPECT_TRUE(rec.seen.empty());  // nothing runs before the poll
    EXPECT_FALSE(a->done());
    http.Poll();
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"b 200 second", "a 0 Couldn't connect to server"}));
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
    std::shared_ptr<Platform::HttpRequest> second, third;
    // The completion reaches second and third by reference, because both are still empty at this
    // point.
    auto first = http.Post("u", "1", {}, [&](const HttpResult&) {
        seen.push_back("first");
        second.reset();  // finished in the same poll, never delivered
        third = http.Post("u", "3", {}, [&](const HttpResult&) { seen.push_back("third"); });
    });
    second = http.Post("u", "2", {}, [&](const HttpResult&) { seen.push_back("second"); });
    http.AnswerAll(200, "");
    http.Poll();
    // Third was posted while the poll was running, after AnswerAll, so it has no answer yet and
    // needs another round.
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    http.AnswerAll(200, "");
    http.Poll();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
}

TEST(Http, ACompletionMayDropItsOwnHandle) {
    FakeHttpClient http;
    bool called = false;
    std::shared_ptr<Platform::HttpRequest> self;
    self = http.Post("u", "", {}, [&](const HttpResult& r) {
        // This drops the test's handle while its own completion is running; the next line still
        // reads r, so the result has to live until the completion returns.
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
    std::shared_ptr<Platform::HttpRequest> r;
    {
        FakeHttpClient http;
        r = http.Post("u", "", {}, nullptr);
    }
    EXPECT_FALSE(r->done());
    r.reset();  // must not touch the gone client
}

TEST(Http, LimitsApplyToExchangesStartedAfterwardsAndUnsetMeansTheDefault) {
    // Zero and a negative number both count as unset, each field by itself.
    Platform::Http::SetLimits({0, -5});
    EXPECT_EQ(Platform::Http::Limits().maxAnswerBytes, 4 * 1024 * 1024);
    EXPECT_EQ(Platform::Http::Limits().timeoutMilliseconds, 15000);
    FakeHttpClient http;
    Recorder rec;
    Platform::Http::SetLimits({4, 100});
    // An exchange keeps the limits in force when it was posted: this one refuses five bytes
    // against its 4, while large, posted after the reset, takes the same five.
    auto small = http.Post("u", "", {}, rec.Note("small"));
    Platform::Http::SetLimits({});
    auto large = http.Post("u", "", {}, rec.Note("large"));
    http.Answer(0, 200, "12345");
    http.Answer(1, 200, "12345");
    http.Poll();
    // An answer that is too long keeps its code 200 but loses its body and counts as a transport
    // failure.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"small 200 the answer exceeds the limit of 4 bytes",
                                                  "large 200 12345"}));
    EXPECT_TRUE(small->result().transportFailed);
    EXPECT_EQ(http.Requests()[0].limits.timeoutMilliseconds, 100);
}

TEST(Http, AnExchangeThatNeverFinishesEndsAtItsTimeOutOnTheClientsClock) {
    FakeHttpClient http;
    Recorder rec;
    Platform::Http::SetLimits({0, 250});
    auto stalled = http.Post("u", "", {}, rec.Note("stalled"));
    auto answered = http.Post("u", "", {}, rec.Note("answered"));
    Platform::Http::SetLimits({0, 1000});
    auto later = http.Post("u", "", {}, rec.Note("later"));
    Platform::Http::SetLimits({});
    http.Advance(249);
    http.Poll();
    EXPECT_TRUE(rec.seen.empty());
    // Finished by its transport before the deadline, delivered after it: an answer.
    http.Answer(1, 200, "in time");
    // 249 + 1 reaches the 250 exactly, and that already counts as timed out.
    http.Advance(1);
    http.Poll();
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"answered 200 in time",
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
    Platform::Http::SetLimits({0, 0});
    auto r = http.Post("u", "", {}, rec.Note("r"));
    // The default is filled in before the request is recorded, so the record shows 15000 and not
    // 0.
    EXPECT_EQ(http.Last().limits.timeoutMilliseconds, 15000);
    http.Advance(14999);
    http.Poll();
    EXPECT_TRUE(rec.seen.empty());
    http.Advance(1);
    http.Poll();
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"r 0 the exchange timed out after 15000 milliseconds"}));
}

TEST(Http, TheWorldsPumpPollsOncePerFrameAtItsStart) {
    struct CountingHttp : FakeHttpClient {
        int polls = 0;
        void Pump() override { ++polls; }
    } http;
    // The world's pump polls the current client, so the fake is put in its place; Use returns the
    // former one, which goes back before the fake is destroyed.
    Platform::HttpClient* previous = Platform::Http::Use(&http);
    {
        // The inner block ends the world and the handle before the client is exchanged again.
        Engine::World world;
        Platform::HttpPump::Of(world);
        Platform::HttpPump::Of(world);  // one pump per world
        // Delivered at the start of the frame: a component's update of that frame sees it.
        std::vector<int64_t> frames;
        auto r = http.Post("u", "", {}, [&](const HttpResult&) { frames.push_back(world.time.frameCount); });
        world.Frame(1.0f / 60);
        EXPECT_TRUE(frames.empty());
        http.Answer(0, 200, "");
        world.Frame(1.0f / 60);
        world.Frame(1.0f / 60);
        // The answer comes between the first and the second frame, so the second delivers it, with
        // frameCount already moved on to 2; the third finds nothing left.
        EXPECT_EQ(frames, (std::vector<int64_t>{2}));
        EXPECT_EQ(http.polls, 3);
    }
    Platform::Http::Use(previous);
}
