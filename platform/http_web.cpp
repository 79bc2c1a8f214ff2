// Browser transport: emscripten_fetch. The browser runs the exchange; its
// callbacks arrive on the main thread between frames and only record the result,
// which Poll() then delivers like every other completion.
#include <emscripten/fetch.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/http.h"

namespace Platform {
namespace {

class FetchClient final : public HttpClient {
public:
    ~FetchClient() override {
        for (auto& [id, t] : transfers_) emscripten_fetch_close(t.fetch);
    }

protected:
    void Start(uint64_t id, const std::string& url, const std::string& body,
               const HttpHeaders& headers) override {
        Transfer& t = transfers_[id];
        t.owner = this;
        t.id = id;
        t.body = body;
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
        attr.userData = &t;
        attr.onsuccess = &FetchClient::Done;
        attr.onerror = &FetchClient::Done;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
        // A fetch that fails at once (no URL, a request the browser refuses) has
        // already run Done, which closed it and dropped the entry: look again.
        if (auto it = transfers_.find(id); it != transfers_.end()) it->second.fetch = fetch;
    }

    void Cancel(uint64_t id) override {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        if (it->second.fetch) emscripten_fetch_close(it->second.fetch);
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
    };

    static void Done(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        FetchClient* self = t->owner;
        uint64_t id = t->id;
        HttpResult r;
        r.code = fetch->status;
        if (fetch->status == 0) {
            r.transportFailed = true;
            r.error = fetch->statusText[0] ? fetch->statusText : "Cannot connect to destination host";
        } else if (fetch->status >= 400) {
            r.error = "HTTP/1.1 " + std::to_string(fetch->status) +
                      (fetch->statusText[0] ? std::string(" ") + fetch->statusText : "");
        }
        if (fetch->data && fetch->numBytes > 0)
            r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        emscripten_fetch_close(fetch);
        self->transfers_.erase(id);
        self->Finish(id, std::move(r));
    }

    std::map<uint64_t, Transfer> transfers_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeBuiltInHttpClient() { return std::make_unique<FetchClient>(); }

}  // namespace Platform
