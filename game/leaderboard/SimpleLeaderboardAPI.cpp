/*
 * Talks to the leaderboard service over HTTP and hides retries from the caller. A public call
 * builds its request and hands it to WithRetry, which creates the result and starts RetryRoutine;
 * that awaits SendAndParseAsync once per attempt and completes the result with a parsed record or
 * with nothing. orNetworkError then turns nothing into an ordinary failed record. Calls share the
 * base address, the stored device id and the destroyed_ event, which ends pending calls when the
 * client goes away.
 */
#include "game/leaderboard/SimpleLeaderboardAPI.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/DeviceIdentity.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi::Leaderboard {

std::optional<std::string> SimpleLeaderboardAPI::NormalizeBaseUrl(const std::string& url) {
    std::string u = url;
    while (!u.empty() && u.back() == '/') u.pop_back();
    size_t hostAt = 0;
    if (u.rfind("http://", 0) == 0)
        hostAt = 7;
    else if (u.rfind("https://", 0) == 0)
        hostAt = 8;
    else
        return std::nullopt;
    // Refuses an address whose host is missing, as in three slashes after the scheme.
    if (u.size() <= hostAt || u[hostAt] == '/') return std::nullopt;
    // Paths and queries are appended to this address later, so a ? or # already in it would
    // swallow them.
    for (unsigned char c : u)
        if (c <= ' ' || c == 0x7F || c == '?' || c == '#') return std::nullopt;
    return u;
}

std::string SimpleLeaderboardAPI::DefaultBaseUrl() {
    if (!commandLineBaseUrl.empty()) return commandLineBaseUrl;
    // A variable that is set but empty counts as unset and gives no warning.
    if (const char* env = std::getenv("TAXI_LEADERBOARD_URL"); env && *env) {
        if (auto u = NormalizeBaseUrl(env)) return *u;
        eng::log::warning(
            std::string("SimpleLeaderboardAPI: TAXI_LEADERBOARD_URL is not an http address, using ") +
            kLocalServer);
    }
    return kLocalServer;
}

void SimpleLeaderboardAPI::onCreate() {
    // A copy that fails to claim the instance stops here, before it is kept across scenes.
    if (!eng::claimInstance(Instance, this)) return;
    world().keepAcrossScenes(&object());
    // A designer's address is trimmed too, because the request paths begin with a slash of their
    // own.
    if (baseUrl.empty()) baseUrl = DefaultBaseUrl();
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
}

void SimpleLeaderboardAPI::onDestroy() {
    // A duplicate being destroyed must not clear the reference to the living client.
    if (Instance.get() == this) Instance = {};
    destroyed_.invoke();
}

eng::HttpClient& SimpleLeaderboardAPI::http() { return eng::HttpClient::of(world()); }

std::string SimpleLeaderboardAPI::GetDeviceId() {
    auto& prefs = eng::PreferenceStore::instance();
    // An empty stored value would be refused by the service forever: make a new one instead.
    if (prefs.hasKey(kDeviceIdKey)) {
        std::string stored = prefs.getString(kDeviceIdKey);
        if (!stored.empty()) return stored;
    }
    std::string id = eng::platformDeviceIdentifier();
    if (id.empty() || id == "n/a") id = eng::randomGuidHex();
    // Stored and flushed at once, so later calls and later runs find the same id, even a random
    // one.
    prefs.setString(kDeviceIdKey, id);
    prefs.flush();
    return id;
}

eng::Routine SimpleLeaderboardAPI::SendAndParseAsync(eng::HttpRequest request, eng::CancellationToken ct,
                                                     std::shared_ptr<eng::HttpTransfer>& transfer) {
    ++attempts_;
    transfer = http().send(request);
    const float deadline = time().unscaledTime + static_cast<float>(timeoutSeconds);
    // The wait condition holds its own shared pointer, so the transfer stays alive while it is
    // polled.
    std::shared_ptr<eng::HttpTransfer> t = transfer;
    // A named awaiter: GCC 12 destroys a temporary one with captures twice.
    eng::WaitUntil finished{[this, t, ct, deadline] {
        return t->done() || ct.isCancellationRequested() || time().unscaledTime >= deadline;
    }};
    co_await finished;
    // Cancelled or out of time: stop the transfer (it then reads as failed).
    if (!t->done()) http().abort(t);
}

