// The three-point turn on a simple car: a bicycle model with the Pride's lock, in an 8 m street.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "game/autopilot/TurnAbout.h"

namespace taxi {
namespace {

using eng::Vec3;

struct ModelCar {
    Vec3 pos;
    float yaw = 0.0f;  // radians; positive turns +Z toward +X
    float speed = 0.0f;
    Vec3 forward() const { return {std::sin(yaw), 0.0f, std::cos(yaw)}; }
    void step(const TurnAbout::Controls& c, float dt) {
        constexpr float kWheelbase = 2.5f, kLock = 32.0f * eng::kDeg2Rad;
        // Brakes about as hard as the garage cars do at a crawl.
        if (c.brake)
            speed = speed > 0.0f ? std::max(0.0f, speed - 8.0f * dt) : std::min(0.0f, speed + 8.0f * dt);
        else
            speed += 3.0f * c.throttle * dt;
        yaw += speed * std::tan(c.steer * kLock) / kWheelbase * dt;
        pos += forward() * (speed * dt);
    }
};

TEST(TurnAbout, FacesTheOtherWayWithinTheKerbs) {
    struct Case {
        const char* what;
        float lateral;     // metres right of the centre line, facing +Z
        float headingDeg;  // off the street
        float speed;
    };
    const Case cases[] = {
        {"standing in its lane", 2.0f, 0.0f, 0.0f},
        {"by the kerb", 3.0f, 0.0f, 0.0f},
        {"near the middle", 0.5f, 0.0f, 0.0f},
        {"angled toward the kerb", 2.0f, 10.0f, 0.0f},
        {"angled toward the middle", 2.0f, -10.0f, 0.0f},
        {"arriving at speed", 2.0f, 0.0f, 15.0f},
    };
    constexpr float kHalfWidth = 4.0f, kDt = 0.02f;
    for (const Case& c : cases) {
        TurnAbout turn(Vec3::zero(), Vec3::forward(), kHalfWidth);
        ModelCar car{{c.lateral, 0.0f, 0.0f}, c.headingDeg * eng::kDeg2Rad, c.speed};
        float t = 0.0f, widest = 0.0f;
        TurnAbout::Controls ctl;
        for (; t < 30.0f; t += kDt) {
            ctl = turn.step(car.pos, car.forward(), car.speed, kDt);
            if (ctl.done || ctl.failed) break;
            car.step(ctl, kDt);
            for (float end : {turn.halfLength, -turn.halfLength})
                widest = std::max(widest, std::fabs((car.pos + car.forward() * end).x));
        }
        EXPECT_TRUE(ctl.done) << c.what;
        // A few seconds even from speed: a slow turn is what sends the bot round the block instead.
        EXPECT_LT(t, 7.0f) << c.what;
        EXPECT_LE(widest, kHalfWidth) << c.what;
        EXPECT_LT(car.forward().z, -0.8f) << c.what;  // facing back down the street
    }
}

TEST(TurnAbout, GivesUpWhenTheCarCannotMove) {
    TurnAbout turn(Vec3::zero(), Vec3::forward(), 4.0f);
    TurnAbout::Controls ctl;
    float t = 0.0f;
    for (; t < 40.0f && !ctl.failed; t += 0.02f) ctl = turn.step({2, 0, 0}, Vec3::forward(), 0.0f, 0.02f);
    EXPECT_TRUE(ctl.failed);
    EXPECT_FALSE(ctl.done);
    // Soon after it stops coming round, not after backing and filling for the whole allowance.
    EXPECT_LT(t, turn.stallSeconds + 1.0f);
}

}  // namespace
}  // namespace taxi
