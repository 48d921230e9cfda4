// Per-device request budget: a token bucket per device id that refills at `perSecond` up to
// `burst`. Buckets of devices that have gone quiet are dropped so memory stays bounded.
// Each process keeps its own buckets; behind a load balancer every process allows the rate.
#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lbserver {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    // perSecond <= 0 turns the limit off.
    RateLimiter(double perSecond, double burst);
    // True when the device may make one more request now (and counts it).
    bool allow(const std::string& deviceId, Clock::time_point now = Clock::now());
    bool enabled() const { return perSecond_ > 0; }

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static constexpr size_t kShards = 16;
    static constexpr size_t kPruneAbove = 50000;  // buckets a shard holds before quiet ones go
    void prune(Shard& s, Clock::time_point now);

    double perSecond_;
    double burst_;
    std::array<Shard, kShards> shards_;
};

}  // namespace lbserver
