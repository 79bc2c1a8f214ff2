// HTTP: POST with a raw body and headers, completed on the main thread.
//
// Post() starts an exchange and returns at once with a handle. The exchange
// proceeds in the background (libcurl's multi interface natively, the browser's
// fetch on the web); Poll() hands finished exchanges to their completion calls
// one at a time, in the order in which they finished. In a game the World's
// HttpPump polls once per frame, at its start (HttpPump::Of(world)); nobody
// else needs to.
//
// The handle owns the exchange: dropping the last reference cancels an exchange
// still in flight and frees everything it held, so a routine that captures the
// handle releases it when it ends, when it is stopped and when its owner dies.
//
// Every exchange has limits (Http::SetLimits, read when it starts): an answer
// larger than `maxAnswerBytes` is stopped as soon as it passes the limit and ends
// as a transport failure naming the limit, and an exchange that has not finished
// after `timeoutMilliseconds` ends as a transport failure too. The transports
// enforce the time-out themselves, and the client holds every exchange to it as
// well (on its clock, SetClock), so that one whose transport never reports ends
// at Poll() after the time-out with kTimedOutText. A server that stalls or
// floods cannot hold a request or the memory for ever.
//
//   auto request = Sys::Http::Client().Post(url, body, {{"Content-Type", "application/json"}},
//                                                [](const Sys::HttpResult& r) { ... });
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
struct Time;
class World;
}  // namespace Engine

namespace Sys {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResult {
    // True when no HTTP answer arrived (no connection, name not resolved, ...).
    bool transportFailed = false;
    int64_t code = 0;   // HTTP status as the client library reports it (0 without an answer)
    std::string error;  // the client library's error text; empty when the exchange succeeded
    std::string body;   // the answer's body, collected in memory
};

// Limits of every exchange; the defaults serve the REST services.
struct HttpLimits {
    static constexpr int64_t kDefaultMaxAnswerBytes = 4 * 1024 * 1024;
    static constexpr int64_t kDefaultTimeoutMilliseconds = 15000;
    int64_t maxAnswerBytes = kDefaultMaxAnswerBytes;            // body bytes kept at most
    int64_t timeoutMilliseconds = kDefaultTimeoutMilliseconds;  // whole exchange, connect included
};

class HttpClient;

// One exchange. Shared by whoever waits for it; the last owner releases it.
class HttpRequest {
  public:
    using Completion = std::function<void(const HttpResult&)>;

    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    bool done() const { return done_; }
    const HttpResult& result() const { return result_; }
    uint64_t id() const { return id_; }

  private:
    friend class HttpClient;
    HttpRequest() = default;

    HttpClient* client_ = nullptr;  // null once finished or once the client has gone
    uint64_t id_ = 0;
    int64_t timeout_ = 0;   // milliseconds, from the limits in force when it started
    int64_t deadline_ = 0;  // on the client's clock
    bool done_ = false;
    HttpResult result_;
    Completion completion_;
};

// The transport. One current client serves the program (Http::Client()).
class HttpClient {
  public:
    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    virtual ~HttpClient();

    // Starts a POST; `completion` runs inside a later Poll() unless the handle is dropped first.
    std::shared_ptr<HttpRequest> Post(const std::string& url, std::string body,
                                      const HttpHeaders& headers,
                                      HttpRequest::Completion completion);

    // Delivers finished exchanges in completion order. Safe to call from completions.
    void Poll();
    // Polls at most once per frame of the given clock, for callers that wait in routines.
    void PollOnce(const Engine::Time& time);

    // Exchanges started and not yet finished or released.
    size_t InFlight() const { return live_.size(); }

    // The clock the time-outs are read on, in milliseconds; the default is the
    // system's monotonic clock (tests give a fake one).
    using Clock = std::function<int64_t()>;
    void SetClock(Clock clock);

  protected:
    // Transport hooks. Start() begins the exchange with this id; Cancel() abandons
    // one that has not finished; Pump() moves the transport on and reports each
    // finished exchange through Finish(), in the order they finished.
    virtual void Start(uint64_t id, const std::string& url, const std::string& body,
                       const HttpHeaders& headers) = 0;
    virtual void Cancel(uint64_t id) = 0;
    virtual void Pump() {}
    void Finish(uint64_t id, HttpResult result);

  private:
    friend class HttpRequest;
    void Release(HttpRequest& request);

    // Ends, as transport failures, the exchanges past their deadline.
    void ExpireOverdue();

    std::map<uint64_t, HttpRequest*> live_;
    std::vector<uint64_t> finished_;  // ids in completion order, not yet delivered
    Clock clock_;
    uint64_t nextId_ = 1;
    const Engine::Time* lastClock_ = nullptr;
    int64_t lastFrame_ = -1;
    bool delivering_ = false;
};

// An in-process transport for tests: records what was posted and answers when
// told. Its clock is its own and stands still until Advance moves it.
class FakeHttpClient : public HttpClient {
  public:
    FakeHttpClient();
    void Advance(int64_t milliseconds) { now_ += milliseconds; }

    struct Sent {
        uint64_t id;
        std::string url;
        std::string body;
        HttpHeaders headers;
        HttpLimits limits;  // in force when it was posted
        bool cancelled = false;
    };
    const std::vector<Sent>& Requests() const { return sent_; }
    const Sent& Last() const { return sent_.back(); }

    // Finish an exchange (by its position in Requests()); delivered at the next Poll().
    // A body over the exchange's size limit fails as the real transports do.
    void Answer(size_t index, int64_t code, std::string body);
    void FailTransport(size_t index, std::string error, int64_t code = 0);
    // Answers every posted exchange that has not finished, in posting order.
    void AnswerAll(int64_t code, const std::string& body);

  protected:
    void Start(uint64_t id, const std::string& url, const std::string& body,
               const HttpHeaders& headers) override;
    void Cancel(uint64_t id) override;

  private:
    std::vector<Sent> sent_;
    std::vector<bool> answered_;
    int64_t now_ = 0;
};

// Moves the program's HTTP client on once per frame of a World, at the start
// of the frame, so that the routines waiting for exchanges see them finished in
// that frame's update. Added by whoever first sends from a World (the REST
// services do); one per World.
class HttpPump {
  public:
    static void Of(Engine::World& world);
};

namespace Http {
// The program's transport: libcurl natively, fetch in the browser, unless replaced.
HttpClient& Client();
// Replaces the transport (tests); null restores the built-in one. Returns the previous
// replacement so that a test can put it back.
HttpClient* Use(HttpClient* client);
// The CA bundle that native https trusts (a file path); empty: the system's store.
// Verification is never turned off.
void SetCaFile(std::string path);
const std::string& CaFile();
// Limits of the exchanges started from now on; a value of 0 or less takes its default.
void SetLimits(HttpLimits limits);
const HttpLimits& Limits();
// The error text of an answer stopped at the limit, the same on every transport.
std::string TooLargeText(int64_t maxAnswerBytes);
// The error text of an exchange that the client ended at its time-out.
std::string TimedOutText(int64_t timeoutMilliseconds);
}  // namespace Http

}  // namespace Sys
