// A misbehaving HTTP server on 127.0.0.1 for client tests: each request gets the next scripted
// reply (the last one repeats): an answer with a status and body, a dropped connection, a stall
// (no answer until the server stops), or an answer trickled out slowly. Every connection is closed
// after its reply, and every request is recorded.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct StubReply {
    enum Kind { Answer, Drop, Stall, Slow } kind = Answer;
    int status = 200;
    std::string body;
    int slowMsPerByte = 0;  // Slow: pause between bytes

    static StubReply answer(int status, std::string body) { return {Answer, status, std::move(body), 0}; }
    static StubReply drop() { return {Drop, 0, {}, 0}; }
    static StubReply stall() { return {Stall, 0, {}, 0}; }
    static StubReply slow(std::string body, int msPerByte) { return {Slow, 200, std::move(body), msPerByte}; }
};

class StubHttpServer {
public:
    explicit StubHttpServer(std::vector<StubReply> script);
    ~StubHttpServer();
    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requestCount() const { return count_.load(); }
    // The request lines ("GET /leaderboard/top?limit=100 HTTP/1.1") and bodies, in arrival order.
    std::vector<std::string> requestLines() const;
    std::vector<std::string> requestBodies() const;

private:
    void serve();
    void handle(int fd);
    std::vector<StubReply> script_;
    int listen_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_, bodies_;
    std::vector<int> stalled_;
    std::thread thread_;
};

}  // namespace testsupport
