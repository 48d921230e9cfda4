// The game's client of the leaderboard service: submit a score, fetch the top list, fetch the
// player's own rank. Every call finishes in a later frame on the game thread; each attempt has a
// time limit, a failed attempt is tried again after attempt × 1.5 s (real time, so a paused game
// still gets its answer), and a call that never gets a usable answer finishes with ok false and
// error "network_error". Cancelling the token aborts the transfer or the pause and finishes the
// call as cancelled. One live instance, kept across scene loads; a second copy destroys itself.
//   auto top = api->GetTopPlayersAsync(100, cts.token());
//   top.then([](const eng::Async<TopResponse>& r) { if (r.hasValue() && r.value().ok) ... });
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Async.h"
#include "engine/core/Cancellation.h"
#include "engine/core/Event.h"
#include "engine/platform/HttpClient.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/leaderboard/LeaderboardModels.h"

namespace taxi::Leaderboard {

class SimpleLeaderboardAPI : public eng::Behaviour {
public:
    // --- designer settings ---
    std::string baseUrl;  // set from DefaultBaseUrl() at creation when empty; no trailing slash
    int timeoutSeconds = 8;
    int maxRetries = 3;  // attempts per call

    static inline eng::Ref<SimpleLeaderboardAPI> Instance;

    // The address given on the command line (--leaderboard-url), else TAXI_LEADERBOARD_URL, else
    // the local server.
    static inline std::string commandLineBaseUrl;
    static std::string DefaultBaseUrl();
    static constexpr const char* kLocalServer = "http://127.0.0.1:8080";
    // A usable base address (http or https, a host, no query); trailing slashes dropped.
    static std::optional<std::string> NormalizeBaseUrl(const std::string& url);
    static constexpr const char* kDeviceIdKey = "lb_device_id";

    void onCreate() override;
    void onDestroy() override;

    eng::Async<SubmitResponse> SubmitScoreAsync(int64_t score, const std::string& playerName, int32_t level,
                                                eng::CancellationToken ct = {});
    eng::Async<TopResponse> GetTopPlayersAsync(int limit, eng::CancellationToken ct = {});
    eng::Async<RankResponse> GetMyRankAsync(eng::CancellationToken ct = {});
    std::string GetDeviceId();

    // Attempts started so far (for developers and tests).
    int attemptsStarted() const { return attempts_; }

    // Generic over the response record; nothing when every attempt failed.
    template <class R>
    eng::Async<std::optional<R>> PostWithRetryAsync(const std::string& path, const std::string& jsonBody,
                                                    eng::CancellationToken ct);
    template <class R>
    eng::Async<std::optional<R>> GetWithRetryAsync(const std::string& url, eng::CancellationToken ct);

private:
    template <class R>
    eng::Async<std::optional<R>> WithRetry(eng::HttpRequest request, eng::CancellationToken ct);
    template <class R>
    eng::Routine RetryRoutine(eng::HttpRequest request, eng::CancellationToken ct,
                              eng::Async<std::optional<R>> out);
    // One attempt: the transfer, polled once per frame until done, timed out or cancelled.
    eng::Routine SendAndParseAsync(eng::HttpRequest request, eng::CancellationToken ct,
                                   std::shared_ptr<eng::HttpTransfer>& transfer);
    eng::HttpClient& http();
    int attempts_ = 0;
    eng::Event<> destroyed_;  // cancels the calls still running
};

}  // namespace taxi::Leaderboard
