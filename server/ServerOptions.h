// The command line of `taxi-leaderboard`.
#pragma once

#include <string>
#include <vector>

#include "server/LeaderboardService.h"
#include "server/RedisScoreStore.h"

namespace lbserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port (printed at start)
    std::string backend = "sqlite";
    std::string dbPath = "leaderboard.db";
    RedisSettings redis;
    int threads = 64;  // request threads; each keep-alive connection holds one while open
    ServiceSettings service;
    bool showHelp = false;
};

struct ServerParse {
    ServerOptions options;
    std::string error;  // empty when understood
};

// The Redis password comes from TAXI_LEADERBOARD_REDIS_PASSWORD, so it never shows in a process list.
ServerParse parseServerOptions(const std::vector<std::string>& args);
std::string serverUsage();

}  // namespace lbserver
