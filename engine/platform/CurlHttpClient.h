// HttpClient on libcurl's multi interface: every transfer is an easy handle in one multi handle,
// advanced by curl_multi_perform from poll(), so nothing waits on the game thread.
#pragma once

#include <map>

#include "engine/platform/HttpClient.h"

namespace eng {

class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpTransfer> send(const HttpRequest& request) override;
    void abort(const std::shared_ptr<HttpTransfer>& transfer) override;
    void poll() override;
    size_t activeTransfers() const override { return active_.size(); }
    void waitForActivity(int ms) override;

    // Largest answer body kept; a longer one ends the transfer as a connection error.
    static constexpr size_t kMaxBodyBytes = 4u << 20;

    struct Active;  // one running transfer (internal)

private:
    void finish(void* easy, HttpOutcome outcome, const std::string& error);
    void* multi_ = nullptr;
    std::map<void*, std::unique_ptr<Active>> active_;  // by easy handle
};

}  // namespace eng
