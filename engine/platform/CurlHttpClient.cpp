/*
 * Runs HTTP transfers on one libcurl multi handle without a thread of its own: send queues a
 * request and returns a shared HttpTransfer, and poll moves the data and settles what has ended.
 * Each running transfer has an entry in active_, keyed by its easy handle, which keeps the state
 * curl's callback writes to. Success, failure, abort and shutdown of a queued transfer all go
 * through finish, which frees the curl objects and sets the outcome. Nothing advances unless poll
 * or waitForActivity is called.
 */
#include "engine/platform/CurlHttpClient.h"

#include <curl/curl.h>

#include <mutex>

namespace eng {

struct CurlHttpClient::Active {
    std::shared_ptr<HttpTransfer> transfer;
    curl_slist* headers = nullptr;
    bool tooLarge = false;
};

namespace {

size_t keepBody(char* data, size_t size, size_t count, void* user) {
    auto* a = static_cast<CurlHttpClient::Active*>(user);
    const size_t n = size * count;
    // A body of exactly kMaxBodyBytes still fits. The chunk that would pass the limit is dropped
    // whole, while earlier chunks stay in the body.
    if (a->transfer->body.size() + n > CurlHttpClient::kMaxBodyBytes) {
        a->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    a->transfer->body.append(data, n);
    return n;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

// Callers may still hold their transfers, so each one is given an outcome. The easy handles must
// also leave the multi handle before it is cleaned up.
CurlHttpClient::~CurlHttpClient() {
    while (!active_.empty()) finish(active_.begin()->first, HttpOutcome::Aborted, "client closed");
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpTransfer> CurlHttpClient::send(const HttpRequest& request) {
    auto transfer = std::make_shared<HttpTransfer>();
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
        transfer->outcome = HttpOutcome::ConnectionError;
        transfer->error = "curl could not start a transfer";
        return transfer;
    }
    auto a = std::make_unique<Active>();
    a->transfer = transfer;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Only plain web requests: a configured address can never reach files or other schemes.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepBody);
    // The raw pointer stays good after the move into active_, since only ownership moves and not
    // the Active itself.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, a.get());
    if (request.method == "POST") {
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise curl
        // would stop at the first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else if (request.method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    for (const auto& [k, v] : request.headers)
        a->headers = curl_slist_append(a->headers, (k + ": " + v).c_str());
    // No "Expect: 100-continue" round trip before small bodies.
    a->headers = curl_slist_append(a->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, a->headers);
    if (request.timeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000.0f));
    curl_easy_setopt(easy, CURLOPT_PRIVATE, a.get());
    // Registered before queueing, so that finish can find the entry if queueing fails.
    active_.emplace(easy, std::move(a));
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK)
        finish(easy, HttpOutcome::ConnectionError, "curl could not queue the transfer");
    return transfer;
}

void CurlHttpClient::finish(void* easy, HttpOutcome outcome, const std::string& error) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    // Taken out of the map first: the header list must outlive the easy handle that uses it.
    std::unique_ptr<Active> a = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
    curl_easy_cleanup(static_cast<CURL*>(easy));
    curl_slist_free_all(a->headers);
    a->transfer->outcome = outcome;
    a->transfer->error = error;
}

void CurlHttpClient::abort(const std::shared_ptr<HttpTransfer>& transfer) {
    // Returns straight after finish, because the erased entry ends the loop's iterator.
    for (auto& [easy, a] : active_)
        if (a->transfer == transfer) return finish(easy, HttpOutcome::Aborted, "aborted");
}

void CurlHttpClient::poll() {
    if (active_.empty()) return;
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        // Handle and result are copied out now, as removing the handle in finish invalidates the
        // message.
        CURL* easy = m->easy_handle;
        const CURLcode rc = m->data.result;
        auto it = active_.find(easy);
        if (it == active_.end()) continue;
        HttpTransfer& t = *it->second->transfer;
        if (rc == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            t.status = static_cast<int>(status);
            // Redirects are not followed, so a 302 counts as Success; a 404 gives HttpError with
            // "HTTP 404".
            finish(easy, status < 400 ? HttpOutcome::Success : HttpOutcome::HttpError,
                   status < 400 ? "" : "HTTP " + std::to_string(status));
        } else {
            // Read before finish destroys the entry. The flag tells an oversized body from other
            // write errors.
            const bool tooLarge = it->second->tooLarge;
            finish(easy, HttpOutcome::ConnectionError,
                   tooLarge ? "answer too large" : curl_easy_strerror(rc));
        }
    }
}

void CurlHttpClient::waitForActivity(int ms) {
    if (!active_.empty()) curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms, nullptr);
    poll();
}

HttpClient& HttpClient::of(World& world) {
    if (auto* c = world.findSystem<HttpClient>()) return *c;
    return world.installSystem<HttpClient>(std::make_unique<CurlHttpClient>());
}

}  // namespace eng
