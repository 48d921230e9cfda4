// The wheel model with the game's numbers: a 1,400 kg car, 1,000 N*m per rear wheel, 3,000 N*m
// brakes, 30 degree steering; coasting with the throttle released, parked on the flat and on
// slopes. Prints the figures it measures.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/Wheel.h"

namespace eng::test {

class WheelTest : public PhysicsScene {
protected:
    SceneObject* car = nullptr;
    RigidBody* rb = nullptr;
    Wheel* wheels[4] = {};  // FL, FR, RL, RR

    void SetUp() override { build(0.0f); }
    // A road tilted by slopeDeg about X (the car faces along the fall line) and the car on it.
    void build(float slopeDeg) {
        Quat tilt = Quat::euler(slopeDeg, 0, 0);
        Vec3 n = tilt * Vec3::up();
        box("Ground", -n * 0.5f, {2000, 1, 2000}, kGroundLayer, tilt);
        car = world.createObject("Car");
        car->setPositionAndRotation(n * 0.7f, tilt);
        auto* bodyBox = car->addComponent<BoxCollider>();
        bodyBox->setSize({1.8f, 0.9f, 4.2f});
        rb = car->addComponent<RigidBody>();
        rb->setMass(1400.0f);
        rb->setCenterOfMass({0, -0.3f, 0});
        const Vec3 at[4] = {
            {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject* w = world.createObject("Wheel" + std::to_string(i), car);
            w->setLocalPosition(at[i]);
            wheels[i] = w->addComponent<Wheel>();
        }
        run(1.0f);  // settle on the springs
    }
    void drive(float motor, float brake, float steer) {
        for (int i = 0; i < 4; ++i) {
            wheels[i]->motorTorque = i >= 2 ? motor : 0.0f;
            wheels[i]->brakeTorque = brake;
            wheels[i]->steerAngle = i < 2 ? steer : 0.0f;
        }
    }
    float kmh() const { return rb->velocity().length() * 3.6f; }
};

TEST_F(WheelTest, RestsOnItsSprings) {
    for (Wheel* w : wheels) EXPECT_TRUE(w->isGrounded());
    EXPECT_LT(rb->velocity().length(), 0.05f);
    // Spring 35,000 N/m carries a quarter of 1,400 kg with about 10 cm of compression.
    float clearance = car->position().y - 0.45f;  // body bottom above the road
    EXPECT_GT(clearance, 0.1f);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->getGroundHit(hit));
    EXPECT_NEAR(hit.force, 1400.0f * 9.81f / 4.0f, 400.0f);
    Vec3 p;
    Quat q;
    wheels[0]->getWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.35f, 0.02f);  // the wheel centre sits one radius above the road
}

TEST_F(WheelTest, AcceleratesBrakesAndSteersLikeACar) {
    // 0 -> 50 km/h on full motor torque.
    drive(1000.0f, 0.0f, 0.0f);
    float t = 0.0f;
    while (kmh() < 50.0f && t < 20.0f) {
        run(0.02f);
        t += 0.02f;
    }
    std::printf("0-50 km/h: %.2f s\n", t);
    EXPECT_GT(t, 2.0f);
    EXPECT_LT(t, 6.0f);
    EXPECT_NEAR(car->forward().z, 1.0f, 1e-3f);  // straight
    EXPECT_GT(wheels[2]->rpm(), 300.0f);         // about 380 rpm at 50 km/h with 0.35 m wheels
    EXPECT_NEAR(car->position().x, 0.0f, 0.05f);

    // Full brakes from 50 km/h.
    Vec3 start = car->position();
    drive(0.0f, 3000.0f, 0.0f);
    t = 0.0f;
    while (kmh() > 0.2f && t < 20.0f) {
        run(0.02f);
        t += 0.02f;
    }
    float dist = Vec3::distance(start, car->position());
    std::printf("50-0 km/h braking: %.1f m in %.2f s\n", dist, t);
    EXPECT_GT(dist, 8.0f);
    EXPECT_LT(dist, 20.0f);
    EXPECT_GT(car->up().y, 0.95f);
    run(1.0f);
    EXPECT_LT(kmh(), 0.2f);  // brakes hold it still

    // Turn at 30 km/h with full lock.
    drive(1000.0f, 0.0f, 0.0f);
    while (kmh() < 30.0f) run(0.02f);
    float minUp = 1.0f;
    float yaw0 = car->eulerAngles().y;
    drive(300.0f, 0.0f, 30.0f);
    float turned = 0.0f, prevYaw = yaw0;
    for (int i = 0; i < 100; ++i) {
        run(0.02f);
        float y = car->eulerAngles().y;
        float dy = y - prevYaw;
        if (dy > 180) dy -= 360;
        if (dy < -180) dy += 360;
        turned += dy;
        prevYaw = y;
        minUp = std::min(minUp, car->up().y);
    }
    std::printf("2 s at full lock from 30 km/h: turned %.0f deg to the right, %.1f km/h, lowest up.y %.3f\n",
                turned, kmh(), minUp);
    EXPECT_GT(turned, 60.0f);  // a right turn, with positive yaw
    EXPECT_GT(minUp, 0.9f);    // the car leans but never rolls
    for (Wheel* w : wheels) EXPECT_TRUE(w->isGrounded());
}

