/*
 * Starts the servers as child processes and holds each start back until the server can be used:
 * redis is polled with PING, the leaderboard server is awaited through the line that names its
 * port. Folder and arguments stay in the object, so restart() goes through the same launch() onto
 * the same storage. Redis keeps its port over a restart, while the leaderboard server picks one
 * anew because it is given --port 0.
 */
#include "tests/support/LeaderboardServers.h"

#include <hiredis/hiredis.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

namespace {

std::string redisServerPath() {
    for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (access(p, X_OK) == 0) return p;
    return {};
}

// PING until redis answers (bounded: about 5 s).
bool redisAnswers(int port) {
    for (int i = 0; i < 100; ++i) {
        timeval tv{0, 200000};
        if (redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv)) {
            bool ok = false;
            if (!c->err) {
                auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
                // Only a status reply counts: while redis is still loading its data it answers
                // PING with an error, and the loop tries again.
                ok = r && r->type == REDIS_REPLY_STATUS;
                if (r) freeReplyObject(r);
            }
            // hiredis also returns a context for a failed connection, so it is freed on both
            // paths.
            redisFree(c);
            if (ok) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

std::string RedisServer::unavailableReason() {
    if (redisServerPath().empty())
        return "redis-server is not installed (scripts/install-deps.sh installs it)";
    return {};
}

bool RedisServer::launch() {
    const std::string bin = redisServerPath();
    if (bin.empty() || dir_.path().empty()) return false;
    return process_.start(bin, {"--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir", dir_.path(),
                                "--save", "", "--appendonly", "yes", "--protected-mode", "yes"}) &&
           redisAnswers(port_);
}

bool RedisServer::start() {
    port_ = freeLoopbackPort();
    return port_ > 0 && launch();
}

bool RedisServer::restart() {
    process_.stop();
    return launch();
}

std::string LeaderboardServer::programPath() { return TAXI_LEADERBOARD_PROGRAM; }

bool LeaderboardServer::launch() {
    if (!process_.start(programPath(), args_)) return false;
    const std::string line = process_.waitForLine("listening on http://127.0.0.1:", 20.0);
    const auto at = line.find("127.0.0.1:");
    if (at == std::string::npos) return false;
    port_ = std::atoi(line.c_str() + at + 10);
    return port_ > 0;
}

bool LeaderboardServer::startSqlite(const std::vector<std::string>& extraArgs) {
    args_ = {"--port", "0", "--db", dir_.file("leaderboard.db")};
    args_.insert(args_.end(), extraArgs.begin(), extraArgs.end());
    return launch();
}

bool LeaderboardServer::startRedis(int redisPort, const std::vector<std::string>& extraArgs) {
    args_ = {"--port", "0", "--backend", "redis", "--redis-port", std::to_string(redisPort)};
    args_.insert(args_.end(), extraArgs.begin(), extraArgs.end());
    return launch();
}

bool LeaderboardServer::restart(bool crash) {
    // Both calls wait for the old process to end, so the new one never shares the storage with it.
    if (crash)
        process_.kill();
    else
        process_.stop();
    return launch();
}

}  // namespace testsupport
