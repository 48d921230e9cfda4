// xoshiro128** seeded through splitmix64.
#include "engine/core/Random.h"

#include <cmath>

namespace eng {

// Expands a 64-bit seed into four 32-bit state words and draws all numbers from them. setSeed
// fills the state, nextU32 steps it, and the float, integer, vector and rotation draws are built
// on that step, so they share one sequence. The number and order of draws are therefore part of
// the result: adding, dropping or swapping one shifts what follows for the same seed.
static uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Random::setSeed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    uint64_t a = splitmix(x), b = splitmix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // Four zero words would step to themselves and give 0 for ever, so one bit is forced on.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

static inline uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t Random::nextU32() {
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so that both ends are reachable.
    return static_cast<float>(nextU32() >> 8) / 16777215.0f;
}

float Random::range(float min, float max) {
    float v = min + (max - min) * value();
    // The interpolation can round one step past the far end; the range is closed, so clamp.
    float lo = min < max ? min : max, hi = min < max ? max : min;
    return v < lo ? lo : (v > hi ? hi : v);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    // Widened first because max - min can overflow an int; the full int range gives 4294967295.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    // Lemire's unbiased bounded draw.
    uint64_t m = static_cast<uint64_t>(nextU32()) * span;
    uint32_t l = static_cast<uint32_t>(m);
    if (l < span) {
        // This is 2^32 mod span, 4 for a span of 6. Low halves below it are redrawn, so a call can
        // use more than one draw.
        uint32_t t = (0u - span) % span;
        while (l < t) {
            m = static_cast<uint64_t>(nextU32()) * span;
            l = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

Vec2 Random::insideUnitCircle() {
    // The square root spreads points evenly by area; without it half would land within radius 0.5,
    // a quarter of the disc.
    float r = std::sqrt(value());
    float a = value() * 2.0f * kPi;
    return {r * std::cos(a), r * std::sin(a)};
}

Vec2 Random::onUnitCircle() {
    float a = value() * 2.0f * kPi;
    return {std::cos(a), std::sin(a)};
}

Vec3 Random::onUnitSphere() {
    float z = range(-1.0f, 1.0f);
    float a = value() * 2.0f * kPi;
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

Vec3 Random::insideUnitSphere() {
    // Drawn in order: the two operands of * may be evaluated either way round.
    const Vec3 dir = onUnitSphere();
    return dir * std::cbrt(value());
}

Quat Random::rotation() {
    float u1 = value(), u2 = value() * 2.0f * kPi, u3 = value() * 2.0f * kPi;
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return Quat{a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)}.normalized();
}

}  // namespace eng
