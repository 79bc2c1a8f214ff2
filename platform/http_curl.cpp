// Native transport: libcurl's multi interface, moved on by Poll() once per frame.
// The size limit is checked as bytes arrive (and up front against a declared
// length), so an oversized answer is cut off, never buffered whole.
#include <curl/curl.h>

#include <map>

#include "platform/http.h"

namespace Sys {
namespace {

class CurlClient final : public HttpClient {
  public:
    CurlClient() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }
    ~CurlClient() override {
        // Easy handles must leave the multi before it is cleaned up. Exchanges still open here end
        // without a Finish.
        for (auto& [id, t] : transfers_) Drop(t);
        transfers_.clear();
        if (multi_) curl_multi_cleanup(multi_);
    }

  protected:
    void Start(uint64_t id, const std::string& url, const std::string& body,
               const HttpHeaders& headers) override {
        Transfer& t = transfers_[id];
        t.body = body;
        const HttpLimits& limits = Http::Limits();
        t.maxAnswerBytes = limits.maxAnswerBytes;
        t.easy = curl_easy_init();
        if (!t.easy || !multi_) {
            Refuse(id, "could not create an HTTP transfer");
            return;
        }
        for (auto& [name, value] : headers)
            t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlClient::Collect);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxAnswerBytes));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeoutMilliseconds));
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
        if (!Http::CaFile().empty()) curl_easy_setopt(e, CURLOPT_CAINFO, Http::CaFile().c_str());
        // A handle the multi does not take would never finish: fail it now.
        // (Drop's removal of a handle the multi never took is a no-op.)
        if (CURLMcode added = curl_multi_add_handle(multi_, e); added != CURLM_OK)
            Refuse(id,
                   std::string("could not start an HTTP transfer: ") + curl_multi_strerror(added));
    }

    void Cancel(uint64_t id) override {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        Drop(it->second);
        transfers_.erase(it);
    }

    void Pump() override {
        if (!multi_ || transfers_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            void* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv));
            auto it = transfers_.find(id);
            if (it == transfers_.end()) continue;
            Transfer& t = it->second;
            HttpResult r;
            long code = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
            r.code = code;
            // Copied out now because removing the handle in Drop invalidates msg.
            CURLcode result = msg->data.result;
            // A stop by Collect surfaces as a mere write error, so the flag is tested before the
            // result code. The other condition is libcurl's own refusal of a declared length.
            if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                r.transportFailed = true;
                r.error = Http::TooLargeText(t.maxAnswerBytes);
            } else if (result != CURLE_OK) {
                r.transportFailed = true;
                r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(result);
            } else if (code >= 400) {
                // The exchange itself worked, so transportFailed is not set: a 404 gives "HTTP/1.1
                // 404" and keeps its body. Redirects are not followed, so a 302 arrives as code
                // 302 without an error.
                r.error = "HTTP/1.1 " + std::to_string(code);
            }
            r.body = std::move(t.response);
            Drop(t);
            // Erased before Finish, so a Cancel of this id from there on finds nothing; t is
            // dangling after this.
            transfers_.erase(it);
            Finish(id, std::move(r));
        }
    }

  private:
    struct Transfer {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string body;
        std::string response;
        int64_t maxAnswerBytes = 0;
        bool tooLarge = false;
        char errorText[CURL_ERROR_SIZE] = {};
    };

    // Ends an exchange that never reached libcurl as a transport failure.
    void Refuse(uint64_t id, std::string error) {
        HttpResult r;
        r.transportFailed = true;
        r.error = std::move(error);
        auto it = transfers_.find(id);
        Drop(it->second);
        transfers_.erase(it);
        Finish(id, std::move(r));
    }

    // Returning less than was given makes libcurl stop the transfer at once.
    static size_t Collect(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        // With a limit of 10 and 8 bytes held, 2 more are accepted, but 4 more make 12 and end the
        // transfer. The handle cannot be dropped inside its own callback, so the flag leaves that
        // to Pump.
        if (t->response.size() + n > static_cast<size_t>(t->maxAnswerBytes)) {
            t->tooLarge = true;
            t->response.clear();
            t->response.shrink_to_fit();
            return 0;
        }
        t->response.append(data, n);
        return n;
    }

    // Leaves the map entry in place for the caller to erase. The header list is freed only after
    // the handle that uses it, and the nulled pointers make a second call harmless.
    void Drop(Transfer& t) {
        if (t.easy) {
            if (multi_) curl_multi_remove_handle(multi_, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headers) curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }

    CURLM* multi_ = nullptr;
    std::map<uint64_t, Transfer> transfers_;  // std::map: a transfer's address never moves
};

}  // namespace

std::unique_ptr<HttpClient> MakeBuiltInHttpClient() { return std::make_unique<CurlClient>(); }

}  // namespace Sys
