// The seeded random source (xoshiro128**). Every random draw of the game goes through one of these
// so that a run with the same seed repeats itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 12345) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t nextU32();
    // Uniform in [0, 1].
    float value();
    // Uniform float in the closed range [min, max].
    float range(float min, float max);
    // Uniform integer in the half-open range [min, max); min when max <= min.
    int range(int min, int max);
    // Uniform point inside the unit disc / on the unit circle / inside the unit sphere / on it.
    Vec2 insideUnitCircle();
    Vec2 onUnitCircle();
    Vec3 insideUnitSphere();
    Vec3 onUnitSphere();
    Quat rotation();
    // True with the given probability; a certain one (1 or more) always holds, though value() can
    // draw exactly 1. One draw either way, so runs repeat.
    bool chance(float probability) {
        float v = value();
        return v < probability || probability >= 1.0f;
    }

    // Fisher-Yates shuffle.
    template <class T>
    void shuffle(std::vector<T>& v) {
        for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) {
            int j = range(0, i + 1);
            std::swap(v[i], v[j]);
        }
    }

private:
    uint64_t seed_ = 0;
    uint32_t s_[4] = {1, 2, 3, 4};
};

}  // namespace eng
