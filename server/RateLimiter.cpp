/*
 * Spends one token per request from the device's bucket, which lives in one of several separately
 * locked shards, so devices in different shards do not wait for each other.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <functional>

namespace lbserver {

// A burst below 1 is raised to 1, since a bucket capped lower could never hold the whole token a
// request costs.
RateLimiter::RateLimiter(double perSecond, double burst)
    : perSecond_(perSecond), burst_(std::max(1.0, burst)) {}

bool RateLimiter::allow(const std::string& deviceId, Clock::time_point now) {
    if (perSecond_ <= 0) return true;
    Shard& s = shards_[std::hash<std::string>{}(deviceId) % kShards];
    std::lock_guard lock(s.mutex);
    auto [it, fresh] = s.buckets.try_emplace(deviceId, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - b.last).count();
        // At 20 per second and burst 40, 5 tokens after 0.5 s become 15; a clock value earlier
        // than the last adds nothing.
        b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * perSecond_);
        b.last = now;
    }
    const bool ok = b.tokens >= 1.0;
    if (ok) b.tokens -= 1.0;
    if (fresh && s.buckets.size() > kPruneAbove) prune(s, now);
    return ok;
}

void RateLimiter::prune(Shard& s, Clock::time_point now) {
    // A bucket that would be full again is the same as no bucket.
    const auto refill = std::chrono::duration<double>(burst_ / perSecond_);
    for (auto it = s.buckets.begin(); it != s.buckets.end();) {
        if (now - it->second.last >= refill)
            it = s.buckets.erase(it);
        else
            ++it;
    }
}

}  // namespace lbserver
