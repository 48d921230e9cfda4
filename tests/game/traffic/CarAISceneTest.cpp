// CarAI in a small physics scene: driving the loop, corners, obstacles, following, unsticking,
// the driver model and the start-up failures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/road/WaypointNetwork.h"
#include "game/traffic/TrafficDebugOverlay.h"
#include "tests/game/traffic/TrafficTestTrack.h"
#include "tests/support/FrameStepping.h"

namespace taxi::test {
namespace {

using eng::Vec3;

class CarAIScene : public ::testing::Test {
protected:
    eng::World world;
    eng::PhysicsWorld& physics() { return world.system<eng::PhysicsWorld>(); }

    void SetUp() override {
        world.random().setSeed(7);
        physics();
        makeGround(world);
    }
    void run(float seconds, float dt = testutil::kFrameTime) { testutil::runSeconds(world, seconds, dt); }
    template <class F>
    void runWatching(float seconds, F&& each, float dt = testutil::kFrameTime) {
        testutil::runSecondsWatching(world, seconds, each, dt);
    }
    static float kmh(eng::SceneObject* car) {
        return car->getComponent<eng::RigidBody>()->velocity().length() * 3.6f;
    }
};

TEST_F(CarAIScene, DrivesTheLoopAndSlowsForCorners) {
    TrafficTrack track = makeRectLoop(world, 60.0f, 40.0f);
    eng::SceneObject* car =
        makeTrafficCar(world, "Car A", track.points[1], yawFacing(track.points[1], track.points[2]));
    CarAI* ai = car->getComponent<CarAI>();
    int advances = 0, lastNode = -1;
    float worstOffRoad = 0.0f, topSpeed = 0.0f, cornerSpeed = 1e9f;
    std::set<std::string> states;
    runWatching(60.0f, [&] {
        if (ai->currentNode != lastNode) {
            if (lastNode >= 0) ++advances;
            lastNode = ai->currentNode;
        }
        worstOffRoad = std::max(worstOffRoad, track.distanceToRoad(car->position()));
        float v = kmh(car);
        topSpeed = std::max(topSpeed, v);
        // Near a corner of the rectangle.
        Vec3 p = car->position();
        if (std::fabs(std::fabs(p.x) - 60.0f) < 3.0f && std::fabs(std::fabs(p.z) - 40.0f) < 3.0f)
            cornerSpeed = std::min(cornerSpeed, v);
        states.insert(ai->currentState.substr(0, 12));
    });
    // Two laps of 40 waypoints a minute or so, at cruising speed on the straights and slowly
    // through the right angles, never far from the lane.
    EXPECT_GT(advances, 40);
    EXPECT_LT(worstOffRoad, 4.0f);
    EXPECT_NEAR(topSpeed, 50.0f, 3.0f);
    EXPECT_LT(cornerSpeed, 30.0f);
    EXPECT_TRUE(states.count("CORNER BRAKE"));
    EXPECT_TRUE(states.count("DRIVING (lim"));
    EXPECT_EQ(ai->teleportCount(), 0);
    EXPECT_EQ(ai->overtakeCount(), 0);
}

// A straight track long enough for the scenes below: waypoints every 10 m northward.
// The west side runs north along x = kLane; the other side is far enough not to be picked instead.
constexpr float kLane = -30.0f;
TrafficTrack straightLoop(eng::World& w) { return makeRectLoop(w, -kLane, 200.0f); }

eng::SceneObject* wall(eng::World& w, const std::string& name, const Vec3& centre, const Vec3& size) {
    eng::SceneObject* o = w.createObject(name);
    o->setPosition(centre);
    o->addComponent<eng::BoxCollider>()->setSize(size);
    return o;
}

TEST_F(CarAIScene, StatusIsInitUntilTheFirstStep) {
    straightLoop(world);
    eng::SceneObject* car = makeTrafficCar(world, "Car", {kLane, 0, -150});
    EXPECT_EQ(car->getComponent<CarAI>()->currentState, "Init");
    run(0.02f);
    EXPECT_EQ(car->getComponent<CarAI>()->currentState, "DRIVING (limit:50km/h)");
}

TEST_F(CarAIScene, EmergencyBrakeForAWallAtThreeMetres) {
    straightLoop(world);
    // The wall's face 3 m ahead of the ray origin (the car's position).
    wall(world, "Wall", {kLane, 1, -150 + 3.0f + 0.5f}, {6, 2, 1});
    eng::SceneObject* car = makeTrafficCar(world, "Car", {kLane, 0, -150});
    CarAI* ai = car->getComponent<CarAI>();
    run(0.02f);
    EXPECT_EQ(ai->currentState, "EMERGENCY BRAKE");
    EXPECT_TRUE(ai->obstacleDetected);
    EXPECT_NEAR(ai->obstacleDistance, 3.0f, 0.05f);
    EXPECT_FALSE(ai->isObstacleMoving);
    EXPECT_EQ(ai->targetBrakeTorque, ai->brakeForce);
    EXPECT_TRUE(ai->isBraking);
}

TEST_F(CarAIScene, PlayerOnFootInFrontStopsTheCar) {
    straightLoop(world);
    eng::SceneObject* car = makeTrafficCar(world, "Car", {kLane, 0, -150});
    eng::SceneObject* player = world.createObject("Player");
    player->setPosition({kLane, 0, -145});
    CarAI* ai = car->getComponent<CarAI>();
    run(0.02f);
    ai->player = player;
    run(0.02f);
    EXPECT_EQ(ai->currentState, "PLAYER AVOID");
    EXPECT_EQ(ai->targetBrakeTorque, ai->brakeForce);
    // Beside the car it may go on.
    player->setPosition({kLane + 4.0f, 0, -150});
    run(0.04f);
    EXPECT_NE(ai->currentState, "PLAYER AVOID");
}

TEST_F(CarAIScene, FollowsASlowerCarWithoutHittingIt) {
    straightLoop(world);
    eng::SceneObject* lead = makeTrafficCar(world, "Lead", {kLane, 0, -120});
    lead->getComponent<CarAI>()->maxSpeed = 20.0f;
    eng::SceneObject* car = makeTrafficCar(world, "Follower", {kLane, 0, -180});
    CarAI* ai = car->getComponent<CarAI>();
    bool followed = false, sawMovingObstacle = false;
    float closest = 1e9f;
    runWatching(25.0f, [&] {
        followed |= ai->currentState == "FOLLOWING";
        sawMovingObstacle |=
            ai->isObstacleMoving && ai->obstacleBody.get() == lead->getComponent<eng::RigidBody>();
        closest = std::min(closest, Vec3::distance(car->position(), lead->position()));
    });
    EXPECT_TRUE(followed);
    EXPECT_TRUE(sawMovingObstacle);
    // Bumper to bumper is 4.2 m; the follower keeps well clear of it.
    EXPECT_GT(closest, 6.0f);
    EXPECT_NEAR(kmh(car), kmh(lead), 4.0f);
}

TEST_F(CarAIScene, BlockedWithRoomOvertakesToTheRightOnATie) {
    straightLoop(world);
    // A post 8 m ahead (the farthest that allows a detour); open ground on both sides gives equal
    // clearance.
    wall(world, "Block", {kLane, 1, -150 + 8.25f}, {0.5f, 2, 0.5f});
    eng::SceneObject* car = makeTrafficCar(world, "Car A", {kLane, 0, -150});
    CarAI* ai = car->getComponent<CarAI>();
    eng::LogCapture log;
    run(3.5f);
    EXPECT_EQ(ai->overtakeCount(), 0);
    run(1.0f);
    EXPECT_TRUE(log.contains("Car A: Overtaking dir=1"));
    ASSERT_EQ(ai->overtakeCount(), 1);
    run(4.0f);
    EXPECT_TRUE(log.contains("Car A: Overtake done"));
    EXPECT_FALSE(ai->_overtaking);
    // Past the post, back on its lane.
    run(4.0f);
    EXPECT_GT(car->position().z, -130.0f);
    EXPECT_LT(std::fabs(car->position().x - kLane), 3.0f);
    EXPECT_EQ(ai->teleportCount(), 0);
}

struct BoxedCase {
    float playerDistance;
    bool playerFacesCar;
    bool teleports;
};

// Boxed in: walls 3 m either side and one 5 m ahead, so overtaking is impossible.
class CarAIBoxedIn : public CarAIScene, public ::testing::WithParamInterface<BoxedCase> {};

TEST_P(CarAIBoxedIn, TeleportsOnlyWhenThePlayerCannotSee) {
    const BoxedCase c = GetParam();
    TrafficTrack track = straightLoop(world);
    wall(world, "Left", {kLane - 3.5f, 1, -150}, {1, 2, 30});
    wall(world, "Right", {kLane + 3.5f, 1, -150}, {1, 2, 30});
    wall(world, "Front", {kLane, 1, -150 + 5.0f + 0.5f}, {6, 2, 1});
    eng::SceneObject* car = makeTrafficCar(world, "Car", {kLane, 0, -150});
    CarAI* ai = car->getComponent<CarAI>();
    eng::SceneObject* player = world.createObject("Player");
    // West of the car, looking east at it or west away from it.
    player->setPositionAndRotation({kLane - c.playerDistance, 0, -150},
                                   eng::Quat::euler(0, c.playerFacesCar ? 90.0f : -90.0f, 0));
    run(0.02f);
    ai->player = player;
    int target = -1;
    eng::LogCapture log;
    runWatching(5.0f, [&] {
        if (target < 0 && ai->stuckTimer >= 3.5f) target = ai->nodes()->WrapIndex(ai->currentNode + 2);
    });
    EXPECT_FALSE(log.containsPrefix("Car: Overtaking"));
    EXPECT_EQ(ai->overtakeCount(), 0);
    EXPECT_EQ(ai->teleportCount(), c.teleports ? 1 : 0);
    if (c.teleports) {
        // Put on the waypoint two after the one it was driving to, facing the next one.
        ASSERT_GE(target, 0);
        Vec3 wp = track.points[target];
        EXPECT_LT(Vec3::distance(car->position(), wp), 3.0f);
        EXPECT_GT(
            Vec3::dot(car->forward(), (track.points[(target + 1) % track.points.size()] - wp).normalized()),
            0.95f);
    } else {
        // In sight it backs off down its lane, away from the wall, and tries again 4 s later.
        EXPECT_EQ(ai->backOffCount(), 1);
        EXPECT_LT(std::fabs(car->position().x - kLane), 1.0f);
        EXPECT_LT(car->position().z, -150.5f);
        EXPECT_GT(car->position().z, -154.0f);
        EXPECT_LT(ai->stuckTimer, 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerPlaces, CarAIBoxedIn,
                         ::testing::Values(BoxedCase{90.0f, true, true}, BoxedCase{60.0f, false, true},
                                           BoxedCase{60.0f, true, false}, BoxedCase{40.0f, false, false},
                                           BoxedCase{40.0f, true, false}));

TEST_F(CarAIScene, WallAtNineMetresIsNoReasonToOvertake) {
    straightLoop(world);
    wall(world, "Front", {kLane, 1, -150 + 9.0f + 0.5f}, {6, 2, 1});
    eng::SceneObject* car = makeTrafficCar(world, "Car", {kLane, 0, -150});
    CarAI* ai = car->getComponent<CarAI>();
    // A standing car 9 m from a wall brakes (k = 1/6) and never moves: with a safe follow distance
    // of 10 only 8 m or less allows a detour, so after 4 s it is teleported instead.
    run(5.0f);
    EXPECT_EQ(ai->overtakeCount(), 0);
    EXPECT_EQ(ai->teleportCount(), 1);
}

// Regression: a car stopped in a turn (it had braked for the player) with a building's corner 9 m
// in front of its nose. Following a standing obstacle holds it with the motor off, 9 m is too far
// for a detour and the player 30 m away forbids a teleport: it used to stand there for as long as
// the player stayed. It backs off instead, the nose swinging toward its lane, and drives on.
TEST_F(CarAIScene, TurnedAcrossFacingAWallInThePlayersSightBacksOffAndDrivesOn) {
    straightLoop(world);
    const Vec3 start{kLane, 0, -150};
    const eng::Quat turned = eng::Quat::euler(0, 45.0f, 0);  // 45 degrees right of its lane
    eng::SceneObject* corner = wall(world, "Building", start + turned * Vec3{0, 1, 9.5f}, {4, 2, 1});
    corner->setRotation(turned);
    eng::SceneObject* car = makeTrafficCar(world, "Car", start, turned);
    CarAI* ai = car->getComponent<CarAI>();
    eng::SceneObject* player = world.createObject("Player");
    player->setPositionAndRotation({kLane - 30.0f, 0, -150}, eng::Quat::euler(0, 90.0f, 0));
    run(0.02f);
    ai->player = player;
    run(0.5f);
    ASSERT_EQ(ai->currentState, "FOLLOWING");
    EXPECT_NEAR(ai->obstacleDistance, 9.0f, 0.1f);
    eng::LogCapture log;
    run(12.0f);
    EXPECT_TRUE(log.contains("Car: Backing off"));
    EXPECT_GE(ai->backOffCount(), 1);
    EXPECT_EQ(ai->teleportCount(), 0);
    EXPECT_EQ(ai->overtakeCount(), 0);
    // Past the building, on its lane.
    EXPECT_GT(car->position().z, -130.0f);
    EXPECT_LT(std::fabs(car->position().x - kLane), 3.0f);
}

// Regression: nose to a wide wall, with open ground either side, a detour is allowed but cannot
// start (the wall is too close to steer round); it used to be tried again every 4 s, for ever, so
// the car never got to the teleport. After one detour that went nowhere it is teleported.
TEST_F(CarAIScene, ADetourThatWentNowhereIsNotTriedAgain) {
    straightLoop(world);
    wall(world, "Wall", {kLane, 1, -150 + 2.6f + 0.5f}, {12, 2, 1});
    eng::SceneObject* car = makeTrafficCar(world, "Car", {kLane, 0, -150});
    CarAI* ai = car->getComponent<CarAI>();
    eng::LogCapture log;
    run(12.0f);
    EXPECT_TRUE(log.contains("Car: Overtake done"));
    EXPECT_EQ(ai->overtakeCount(), 1);
    EXPECT_EQ(ai->teleportCount(), 1);
    EXPECT_GT(car->position().z, -140.0f);
}

// Regression: a detour that ends with the car turned across its street, facing the far side of the
// loop 60 m off (a southbound lane). The best waypoint ahead is over there; the car used to head
// for it, across the blocks. It goes back to the waypoint it was driving to.
TEST_F(CarAIScene, ADetourEndingTurnedAwayReturnsToItsWaypoint) {
    TrafficTrack track = makeRectLoop(world, 30.0f, 200.0f);
    // A metre east of its lane, so that facing east every waypoint of its own side lies behind.
    eng::SceneObject* car = makeTrafficCar(world, "Car", {kLane + 1.0f, 0, -150});
    CarAI* ai = car->getComponent<CarAI>();
    run(0.02f);
    const int before = ai->currentNode;
    ASSERT_LT(std::fabs(track.points[before].x - kLane), 0.1f);
    car->getComponent<eng::RigidBody>()->teleport(car->position(), eng::Quat::euler(0, 90.0f, 0));
    ai->_overtaking = true;
    ai->_overtakeEndTime = world.clock().time - 1.0f;
    eng::LogCapture log;
    run(0.02f);
    ASSERT_TRUE(log.contains("Car: Overtake done"));
    EXPECT_EQ(ai->currentNode, before);
}

// In the player's sight with no room behind either, the car waits as before.
TEST_F(CarAIScene, BoxedInFrontAndBehindInSightItWaits) {
    straightLoop(world);
    wall(world, "Front", {kLane, 1, -150 + 9.0f + 0.5f}, {6, 2, 1});
    wall(world, "Back", {kLane, 1, -150 - 5.0f - 0.5f}, {6, 2, 1});
    eng::SceneObject* car = makeTrafficCar(world, "Car", {kLane, 0, -150});
    CarAI* ai = car->getComponent<CarAI>();
    eng::SceneObject* player = world.createObject("Player");
    player->setPosition({kLane - 30.0f, 0, -150});
    run(0.02f);
    ai->player = player;
    run(9.0f);
    EXPECT_EQ(ai->backOffCount(), 0);
    EXPECT_EQ(ai->teleportCount(), 0);
    EXPECT_LT(Vec3::distance(car->position(), {kLane, 0, -150}), 1.0f);
}

TEST_F(CarAIScene, EveryWaypointOccupiedTeleportsToTheNextOne) {
    TrafficTrack track = makeRectLoop(world, 40.0f, 40.0f, 20.0f);
    eng::SceneObject* car = makeTrafficCar(world, "Car", track.points[0] + Vec3{0, 0, 5},
                                           yawFacing(track.points[0], track.points[1]));
    CarAI* ai = car->getComponent<CarAI>();
    run(0.02f);
    // A parked "Car" box on every waypoint.
    for (size_t i = 0; i < track.points.size(); ++i) {
        eng::SceneObject* parked =
            wall(world, "Parked " + std::to_string(i), track.points[i] + Vec3{0, 1, 0}, {1, 1, 1});
        parked->tag = "Car";
    }
    int next = ai->currentNode;
    EXPECT_TRUE(ai->IsPositionOccupiedByCar(track.points[next]));
    EXPECT_FALSE(ai->IsPositionOccupiedByCar(car->position()));  // its own body does not count
    EXPECT_EQ(ai->FindSafeTeleportNode(), ai->nodes()->WrapIndex(next + 1));
    ai->TeleportToNextNode();
    EXPECT_EQ(ai->currentNode, ai->nodes()->WrapIndex(next + 1));
    Vec3 expect = track.points[ai->currentNode] + Vec3{0, 0.5f, 0};
    EXPECT_LT(Vec3::distance(car->position(), expect), 1e-3f);
    EXPECT_EQ(ai->currentMotorTorque, 0.0f);
    EXPECT_EQ(ai->currentSteerAngle, 0.0f);
}

TEST_F(CarAIScene, DriverModelSitsInTheSeatAndIsHandedOut) {
    straightLoop(world);
    eng::SceneObject* figure = world.createObject("Driver Figure");
    figure->markAsTemplate();
    eng::SceneObject* car = makeTrafficCar(world, "Car", {kLane, 0, -150});
    CarAI* ai = car->getComponent<CarAI>();
    ai->ped = {figure};
    run(1.0f);
    eng::SceneObject* d = ai->driver.get();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ai->TrafficDriverFigure(), d);
    EXPECT_EQ(d->parent(), car->find("DrivingPosition"));
    EXPECT_LT(Vec3::distance(d->position(), car->find("DrivingPosition")->position()), 1e-4f);
    // Switched off (as a theft does), it no longer touches the wheels.
    ai->setEnabled(false);
    auto* fl = ai->frontLeftWheel.get();
    fl->steerAngle = 12.0f;
    run(0.1f);
    EXPECT_EQ(fl->steerAngle, 12.0f);
}

TEST_F(CarAIScene, WithoutWaypointsTheDriverSwitchesOff) {
    eng::LogCapture log;
    eng::SceneObject* car = makeTrafficCar(world, "Lonely", {0, 0, 0});
    run(0.1f);
    EXPECT_TRUE(log.contains("'Lonely': Path not found!"));
    EXPECT_FALSE(car->getComponent<CarAI>()->enabled());
    EXPECT_EQ(car->getComponent<CarAI>()->currentState, "Init");
}

TEST_F(CarAIScene, AnEmptyWaypointRootSwitchesOff) {
    eng::LogCapture log;
    eng::SceneObject* root = world.createObject("Road");
    eng::SceneObject* car = makeTrafficCar(world, "Lonely", {0, 0, 0});
    car->getComponent<CarAI>()->path = root;
    run(0.1f);
    EXPECT_TRUE(log.contains("'Lonely': No waypoints!"));
    EXPECT_FALSE(car->getComponent<CarAI>()->enabled());
}

TEST_F(CarAIScene, FarOffTheRoadItPicksTheBestWaypointAhead) {
    TrafficTrack track = makeRectLoop(world, 60.0f, 40.0f);
    eng::SceneObject* car =
        makeTrafficCar(world, "Car", track.points[1], yawFacing(track.points[1], track.points[2]));
    CarAI* ai = car->getComponent<CarAI>();
    run(0.02f);
    // Dropped 31 m east of its segment on the west side, still facing north: the nearest waypoint
    // in front is the one 5 m further north on the west side.
    car->getComponent<eng::RigidBody>()->teleport(track.points[3] + Vec3{31, 0, 5}, car->rotation());
    run(0.02f);
    EXPECT_EQ(ai->currentNode, 4);
}

TEST_F(CarAIScene, OverlayDescribesTheNearestCarAndRecordsRays) {
    straightLoop(world);
    eng::SceneObject* near = makeTrafficCar(world, "Near", {kLane, 0, -150});
    makeTrafficCar(world, "Far", {kLane, 0, 100});
    eng::SceneObject* player = world.createObject("Player");
    player->tag = "Player";
    player->setPosition({kLane + 3, 0, -150});
    auto* overlay = world.createObject("Overlay")->addComponent<TrafficDebugOverlay>();
    run(0.04f);
    overlay->setVisible(true);
    run(0.04f);
    ASSERT_EQ(overlay->nearestCar(), near->getComponent<CarAI>());
    std::string text = TrafficDebugOverlay::describe(*near->getComponent<CarAI>());
    EXPECT_EQ(text.rfind("Near: DRIVING (limit:50km/h)\n", 0), 0u) << text;
    const CarAIDebugInfo& d = near->getComponent<CarAI>()->debugInfo();
    // Straight ahead the ray is as long as the base reach plus a tenth of the speed.
    EXPECT_NEAR(Vec3::distance(d.rays[0].from, d.rays[0].to), 20.0f + 0.1f * kmh(near), 0.5f);
    EXPECT_EQ(d.lookAhead.size(), 6u);
    overlay->setVisible(false);
    EXPECT_FALSE(CarAI::recordDebug);
}

}  // namespace
}  // namespace taxi::test