// A low step that excludes the car's layer: the body passes through and the wheels do not climb it.
TEST_F(WheelTest, DrivesThroughAStepThatExcludesItsLayer) {
    SceneObject* wall = box("Step", {0, 0.125f, 8}, {6, 0.25f, 1.0f}, Layers::IgnoreRaycast);
    wall->getComponent<BoxCollider>()->setExcludeLayers(layerBit(car->layer));
    const float rest = car->position().y;
    float highest = rest;
    drive(1000.0f, 0.0f, 0.0f);
    for (int i = 0; i < 150 && car->position().z < 15.0f; ++i) {
        run(0.02f);
        highest = std::max(highest, car->position().y);
    }
    EXPECT_GT(car->position().z, 15.0f);
    EXPECT_LT(highest - rest, 0.05f);
}

TEST_F(WheelTest, ReleasedCarCoastsToRestWithinTensOfMetres) {
    drive(1000.0f, 0.0f, 0.0f);
    for (float t = 0.0f; kmh() < 50.0f && t < 20.0f; t += 0.02f) run(0.02f);
    ASSERT_GE(kmh(), 50.0f);
    Vec3 start = car->position();
    drive(0.0f, 0.0f, 0.0f);
    float t = 0.0f;
    while (kmh() > 0.1f && t < 60.0f) {
        run(0.02f);
        t += 0.02f;
    }
    float dist = Vec3::distance(start, car->position());
    std::printf("50-0 km/h coasting: %.1f m in %.1f s\n", dist, t);
    // Rolling resistance alone would roll on for some 650 m; a released throttle drags the car down.
    EXPECT_GT(dist, 30.0f);
    EXPECT_LT(dist, 100.0f);
    EXPECT_LT(t, 30.0f);
    EXPECT_NEAR(car->position().x, 0.0f, 0.1f);
    // And once stopped it stays put: the losses never push it backwards.
    Vec3 stopped = car->position();
    run(3.0f);
    EXPECT_LT(Vec3::distance(stopped, car->position()), 0.01f);
}

TEST_F(WheelTest, ParkedCarDoesNotCreepAndKinematicCarIgnoresWheels) {
    Vec3 p0 = car->position();
    run(3.0f);
    EXPECT_LT(Vec3::distance(p0, car->position()), 0.01f);
    rb->setKinematic(true);
    drive(1000.0f, 0.0f, 0.0f);
    run(1.0f);
    EXPECT_LT(Vec3::distance(p0, car->position()), 0.01f);
}

// Brakes off on a slope: rolling resistance (0.015 x load) holds the car below about 0.9 degrees,
// a steeper road rolls it downhill.
struct SlopeCase {
    float degrees;
    bool rolls;
};
void PrintTo(const SlopeCase& c, std::ostream* os) { *os << c.degrees << " deg"; }

class WheelOnSlope : public WheelTest, public ::testing::WithParamInterface<SlopeCase> {
protected:
    void SetUp() override { build(GetParam().degrees); }
};

TEST_P(WheelOnSlope, HoldsOrRollsDownhill) {
    Quat tilt = Quat::euler(GetParam().degrees, 0, 0);
    Vec3 n = tilt * Vec3::up();
    Vec3 downhill = Vec3::projectOnPlane(Vec3::down(), n);
    Vec3 p0 = car->position();
    run(5.0f);
    Vec3 moved = car->position() - p0;
    for (Wheel* w : wheels) EXPECT_TRUE(w->isGrounded());
    if (GetParam().rolls) {
        ASSERT_GT(downhill.length(), 1e-4f);
        EXPECT_GT(Vec3::dot(moved, downhill.normalized()), 1.0f);
        EXPECT_LT(Vec3::dot(moved, tilt * Vec3::right()), 0.1f);  // down the fall line, not sideways
    } else {
        EXPECT_LT(moved.length(), 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Slopes, WheelOnSlope,
                         ::testing::Values(SlopeCase{0.0f, false}, SlopeCase{0.5f, false},
                                           SlopeCase{-0.5f, false}, SlopeCase{3.0f, true},
                                           SlopeCase{-3.0f, true}),
                         [](const ::testing::TestParamInfo<SlopeCase>& i) {
                             return std::string(i.param.degrees < 0 ? "Minus" : "Plus") +
                                    std::to_string(static_cast<int>(std::fabs(i.param.degrees) * 10)) +
                                    "Tenths";
                         });

}  // namespace eng::test
