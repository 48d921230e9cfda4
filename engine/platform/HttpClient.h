// The HTTP client: requests are started, the transfers advance when the client is polled (once
// per frame, from the frame loop's first phase) and never block the game thread. A transfer ends
// in success (completed with a status below 400) or in one of the failures, which callers treat
// alike. The real backend is libcurl's multi interface; OfflineHttpClient fails everything (runs
// that must not touch the network).
//   auto t = eng::HttpClient::of(world).send({.method = "GET", .url = base + "/leaderboard/top?limit=100"});
//   ... later frames: if (t->done() && t->succeeded()) parse(t->body);
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/World.h"

namespace eng {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::string body;  // raw upload body of a POST
    std::vector<std::pair<std::string, std::string>> headers;
    float timeoutSeconds = 0.0f;  // whole transfer; 0: none
};

enum class HttpOutcome {
    Pending,
    Success,          // completed, status below 400
    HttpError,        // completed with status 400 or above
    ConnectionError,  // no connection, reset, timed out, malformed answer
    Aborted,
};

struct HttpTransfer {
    HttpOutcome outcome = HttpOutcome::Pending;
    int status = 0;  // HTTP status when an answer came
    std::string body;
    std::string error;  // what went wrong, for logs
    bool done() const { return outcome != HttpOutcome::Pending; }
    bool succeeded() const { return outcome == HttpOutcome::Success; }
};

class HttpClient : public WorldSystem {
public:
    // The world's client: the one installed, else a new libcurl client.
    static HttpClient& of(World& world);

    virtual std::shared_ptr<HttpTransfer> send(const HttpRequest& request) = 0;
    // Stops a pending transfer; it ends Aborted. Harmless on one already done.
    virtual void abort(const std::shared_ptr<HttpTransfer>& transfer) = 0;
    // Advances every transfer without waiting.
    virtual void poll() = 0;
    virtual size_t activeTransfers() const = 0;
    // Waits up to ms for network activity, then polls. For tools, tests and the quit path only.
    virtual void waitForActivity(int ms) { poll(); }

    void beginFrame() override { poll(); }
};

// Form encoding of text's UTF-8 bytes for a URL query: letters, digits and "-_.*" kept, space as
// '+', every other byte as %XX.
std::string formEncode(std::string_view text);

// Every request fails with a connection error at the next poll.
class OfflineHttpClient : public HttpClient {
public:
    std::shared_ptr<HttpTransfer> send(const HttpRequest& request) override;
    void abort(const std::shared_ptr<HttpTransfer>& transfer) override;
    void poll() override;
    size_t activeTransfers() const override { return pending_.size(); }

private:
    std::vector<std::shared_ptr<HttpTransfer>> pending_;
};

}  // namespace eng
