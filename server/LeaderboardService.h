// The three requests of the leaderboard on an HTTP server:
//   POST /submit                      {"deviceId","score","name","level"} ->
//   {"ok","updated","score","name","level"} GET  /leaderboard/top?limit=N     ->
//   {"ok","leaderboard":[{"rank","name","level","score"},...]} GET  /leaderboard/rank?deviceId=  ->
//   {"ok","rank","name","level","score"}
// Failures answer {"ok":false,"error":"..."}: 400 for bad input, 413 for a body past the limit,
// 429 past the device's rate, 503 when storage fails. A device without a score is a normal answer
// (200, ok false, "not_found"), so clients show "no rank" without treating it as an outage.
#pragma once

#include <cstddef>

#include "server/RateLimiter.h"
#include "server/ScoreStore.h"

namespace httplib {
class Server;
}

namespace lbserver {

struct ServiceSettings {
    size_t maxBodyBytes = 4096;
    double ratePerSecond = 20;
    double rateBurst = 40;
};

class LeaderboardService {
public:
    LeaderboardService(ScoreStore& store, const ServiceSettings& settings);
    // Adds the routes and the error answers to the server.
    void install(httplib::Server& server);

private:
    ScoreStore& store_;
    ServiceSettings settings_;
    RateLimiter limiter_;
};

}  // namespace lbserver