// Runs the attempts one after another and finishes out exactly once: with a record, as cancelled,
// or with nothing. A transfer that succeeds but whose body cannot be parsed counts as a failed
// attempt and is tried again.
template <class R>
eng::Routine SimpleLeaderboardAPI::RetryRoutine(eng::HttpRequest request, eng::CancellationToken ct,
                                                eng::Async<std::optional<R>> out) {
    // A maxRetries of zero or less still makes one attempt.
    const int attempts = std::max(1, maxRetries);
    std::string lastProblem;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (ct.isCancellationRequested()) break;
        request.timeoutSeconds = static_cast<float>(timeoutSeconds);
        std::shared_ptr<eng::HttpTransfer> t;
        co_await SendAndParseAsync(request, ct, t);
        // Checked again before the outcome is read, because a cancelled transfer was aborted just
        // like a late one and would otherwise be reported as a timeout.
        if (ct.isCancellationRequested()) break;
        if (t->succeeded()) {
            if (std::optional<R> r = parseResponse<R>(t->body)) {
                out.complete(std::move(r));
                co_return;
            }
            lastProblem = "an answer that is not a JSON object";
        } else {
            lastProblem = t->outcome == eng::HttpOutcome::Aborted
                              ? "no answer within " + std::to_string(timeoutSeconds) + " s"
                              : t->error;
        }
        if (attempt < attempts) {
            // With three attempts the pauses are 1.5 s and 3 s, and none follows the last. At 8 s
            // per attempt a dead service is given up after about 28.5 s.
            const float until = time().unscaledTime + static_cast<float>(attempt) * 1.5f;
            eng::WaitUntil paused{
                [this, ct, until] { return ct.isCancellationRequested() || time().unscaledTime >= until; }};
            co_await paused;
        }
    }
    if (ct.isCancellationRequested()) {
        out.cancel();
        co_return;
    }
    eng::log::warning("SimpleLeaderboardAPI: " + request.method + " " + request.url + " failed " +
                      std::to_string(attempts) + " times (" + lastProblem + ")");
    out.complete(std::nullopt);
}

template <class R>
eng::Async<std::optional<R>> SimpleLeaderboardAPI::WithRetry(eng::HttpRequest request,
                                                             eng::CancellationToken ct) {
    eng::Async<std::optional<R>> out;
    // A client destroyed mid-call (its routines stop with it) leaves no caller waiting forever.
    const eng::EventId id = destroyed_.add([out] { out.cancel(); });
    // A finished call removes its own handler, so destroyed_ does not collect one for every call
    // ever made.
    out.then([this, id](const auto&) { destroyed_.remove(id); });
    startRoutine(RetryRoutine<R>(std::move(request), ct, out));
    return out;
}

template <class R>
eng::Async<std::optional<R>> SimpleLeaderboardAPI::PostWithRetryAsync(const std::string& path,
                                                                      const std::string& jsonBody,
                                                                      eng::CancellationToken ct) {
    eng::HttpRequest req;
    req.method = "POST";
    // The path has to start with a slash, since baseUrl ends without one.
    req.url = baseUrl + path;
    req.body = jsonBody;
    req.headers = {{"Content-Type", "application/json"}};
    return WithRetry<R>(std::move(req), ct);
}

template <class R>
eng::Async<std::optional<R>> SimpleLeaderboardAPI::GetWithRetryAsync(const std::string& url,
                                                                     eng::CancellationToken ct) {
    eng::HttpRequest req;
    req.url = url;
    return WithRetry<R>(std::move(req), ct);
}

namespace {

// The public result: the record, or a new one with ok false and "network_error" when nothing came.
template <class R>
eng::Async<R> orNetworkError(const eng::Async<std::optional<R>>& inner) {
    eng::Async<R> out;
    inner.then([out](const eng::Async<std::optional<R>>& r) {
        // Tested first, because a cancelled result has no value to read.
        if (r.cancelled()) return out.cancel();
        if (r.value()) return out.complete(*r.value());
        R failed;
        failed.ok = false;
        failed.error = "network_error";
        out.complete(std::move(failed));
    });
    return out;
}

}  // namespace

eng::Async<SubmitResponse> SimpleLeaderboardAPI::SubmitScoreAsync(int64_t score,
                                                                  const std::string& playerName,
                                                                  int32_t level, eng::CancellationToken ct) {
    SubmitSimpleRequest req{GetDeviceId(), score, playerName, level};
    return orNetworkError(PostWithRetryAsync<SubmitResponse>("/submit", toJson(req), ct));
}

eng::Async<TopResponse> SimpleLeaderboardAPI::GetTopPlayersAsync(int limit, eng::CancellationToken ct) {
    return orNetworkError(
        GetWithRetryAsync<TopResponse>(baseUrl + "/leaderboard/top?limit=" + std::to_string(limit), ct));
}

eng::Async<RankResponse> SimpleLeaderboardAPI::GetMyRankAsync(eng::CancellationToken ct) {
    // The id is encoded so that a character such as & cannot end the parameter early; "a&b"
    // travels as "a%26b".
    return orNetworkError(GetWithRetryAsync<RankResponse>(
        baseUrl + "/leaderboard/rank?deviceId=" + eng::formEncode(GetDeviceId()), ct));
}

}  // namespace taxi::Leaderboard
