// When the bot counts its car as getting nowhere: paths of a car sampled at a fixed frame time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Math.h"
#include "game/autopilot/ProgressWatch.h"

namespace taxi {
namespace {

using eng::Vec3;

constexpr float kDt = 0.02f;

// Seconds until the watch first reports a stall over `seconds` of the path; -1: never.
float firstStall(const std::function<Vec3(float)>& path, const std::function<bool(float)>& wants,
                 float seconds) {
    ProgressWatch w;  // 5 m in 10 s
    for (float t = 0.0f; t < seconds; t += kDt)
        if (w.update(path(t), wants(t), kDt)) return t;
    return -1.0f;
}

TEST(ProgressWatch, StallsOnlyWhenWantingToMoveAndStayingOnTheSpot) {
    auto always = [](float) { return true; };
    struct Case {
        const char* what;
        std::function<Vec3(float)> path;
        std::function<bool(float)> wants;
        float stallAfter;  // seconds, -1: never in 60 s
    };
    const Case cases[] = {
        {"standing still",
         [](float) {
             return Vec3{3, 0, 4};
         },
         always, 10.0f},
        {"backing off and back on the spot every 3 s",
         [](float t) {
             return Vec3{0, 0, 2.0f * std::fabs(std::fmod(t, 3.0f) - 1.5f)};
         },
         always, 10.0f},
        // A queue that moves a car's length every 6 s leaves the spot in time.
        {"creeping on in a queue",
         [](float t) {
             return Vec3{0, 0, 5.5f * std::floor(t / 6.0f)};
         },
         always, -1.0f},
        {"waiting on purpose", [](float) { return Vec3{}; }, [](float) { return false; }, -1.0f},
        // The wait ends at 30 s; only the standing after it counts.
        {"standing on after a wait", [](float) { return Vec3{}; }, [](float t) { return t > 30.0f; }, 40.0f},
        // Bouncing on a kerb is no progress: only the ground plane counts.
        {"rocking up and down",
         [](float t) {
             return Vec3{0, 6.0f * std::fabs(std::sin(t)), 0};
         },
         always, 10.0f},
        {"stopped after driving",
         [](float t) {
             return Vec3{0, 0, 10.0f * std::min(t, 20.0f)};
         },
         always, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float t = firstStall(c.path, c.wants, 60.0f);
        if (c.stallAfter < 0.0f)
            EXPECT_LT(t, 0.0f);
        else
            EXPECT_NEAR(t, c.stallAfter, 0.5f);
    }
}

TEST(ProgressWatch, ResetCountsAfresh) {
    ProgressWatch w;
    for (float t = 0.0f; t < 9.0f; t += kDt) ASSERT_FALSE(w.update({}, true, kDt));
    w.reset({});
    for (float t = 0.0f; t < 9.9f; t += kDt) ASSERT_FALSE(w.update({}, true, kDt));
    bool stalled = false;
    for (int i = 0; i < 10 && !stalled; ++i) stalled = w.update({}, true, kDt);
    EXPECT_TRUE(stalled);
}

}  // namespace
}  // namespace taxi
