// The leaderboard server and, for its scale-out backend, a redis-server, run as real processes on
// 127.0.0.1 for tests and benchmarks. Each lives in its own temporary folder, removed at the end.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// redis-server with an append-only file, so a restart keeps what was written.
class RedisServer {
public:
    // Empty when redis-server can be started; otherwise why not (tests skip with it).
    static std::string unavailableReason();
    bool start();
    // Shuts down cleanly (the append-only file is complete) and starts again on the same port.
    bool restart();
    void stop() { process_.stop(); }
    bool running() const { return process_.running(); }
    int port() const { return port_; }

private:
    bool launch();
    testutil::TempFolder dir_;
    ChildProcess process_;
    int port_ = -1;
};

class LeaderboardServer {
public:
    // The SQLite backend on a file in its own folder.
    bool startSqlite(const std::vector<std::string>& extraArgs = {});
    bool startRedis(int redisPort, const std::vector<std::string>& extraArgs = {});
    // Stops (SIGTERM, or SIGKILL when crash) and starts again with the same storage on a new port.
    bool restart(bool crash);
    int stop() { return process_.stop(); }
    bool running() const { return process_.running(); }
    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string errorOutput() const { return process_.errorOutput(); }
    static std::string programPath();

private:
    bool launch();
    testutil::TempFolder dir_;
    ChildProcess process_;
    std::vector<std::string> args_;
    int port_ = -1;
};

}  // namespace testsupport
