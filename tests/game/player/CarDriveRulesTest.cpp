// Drive torques per axle, steering lock against speed, throttle choice and roll damping.
#include <gtest/gtest.h>

#include <cmath>

#include "game/player/CarDriveRules.h"

using namespace taxi;
using namespace taxi::carrules;

struct TorqueCase {
    DriveType type;
    float throttle;
    float v;
    float fl, fr, rl, rr;
};

TEST(CarDriveRules, TorquesPerDriveType) {
    const TorqueCase cases[] = {
        {DriveType::RearWheelDrive, 1.0f, 0.0f, 0, 0, 1000, 1000},
        {DriveType::FrontWheelDrive, 1.0f, 0.0f, 1000, 1000, 0, 0},
        {DriveType::AllWheelDrive, 1.5f, 10.0f, 750, 750, 750, 750},       // the on-screen pedal
        {DriveType::RearWheelDrive, -1.5f, 5.0f, 0, 0, -1500, -1500},      // reverse: same rule
        {DriveType::AllWheelDrive, -1.0f, 50.0f, -500, -500, -500, -500},  // exactly at the limit
        {DriveType::RearWheelDrive, 1.0f, 50.001f, 0, 0, 0, 0},            // above the limit: nothing
        {DriveType::FrontWheelDrive, -1.0f, 60.0f, 0, 0, 0, 0},            // no separate reverse limit
    };
    for (const auto& c : cases) {
        WheelTorques t = DriveTorques(c.type, c.throttle, 1000.0f, c.v, 50.0f);
        SCOPED_TRACE(testing::Message()
                     << "type " << int(c.type) << " throttle " << c.throttle << " v " << c.v);
        EXPECT_FLOAT_EQ(t.frontLeft, c.fl);
        EXPECT_FLOAT_EQ(t.frontRight, c.fr);
        EXPECT_FLOAT_EQ(t.rearLeft, c.rl);
        EXPECT_FLOAT_EQ(t.rearRight, c.rr);
    }
}

TEST(CarDriveRules, SteeringFactorAndAngle) {
    struct Case {
        float v, factor;
    } cases[] = {{0, 1.0f}, {25, 0.6f}, {50, 0.2f}, {62.5f, 0.0f}, {100, 0.0f}};
    for (auto c : cases) EXPECT_NEAR(SteeringFactor(c.v, 50.0f), c.factor, 1e-6f) << "v " << c.v;

    EXPECT_NEAR(SteerAngle(1, 0, 30, 25, 50), 18.0f, 1e-5f);  // 60 % of the standstill lock
    EXPECT_NEAR(SteerAngle(1, 1, 30, 0, 50), 60.0f, 1e-5f);   // both inputs add
    EXPECT_NEAR(SteerAngle(-1, 0, 30, 50, 50), -6.0f, 1e-5f);
    EXPECT_NEAR(SteerAngle(1, -1, 30, 0, 50), 0.0f, 1e-6f);
    // A zero speed limit must not produce NaN angles.
    EXPECT_FALSE(std::isnan(SteerAngle(1, 0, 30, 0, 0)));
    EXPECT_FALSE(std::isnan(SteerAngle(1, 0, 30, 3, 0)));
}

TEST(CarDriveRules, ThrottleAndRollDamping) {
    EXPECT_FLOAT_EQ(EffectiveThrottle(1.5f, -1.0f), 1.5f);
    EXPECT_FLOAT_EQ(EffectiveThrottle(0.0f, -1.0f), -1.0f);
    EXPECT_FLOAT_EQ(EffectiveThrottle(-1.5f, 0.0f), -1.5f);

    EXPECT_TRUE(ShouldDampRoll(0.0f, 9.9f, 0.0f));
    EXPECT_TRUE(ShouldDampRoll(0.01f, 0.0f, 0.0f));
    EXPECT_FALSE(ShouldDampRoll(0.02f, 0.0f, 0.0f));
    EXPECT_FALSE(ShouldDampRoll(0.0f, 10.0f, 0.0f));
    EXPECT_FALSE(ShouldDampRoll(0.0f, 5.0f, 1.5f));

    // At 60 frames per second about 37 % of the velocity is left after half a second.
    float v = 1.0f;
    for (int i = 0; i < 30; ++i) v *= RollDampFactor(1.0f / 60.0f);
    EXPECT_NEAR(v, 0.37f, 0.01f);
    EXPECT_FLOAT_EQ(RollDampFactor(0.6f), 0.0f);  // a long frame stops it, never reverses it
}
