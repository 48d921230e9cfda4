// The wheel model with the game's numbers: a 1,400 kg car, 1,000 N*m per rear wheel, 3,000 N*m
// brakes, 30 degree steering. Prints the figures it measures.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/Wheel.h"

namespace eng::test {

class WheelTest : public PhysicsScene {
protected:
    SceneObject* car = nullptr;
    RigidBody* rb = nullptr;
    Wheel* wheels[4] = {};  // FL, FR, RL, RR

    void SetUp() override {
        ground(2000.0f);
        car = world.createObject("Car");
        car->setPosition({0, 0.7f, 0});
        auto* bodyBox = car->addComponent<BoxCollider>();
        bodyBox->setSize({1.8f, 0.9f, 4.2f});
        rb = car->addComponent<RigidBody>();
        rb->setMass(1400.0f);
        rb->setCenterOfMass({0, -0.3f, 0});
        const Vec3 at[4] = {{-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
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
    EXPECT_GT(wheels[2]->rpm(), 300.0f);           // about 380 rpm at 50 km/h with 0.35 m wheels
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
    std::printf("2 s at full lock from 30 km/h: turned %.0f deg to the right, %.1f km/h, lowest up.y %.3f\n", turned,
                kmh(), minUp);
    EXPECT_GT(turned, 60.0f);   // a right turn, with positive yaw
    EXPECT_GT(minUp, 0.9f);     // the car leans but never rolls
    for (Wheel* w : wheels) EXPECT_TRUE(w->isGrounded());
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

}  // namespace eng::test
