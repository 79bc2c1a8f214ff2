#include "platform/http.h"

#include <algorithm>
#include <chrono>

#include "engine/base/time.h"
#include "engine/core/world.h"

namespace Sys {

// Made by the transport of this build (http_curl.cpp or http_web.cpp).
std::unique_ptr<HttpClient> MakeBuiltInHttpClient();

// After delivery client_ is null, so only an undelivered request is released here.
HttpRequest::~HttpRequest() {
    if (client_) client_->Release(*this);
}

namespace {
int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

HttpClient::HttpClient() : clock_(SteadyMilliseconds) {}

void HttpClient::SetClock(Clock clock) {
    clock_ = clock ? std::move(clock) : Clock(SteadyMilliseconds);
}

HttpClient::~HttpClient() {
    // Handles may outlive the client; clearing the pointer keeps their destructors from calling
    // into a destroyed object.
    for (auto& [id, request] : live_) request->client_ = nullptr;
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, std::string body,
                                              const HttpHeaders& headers,
                                              HttpRequest::Completion completion) {
    std::shared_ptr<HttpRequest> request(new HttpRequest());
    request->client_ = this;
    request->id_ = nextId_++;
    request->completion_ = std::move(completion);
    // Limits() never holds an unset time-out; an exchange without one is not allowed.
    int64_t timeout = Http::Limits().timeoutMilliseconds;
    if (timeout <= 0) timeout = HttpLimits::kDefaultTimeoutMilliseconds;
    request->timeout_ = timeout;
    request->deadline_ = clock_() + timeout;
    // Registered before Start, because Finish ignores ids it cannot find here and a transport may
    // finish within Start.
    live_[request->id_] = request.get();
    Start(request->id_, url, body, headers);
    return request;
}

void HttpClient::Finish(uint64_t id, HttpResult result) {
    auto it = live_.find(id);
    // A result for a request already released or delivered is dropped.
    if (it == live_.end()) return;
    it->second->result_ = std::move(result);
    finished_.push_back(id);
}

void HttpClient::Release(HttpRequest& request) {
    // The id leaves live_ before Cancel, so a Finish made from within Cancel has no effect.
    live_.erase(request.id_);
    std::erase(finished_, request.id_);
    Cancel(request.id_);
}

void HttpClient::ExpireOverdue() {
    if (live_.empty()) return;
    int64_t now = clock_();
    std::vector<std::pair<uint64_t, int64_t>> overdue;  // id, time-out
    for (auto& [id, request] : live_)
        if (now >= request->deadline_ &&
            std::find(finished_.begin(), finished_.end(), id) == finished_.end())
            overdue.emplace_back(id, request->timeout_);
    for (auto& [id, timeout] : overdue) {
        Cancel(id);  // the transport lets go of it; the handle stays live until delivered
        HttpResult r;
        r.transportFailed = true;
        r.error = Http::TimedOutText(timeout);
        Finish(id, std::move(r));
    }
}

void HttpClient::Poll() {
    Pump();
    ExpireOverdue();
    if (delivering_) return;  // the outer Poll delivers what Pump just finished
    delivering_ = true;
    // Goes by index and rereads the size, since a completion may call Poll again and append to
    // finished_, which would invalidate iterators.
    for (size_t i = 0; i < finished_.size(); ++i) {
        auto it = live_.find(finished_[i]);
        if (it == live_.end()) continue;
        HttpRequest* request = it->second;
        // Unhooked before the completion runs, so a handle dropped inside it does not come back
        // through Release.
        live_.erase(it);
        request->client_ = nullptr;
        request->done_ = true;
        // The completion may drop the last handle (and so the request): keep copies.
        auto completion = std::move(request->completion_);
        HttpResult result = request->result_;
        if (completion) completion(result);
    }
    finished_.clear();
    delivering_ = false;
}

void HttpClient::PollOnce(const Engine::Time& time) {
    // The clock's address counts as well as the frame number, so another clock at the same frame
    // still polls.
    if (&time == lastClock_ && time.frameCount == lastFrame_) return;
    lastClock_ = &time;
    lastFrame_ = time.frameCount;
    Poll();
}

// ---- the per-frame pump

namespace {
class HttpPumpSystem : public Engine::System {
  public:
    // The client is looked up anew each frame, so a replacement given to Use is polled from then
    // on.
    void BeginFrame(Engine::World&) override { Http::Client().Poll(); }
};
}  // namespace

void HttpPump::Of(Engine::World& world) {
    if (!world.GetSystem<HttpPumpSystem>()) world.AddSystem(std::make_unique<HttpPumpSystem>());
}

// ---- fake transport

FakeHttpClient::FakeHttpClient() {
    SetClock([this] { return now_; });
}

void FakeHttpClient::Start(uint64_t id, const std::string& url, const std::string& body,
                           const HttpHeaders& headers) {
    // The limits are copied per exchange, so a later SetLimits does not alter how this one is
    // answered.
    sent_.push_back({id, url, body, headers, Http::Limits()});
    answered_.push_back(false);
}

// Release also cancels exchanges that were answered but not yet delivered; those are not marked
// cancelled.
void FakeHttpClient::Cancel(uint64_t id) {
    for (size_t i = 0; i < sent_.size(); ++i)
        if (sent_[i].id == id && !answered_[i]) sent_[i].cancelled = true;
}

void FakeHttpClient::Answer(size_t index, int64_t code, std::string body) {
    if (index >= sent_.size() || answered_[index]) return;
    answered_[index] = true;
    HttpResult r;
    r.code = code;
    // A body of exactly the limit passes; one byte more fails, with the code kept and the body
    // left empty.
    if (static_cast<int64_t>(body.size()) > sent_[index].limits.maxAnswerBytes) {
        r.transportFailed = true;
        r.error = Http::TooLargeText(sent_[index].limits.maxAnswerBytes);
        Finish(sent_[index].id, std::move(r));
        return;
    }
    r.body = std::move(body);
    // An error status is still an answer: 404 gives the error "HTTP/1.1 404" while transportFailed
    // stays false.
    if (code >= 400) r.error = "HTTP/1.1 " + std::to_string(code);
    Finish(sent_[index].id, std::move(r));
}

void FakeHttpClient::FailTransport(size_t index, std::string error, int64_t code) {
    if (index >= sent_.size() || answered_[index]) return;
    answered_[index] = true;
    HttpResult r;
    r.transportFailed = true;
    r.code = code;
    r.error = std::move(error);
    Finish(sent_[index].id, std::move(r));
}

void FakeHttpClient::AnswerAll(int64_t code, const std::string& body) {
    for (size_t i = 0; i < sent_.size(); ++i)
        if (!answered_[i] && !sent_[i].cancelled) Answer(i, code, body);
}

// ---- the current transport

namespace {
HttpClient* replacement = nullptr;
std::string caFile;
HttpLimits limits;
}  // namespace

namespace Http {

HttpClient& Client() {
    if (replacement) return *replacement;
    // Built on the first call that finds no replacement, then kept for the rest of the program.
    static std::unique_ptr<HttpClient> builtIn = MakeBuiltInHttpClient();
    return *builtIn;
}

HttpClient* Use(HttpClient* client) {
    HttpClient* previous = replacement;
    replacement = client;
    return previous;
}

void SetCaFile(std::string path) { caFile = std::move(path); }
const std::string& CaFile() { return caFile; }

void SetLimits(HttpLimits l) {
    // Each field falls back on its own: 0 bytes with 500 milliseconds becomes 4194304 bytes and
    // 500 milliseconds.
    if (l.maxAnswerBytes <= 0) l.maxAnswerBytes = HttpLimits::kDefaultMaxAnswerBytes;
    if (l.timeoutMilliseconds <= 0) l.timeoutMilliseconds = HttpLimits::kDefaultTimeoutMilliseconds;
    limits = l;
}
const HttpLimits& Limits() { return limits; }

std::string TooLargeText(int64_t maxAnswerBytes) {
    return "the answer exceeds the limit of " + std::to_string(maxAnswerBytes) + " bytes";
}

std::string TimedOutText(int64_t timeoutMilliseconds) {
    return "the exchange timed out after " + std::to_string(timeoutMilliseconds) + " milliseconds";
}

}  // namespace Http
}  // namespace Sys
