// Browser transport: emscripten_fetch. The browser runs the exchange; its
// callbacks arrive on the main thread between frames and only record the result,
// which Poll() then delivers like every other completion.
//
// The time-out is the fetch's own (timeoutMSecs). The size limit is checked in
// the progress callback against the declared and the received length; past it
// the request is aborted, so the browser stops receiving. Closing a fetch alone
// does not stop the browser's request, hence the abort before every close of an
// unfinished one.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/http.h"

// Stops the browser's request behind a fetch that has not finished.
// clang-format off
EM_JS(void, platform_fetch_abort, (unsigned id), {
    var xhr = Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
});
// clang-format on

namespace Sys {
namespace {

class FetchClient final : public HttpClient {
  public:
    ~FetchClient() override {
        for (auto& [id, t] : transfers_) Close(t);
    }

  protected:
    void Start(uint64_t id, const std::string& url, const std::string& body,
               const HttpHeaders& headers) override {
        Transfer& t = transfers_[id];
        t.owner = this;
        t.id = id;
        t.body = body;
        const HttpLimits& limits = Http::Limits();
        t.maxAnswerBytes = limits.maxAnswerBytes;
        t.timeoutMilliseconds = limits.timeoutMilliseconds;
        t.started = emscripten_get_now();
        for (auto& [name, value] : headers) {
            t.headerText.push_back(name);
            t.headerText.push_back(value);
        }
        for (auto& h : t.headerText) t.headerPointers.push_back(h.c_str());
        t.headerPointers.push_back(nullptr);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "POST");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.requestData = t.body.data();
        attr.requestDataSize = t.body.size();
        attr.requestHeaders = t.headerPointers.data();
        attr.timeoutMSecs = static_cast<unsigned long>(t.timeoutMilliseconds);
        attr.userData = &t;
        attr.onsuccess = &FetchClient::Succeeded;
        attr.onerror = &FetchClient::Failed;
        attr.onprogress = &FetchClient::Progress;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
        // A fetch that fails at once (no URL, a request the browser refuses) has
        // already finished, which closed it and dropped the entry: look again.
        if (auto it = transfers_.find(id); it != transfers_.end()) it->second.fetch = fetch;
    }

    void Cancel(uint64_t id) override {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        Close(it->second);
        transfers_.erase(it);
    }

  private:
    struct Transfer {
        FetchClient* owner = nullptr;
        uint64_t id = 0;
        emscripten_fetch_t* fetch = nullptr;
        std::string body;
        std::vector<std::string> headerText;
        std::vector<const char*> headerPointers;
        int64_t maxAnswerBytes = 0;
        int64_t timeoutMilliseconds = 0;
        double started = 0;
        bool closing = false;  // our own close: its error callback is not an outcome
    };

    static void Close(Transfer& t) {
        if (!t.fetch || t.closing) return;
        t.closing = true;
        if (t.fetch->readyState != 4) platform_fetch_abort(t.fetch->id);
        emscripten_fetch_close(t.fetch);
        t.fetch = nullptr;
    }

    // Closes the fetch and hands its result on; the transfer is gone afterwards.
    static void Complete(emscripten_fetch_t* fetch, HttpResult r) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        FetchClient* self = t->owner;
        uint64_t id = t->id;
        t->fetch = fetch;
        Close(*t);
        self->transfers_.erase(id);
        self->Finish(id, std::move(r));
    }

    static void Succeeded(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        if (t->closing) return;
        HttpResult r;
        r.code = fetch->status;
        if (fetch->data && fetch->numBytes > 0) {
            if (static_cast<int64_t>(fetch->numBytes) > t->maxAnswerBytes) {
                r.transportFailed = true;
                r.error = Http::TooLargeText(t->maxAnswerBytes);
            } else {
                r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            }
        }
        Complete(fetch, std::move(r));
    }

    // An HTTP error status, or no whole answer: refused, timed out, cut off.
    static void Failed(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        if (t->closing) return;
        HttpResult r;
        r.code = fetch->status;
        bool answered = fetch->status >= 300 && fetch->status != 0xFFFF && fetch->readyState == 4;
        if (!answered) {
            r.transportFailed = true;
            if (emscripten_get_now() - t->started >= static_cast<double>(t->timeoutMilliseconds))
                r.error =
                    "Timed out after " + std::to_string(t->timeoutMilliseconds) + " milliseconds";
            else
                r.error =
                    fetch->statusText[0] ? fetch->statusText : "Cannot connect to destination host";
        } else {
            if (fetch->status >= 400)
                r.error = "HTTP/1.1 " + std::to_string(fetch->status) +
                          (fetch->statusText[0] ? std::string(" ") + fetch->statusText : "");
            if (fetch->data && fetch->numBytes > 0 &&
                static_cast<int64_t>(fetch->numBytes) <= t->maxAnswerBytes)
                r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        }
        Complete(fetch, std::move(r));
    }

    static void Progress(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        if (t->closing) return;
        auto limit = static_cast<uint64_t>(t->maxAnswerBytes);
        if (fetch->totalBytes <= limit && fetch->dataOffset + fetch->numBytes <= limit) return;
        HttpResult r;
        r.code = fetch->status;
        r.transportFailed = true;
        r.error = Http::TooLargeText(t->maxAnswerBytes);
        Complete(fetch, std::move(r));
    }

    std::map<uint64_t, Transfer> transfers_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeBuiltInHttpClient() { return std::make_unique<FetchClient>(); }

}  // namespace Sys
