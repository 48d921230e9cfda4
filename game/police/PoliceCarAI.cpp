// The police car driver: start-up, states, route following, sensing, steering and controls.
#include "game/police/PoliceCarAI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/CarWheels.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerMovement.h"
#include "game/police/WantedSystem.h"
#include "game/road/WaypointNetwork.h"

namespace taxi {

using eng::Quat;
using eng::Vec3;

// The slot's special members are defined where WaypointNetwork is a complete type, which deleting
// it needs.
PoliceCarAI::NetworkSlot::NetworkSlot() = default;
// Copying a car copies no network: the network is built around one car's object, so the copy
// starts empty and gets its own in onFirstFrame. Assignment likewise keeps whatever network the
// target already has.
PoliceCarAI::NetworkSlot::NetworkSlot(const NetworkSlot&) {}
PoliceCarAI::NetworkSlot& PoliceCarAI::NetworkSlot::operator=(const NetworkSlot&) { return *this; }
PoliceCarAI::NetworkSlot::~NetworkSlot() = default;

namespace {

constexpr eng::QueryTriggers kNoTriggers = eng::QueryTriggers::Ignore;
// Degrees from straight ahead, in the order senseObstacles casts them. Its reach steps depend on
// these angles, so a new angle falls into one of its bands.
constexpr float kRayOffsets[9] = {0.0f, 7.0f, -7.0f, 16.0f, -16.0f, 28.0f, -28.0f, 42.0f, -42.0f};

Vec3 horizontal(Vec3 v) {
    v.y = 0.0f;
    return v;
}

}  // namespace

// Length of the full velocity, vertical part included, in km/h: 10 m/s gives 36. The driving steps
// pass this value on as v.
float PoliceCarAI::speedKmh() const {
    eng::RigidBody* body = rb.get();
    return body ? body->velocity().length() * 3.6f : 0.0f;
}

// Reads the torque applyControls last wrote to the wheels, not the wish of the current step.
// Missing wheels are skipped.
bool PoliceCarAI::TrafficWheelsBraking(float threshold) const {
    for (const eng::Ref<eng::Wheel>* w : {&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel})
        if (eng::Wheel* p = w->get(); p && p->brakeTorque > threshold) return true;
    return false;
}

// Without a WantedSystem nobody is wanted.
bool PoliceCarAI::hasWantedLevel() const {
    WantedSystem* ws = WantedSystem::Instance.get();
    return ws && ws->wantedLevel > 0;
}

bool PoliceCarAI::belongsToThisCar(const eng::SceneObject* o) const { return o && o->isChildOf(&object()); }

bool PoliceCarAI::belongsToPlayer(const eng::SceneObject* o) const {
    eng::SceneObject* p = player.get();
    if (!o || !p) return false;
    if (o->isChildOf(p)) return true;
    // A driving player sits in a car that is not part of the player's own hierarchy.
    if (auto* enter = p->getComponent<EnterCar>(); enter && (enter->driving || enter->insideCar))
        if (eng::SceneObject* car = enter->nearestCar.get()) return o->isChildOf(car);
    return false;
}

// Height is left out, so a player on a bridge right above the car is at distance 0. With no player
// the result is infinity, which fails any "near enough" test.
float PoliceCarAI::horizontalDistanceToPlayer() const {
    eng::SceneObject* p = player.get();
    return p ? horizontal(p->position() - object().position()).length()
             : std::numeric_limits<float>::infinity();
}

void PoliceCarAI::SetPlayer(eng::SceneObject* target) {
    player = target;
    // A timer at zero makes the next updateRoute plan afresh instead of finishing the route to the
    // former target.
    repathTimer = 0.0f;
}

// Holds only while the wanted level is 0: with a level above 0, updateState clears the flag in the
// next step and, if there is a player, goes back to Chase.
void PoliceCarAI::ReleaseFromWanted() {
    releasedTimer = 0.0f;
    arrestTimer = 0.0f;
    releasedFromWanted = true;
    state = PoliceState::ReturnToRoad;
    repathTimer = 0.0f;
}

// Leaves the state alone; updateState picks the next one.
void PoliceCarAI::CancelReleaseFromWanted() {
    releasedFromWanted = false;
    releasedTimer = 0.0f;
}

bool PoliceCarAI::IsPlayerInsideArrestZone() const {
    return player.get() && horizontalDistanceToPlayer() <= arrestZoneRadius;
}

// ------------------------------------------------------------------ start

void PoliceCarAI::onFirstFrame() {
    rb = object().getComponent<eng::RigidBody>();
    if (eng::RigidBody* body = rb.get()) {
        // A centre of mass below the body's origin makes the car harder to tip over in fast turns.
        body->setCenterOfMass({0.0f, -0.3f, 0.0f});
        body->setInterpolation(true);
    }
    assignWheelsByPosition(object(), frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel);
    // A player set beforehand is kept. Otherwise the WantedSystem's player is taken, and failing
    // that the object that carries a PlayerMovement.
    if (!player.get()) {
        if (WantedSystem* ws = WantedSystem::Instance.get()) player = ws->player;
        if (!player.get())
            if (PlayerMovement* pm = world().findObjectOfType<PlayerMovement>()) player = &pm->object();
    }

    nodes_.p = std::make_unique<WaypointNetwork>(&object(), WaypointNetwork::DriverKind::Police);
    WaypointNetwork& net = *nodes_.p;
    // Without a path or nodes the car cannot drive: the network is dropped and the component
    // switches itself off. The graph is built only after the nodes are collected.
    if (!net.FindPath(path.get()) || !net.CollectNodes()) {
        nodes_.p.reset();
        setEnabled(false);
        return;
    }
    net.BuildGraph(graphSettings);

    patrolNode = net.FindClosestNodeAhead(object().position(), object().forward());
    // With no player yet, the goal is just the car's own patrol node; updateRoute replaces it in a
    // chase.
    playerGoalNode = player.get() ? net.FindClosestNode(player->position()) : patrolNode;
    lastPosition = object().position();
    if (hasWantedLevel() && player.get()) state = PoliceState::Chase;
}

// ------------------------------------------------------------------ every step

void PoliceCarAI::onPhysicsStep() {
    WaypointNetwork* net = nodes_.get();
    // Without a network, nodes or a body the step ends here, before the timers and the controls.
    if (!net || net->count() == 0 || !rb.get()) return;
    const float dt = time().deltaTime;
    if (!player.get())
        if (WantedSystem* ws = WantedSystem::Instance.get()) player = ws->player;

    // The order matters: the state is settled before the step for that state runs, sensing comes
    // before it because speed and steering read the obstacle fields, and applyControls comes last
    // because it turns the wishes into wheel torque and then clears them. A recovering car skips
    // sensing and the state steps.
    updateSightAndTimers(dt);
    updateState();
    updateArrestTimer(dt);
    updateRecoveryTimers(dt);
    if (isRecovering) {
        recoveryStep(dt);
    } else {
        checkStuck(dt);
        const float v = speedKmh();
        senseObstacles(v);
        switch (state) {
            case PoliceState::Patrol:
                patrolStep(false);
                break;
            case PoliceState::ReturnToRoad:
                patrolStep(true);
                break;
            case PoliceState::Chase:
                chaseStep(v);
                break;
        }
    }
    applyControls(dt);
}

// A wanted level with a known player forces Chase from any state. Once the level is gone, Chase
// becomes ReturnToRoad, and that becomes Patrol near the patrol node, possibly within the same
// step.
void PoliceCarAI::updateState() {
    if (hasWantedLevel()) {
        releasedFromWanted = false;
        if (player.get()) {
            if (state != PoliceState::Chase) {
                state = PoliceState::Chase;
                // Forces a fresh plan on entering the chase, as an older route may lead elsewhere.
                repathTimer = 0.0f;
            }
            return;
        }
    } else if (state == PoliceState::Chase) {
        state = PoliceState::ReturnToRoad;
        // The chase has carried the car away from its old patrol node, so it rejoins at one ahead
        // of it.
        patrolNode = nodes_.get()->FindClosestNodeAhead(object().position(), object().forward());
        arrestTimer = 0.0f;
    }
    if (state == PoliceState::ReturnToRoad &&
        Vec3::distance(object().position(), nodes_.get()->GetNodePos(patrolNode)) <= 2.0f * waypointDistance)
        state = PoliceState::Patrol;
}

// Stores the wishes that applyControls smooths later in the step. Shedding speed acts on the body
// directly: at a step of 0.02 s the blend is 0.14 toward 80 % of the velocity, so the car loses
// 2.8 % of its speed in that step.
void PoliceCarAI::setPedals(const police::Pedals& p) {
    targetMotorTorque = p.motor;
    targetBrakeTorque = p.brake;
    if (p.shedSpeed)
        if (eng::RigidBody* body = rb.get()) {
            Vec3 vel = body->velocity();
            body->setVelocity(Vec3::lerp(vel, vel * 0.8f, eng::clamp01(7.0f * time().deltaTime)));
        }
}

// Follows the node loop by index, for both Patrol and ReturnToRoad. The nodes ahead give the
// corner shape and from it the speed limit; a point further along the same line is what the car
// steers at.
void PoliceCarAI::patrolStep(bool returning) {
    WaypointNetwork& net = *nodes_.get();
    const float v = speedKmh();
    float top = maxSpeed;
    // A release takes precedence over the factor for returning.
    if (releasedFromWanted)
        top = maxSpeed * releaseCruiseSpeedMultiplier;
    else if (returning)
        top = maxSpeed * 0.9f;
    const Vec3 pos = object().position(), fwd = object().forward();
    if (police::WaypointPassed(*this, net.GetNodePos(patrolNode), net.GetNodePos(patrolNode - 1), pos, fwd))
        patrolNode = net.WrapIndex(patrolNode + 1);

    // The cap of 62 fits the array: the second fill below writes up to index 62 + 3 = 65, the last
    // of 66. Raising one means raising the other.
    const int ahead = std::clamp(routeLookAheadNodes, 0, 62);
    Vec3 pts[66];
    pts[0] = pos;
    for (int i = 0; i < ahead; ++i) pts[i + 1] = net.GetNodePos(patrolNode + i);
    // The car's position comes first, so the bend from the car into the route counts as well.
    police::WayShape w = police::AnalyseWay(std::span<const Vec3>(pts, ahead + 1));
    routeMaxCornerAngle = w.maxCornerAngle;
    routeDistanceToCorner = w.distanceToCorner;
    routeTotalCurvature = w.totalCurvature;
    const float L = police::SpeedLimit(*this, w, top, false);
    currentSpeedLimit = L;

    // Three more nodes than the speed limit looked at, so the steering point has line left to walk
    // along even with a short look-ahead. Index 0 stays the car's position.
    for (int i = 0; i < ahead + 3; ++i) pts[i + 1] = net.GetNodePos(patrolNode + i);
    Vec3 target = police::WalkAlong(std::span<const Vec3>(pts, ahead + 4),
                                    police::LookAhead(*this, v, top, 2.0f, routeMaxCornerAngle));
    setPedals(police::ThrottleAndBrake(
        *this, v, L, false, chaseCatchUpBoost,
        {obstacleDetected, obstacleDistance, isObstacleMoving, obstacleRelativeSpeed},
        routeDistanceToCorner));
    steerToward(target, false, v);
    const char* fmt = returning ? (releasedFromWanted ? "RELEASE RETURN | Node {0}" : "RETURN | Node {0}")
                                : (releasedFromWanted ? "RELEASE PATROL | Node {0}" : "PATROL | Node {0}");
    debugState = eng::format(fmt, patrolNode);
}

// ------------------------------------------------------------------ chase

void PoliceCarAI::advanceRouteCursor() {
    WaypointNetwork& net = *nodes_.get();
    const Vec3 pos = object().position(), fwd = object().forward();
    const int n = static_cast<int>(chaseRoute.size());
    while (chaseRouteCursor < n) {
        // The passing test needs a point the car comes from. The first node has no predecessor, so
        // a point 2 m behind the car stands in.
        Vec3 q = chaseRouteCursor > 0 ? net.GetNodePos(chaseRoute[chaseRouteCursor - 1]) : pos - fwd * 2.0f;
        if (!police::WaypointPassed(*this, net.GetNodePos(chaseRoute[chaseRouteCursor]), q, pos, fwd)) break;
        ++chaseRouteCursor;
    }
}

// Keeps the current route while nodes are left, the timer runs and the player's closest node is
// unchanged; otherwise plans again. The player must be set, which chaseStep checks first.
void PoliceCarAI::updateRoute() {
    WaypointNetwork& net = *nodes_.get();
    repathTimer -= time().deltaTime;
    advanceRouteCursor();
    const int g = net.FindClosestNode(player->position());
    const bool goalChanged = g != playerGoalNode;
    playerGoalNode = g;
    if (chaseRouteCursor < static_cast<int>(chaseRoute.size()) && repathTimer > 0.0f && !goalChanged) return;
    const Vec3 pos = object().position();
    // Starting at a node ahead avoids a route that begins with a turn back. If no route leads from
    // there, the closest node in any direction is tried.
    chaseRoute = net.FindPathAStar(net.FindClosestNodeAhead(pos, object().forward()), playerGoalNode);
    if (chaseRoute.empty()) chaseRoute = net.FindPathAStar(net.FindClosestNode(pos), playerGoalNode);
    chaseRouteCursor = 0;
    repathTimer = repathInterval;
    ++replans_;
    // The fresh route may begin with a node the car has already passed.
    advanceRouteCursor();
}

// Sweeps a sphere of 0.8 m radius rather than a ray, so a gap too narrow for it does not count as
// clear. This car, the player and the player's car do not block.
bool PoliceCarAI::isClearWayToPlayer() const {
    eng::SceneObject* p = player.get();
    if (!p) return false;
    const Vec3 a = object().position() + Vec3::up() * rayHeight;
    const Vec3 b = p->position() + Vec3::up() * rayHeight;
    const float d = Vec3::distance(a, b);
    // Also keeps the division by d below away from zero.
    if (d < 0.1f) return true;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return true;
    for (const eng::RaycastHit& h : physics->sphereCastAll(a, 0.8f, (b - a) * (1.0f / d), d,
                                                           graphSettings.graphBlockMask, kNoTriggers)) {
        eng::SceneObject* o = h.object();
        // A normal with y above 0.7 belongs to a surface tilted less than about 45 degrees, such
        // as road or a ramp, which does not block the way.
        if (h.collider && !belongsToThisCar(o) && !belongsToPlayer(o) && h.normal.y <= 0.7f) return false;
    }
    return true;
}

// Walks the look-ahead distance along a line from the car through the remaining nodes to the
// player. Ending at the player lets the aim point run on smoothly past the last node. With the
// route used up it is the player, or 5 m straight ahead if there is none.
Vec3 PoliceCarAI::chaseSteerTarget(float v) const {
    WaypointNetwork& net = *nodes_.get();
    eng::SceneObject* p = player.get();
    const int n = static_cast<int>(chaseRoute.size());
    const Vec3 pos = object().position();
    if (n == 0 || chaseRouteCursor >= n) return p ? p->position() : pos + object().forward() * 5.0f;
    std::vector<Vec3> pts;
    pts.reserve(static_cast<size_t>(n - chaseRouteCursor + 2));
    pts.push_back(pos);
    for (int i = chaseRouteCursor; i < n; ++i) pts.push_back(net.GetNodePos(chaseRoute[i]));
    if (p) pts.push_back(p->position());
    return police::WalkAlong(pts, police::LookAhead(*this, v, chaseMaxSpeed, 2.4f, routeMaxCornerAngle));
}

// Within the arrest zone the car brakes and steers at the player. Outside it updates the route,
// derives a speed limit from the way ahead and picks between heading straight for the player and
// following the route.
void PoliceCarAI::chaseStep(float v) {
    eng::SceneObject* p = player.get();
    if (!p) {
        state = PoliceState::ReturnToRoad;
        return;
    }
    const float d = horizontalDistanceToPlayer();
    // Distance ends a chase only where no WantedSystem exists; with one, the wanted level decides.
    if (d > chaseGiveUpDistance && !WantedSystem::Instance.get()) {
        state = PoliceState::ReturnToRoad;
        return;
    }
    if (IsPlayerInsideArrestZone()) {
        // The return below skips routing and the speed limit, so the boost is reset here and does
        // not linger from the pursuit.
        chaseCatchUpBoost = 1.0f;
        targetMotorTorque = 0.0f;
        targetBrakeTorque = 0.8f * brakeForce;
        steerToward(p->position(), false, v);
        debugState = eng::format("ARREST ZONE | {0:F1}/{1:F1}", arrestTimer, arrestHoldTime);
        return;
    }
    // Set before the speed limit and the pedals, which both use it.
    chaseCatchUpBoost = police::CatchUpBoost(d);
    updateRoute();

    WaypointNetwork& net = *nodes_.get();
    const int n = static_cast<int>(chaseRoute.size());
    const bool onRoute = n > 0 && chaseRouteCursor < n;
    {
        Vec3 pts[66];
        int m = 0;
        pts[m++] = object().position();
        if (onRoute) {
            // One car position, at most 64 nodes and the player fill the 66 places exactly.
            const int ahead = std::clamp(routeLookAheadNodes, 0, 64);
            for (int i = chaseRouteCursor; i < n && i < chaseRouteCursor + ahead; ++i)
                pts[m++] = net.GetNodePos(chaseRoute[i]);
        }
        pts[m++] = p->position();
        police::WayShape w = police::AnalyseWay(std::span<const Vec3>(pts, m));
        // Kept in the fields because chaseSteerTarget reads the corner angle from there and the
        // speed limit is built from them below.
        routeMaxCornerAngle = w.maxCornerAngle;
        routeDistanceToCorner = w.distanceToCorner;
        routeTotalCurvature = w.totalCurvature;
    }

    // True on the last route node or past it: with 5 nodes, from cursor 4 on. An empty route is
    // never at its last node.
    const bool atLast = n >= 1 && chaseRouteCursor >= n - 1;
    const bool clear = isClearWayToPlayer();
    const bool near = d <= directSeekDistance;
    Vec3 target;
    // A clear way alone is not enough: far from the player and with nodes left, the car stays on
    // the route. With no route and a blocked way it heads for a node ahead rather than into the
    // obstacle.
    if (clear && (atLast || near))
        target = p->position();
    else if (onRoute)
        target = chaseSteerTarget(v);
    else if (!clear)
        target = net.GetNodePos(net.FindClosestNodeAhead(object().position(), object().forward()));
    else
        target = p->position();

    const police::WayShape w{routeMaxCornerAngle, routeDistanceToCorner, routeTotalCurvature};
    const float L = police::SpeedLimit(
        *this, w, police::ChaseTopSpeed(*this, chaseCatchUpBoost, obstacleCongestion), true);
    currentSpeedLimit = L;
    setPedals(police::ThrottleAndBrake(
        *this, v, L, true, chaseCatchUpBoost,
        {obstacleDetected, obstacleDistance, isObstacleMoving, obstacleRelativeSpeed},
        routeDistanceToCorner));
    steerToward(target, true, v);
    debugState = eng::format("CHASE | GoalNode {0} | Route {1}/{2} | Boost {3:F2}", playerGoalNode,
                             chaseRouteCursor, n, chaseCatchUpBoost);
}

// ------------------------------------------------------------------ sensing and control

void PoliceCarAI::senseObstacles(float v) {
    obstacleDetected = false;
    obstacleDistance = std::numeric_limits<float>::infinity();
    isObstacleMoving = false;
    obstacleRelativeSpeed = 0.0f;
    obstacleBody.reset();
    int hits = 0;
    // While chasing, the player and the player's car are the goal, so they must not cause braking
    // or evasion.
    const bool skipPlayer = chasingWithPlayer();
    const Vec3 origin = object().position() + Vec3::up() * rayHeight;
    const Vec3 fwd = object().forward();
    const float D = detectionDistance;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    eng::RaycastHit nearest;
    for (float off : kRayOffsets) {
        const float a = std::fabs(off);
        // Rays reach less far the more they point sideways, and the middle three grow with speed.
        // With a detectionDistance of 20 at 50 km/h, the reach is 25 m for 0 and 7 degrees, 14.4 m
        // for 16, 9 m for 28 and 7 m for 42.
        const float len = a > 35.0f   ? 0.35f * D
                          : a > 20.0f ? 0.45f * D
                          : a > 10.0f ? 0.72f * D
                                      : D + 0.1f * v;
        const Vec3 dir = Quat::angleAxis(off, Vec3::up()) * fwd;
        // The first hit that counts; past an ignored one the ray goes on from just behind it.
        Vec3 o = origin;
        float travelled = 0.0f;
        // Four casts at most per ray, so a stack of ignored colliders cannot hold up the step.
        for (int tries = 0; tries < 4 && travelled < len; ++tries) {
            eng::RaycastHit h;
            if (!physics || !physics->raycast(o, dir, &h, len - travelled, obstacleMask, kNoTriggers)) break;
            eng::SceneObject* ho = h.object();
            if (!belongsToThisCar(ho) && !(skipPlayer && belongsToPlayer(ho)) && h.normal.y <= 0.7f) {
                // The cast measured from its moved start, so the part already covered is added: an
                // ignored hit at 1 m and a wall 3 m further on give 4.01 m.
                h.distance += travelled;
                ++hits;
                if (h.distance < obstacleDistance) {
                    obstacleDistance = h.distance;
                    nearest = h;
                }
                break;
            }
            // The extra centimetre moves the start past the ignored surface so it is not hit again
            // at once.
            const float step = h.distance + 0.01f;
            travelled += step;
            o += dir * step;
        }
    }
    // The number of rays blocked, from 0 to 9, which chaseStep passes to the chase top speed.
    obstacleCongestion = hits;
    obstacleDetected = hits > 0;
    if (!obstacleDetected) return;
    eng::RigidBody* body = nearest.rigidBody;
    if (!body)
        if (eng::SceneObject* ho = nearest.object()) body = ho->getComponentInParent<eng::RigidBody>();
    // A kinematic body, like a hit without a body, counts as a standing obstacle with relative
    // speed 0.
    if (body && !body->isKinematic()) {
        isObstacleMoving = true;
        obstacleBody = body;
        const Vec3 own = rb.get() ? rb->velocity() : Vec3{};
        // Closing speed along the car's forward direction in km/h: 20 m/s behind a car doing 15
        // gives 18. Negative means the other one pulls away.
        obstacleRelativeSpeed = Vec3::dot(own - body->velocity(), fwd) * 3.6f;
    }
}

// Free distance along one ray at the given angle. The full length comes back when nothing is hit,
// or when the hit is this car or a surface flat enough to drive on.
float PoliceCarAI::sideClearance(float angle, float length) const {
    const Vec3 origin = object().position() + Vec3::up() * rayHeight;
    const Vec3 dir = Quat::angleAxis(angle, Vec3::up()) * object().forward();
    eng::RaycastHit h;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (physics && physics->raycast(origin, dir, &h, length, obstacleMask, kNoTriggers) &&
        !belongsToThisCar(h.object()) && h.normal.y <= 0.7f)
        return h.distance;
    return length;
}

// Turns a world point into a wheel angle in the car's own space, bends it away from a close
// obstacle and smooths it from the current angle. Relies on senseObstacles having run earlier in
// the step.
void PoliceCarAI::steerToward(const Vec3& target, bool aggressive, float v) {
    if (recordDebug) debug_.steerTarget = target;
    float wanted = police::WantedAngle(object().inverseTransformPoint(target));
    // Evasion starts inside 65 % of the detection distance, 13 m for 20. The clearances 22 degrees
    // to either side let it compare the two ways round.
    if (obstacleDetected && obstacleDistance < 0.65f * detectionDistance)
        wanted = police::Evade(*this, wanted, obstacleDistance, sideClearance(-22.0f), sideClearance(22.0f));
    setSteer(police::SmoothSteer(*this, currentSteerAngle, wanted, v, aggressive, time().deltaTime));
}

void PoliceCarAI::setSteer(float angle) {
    currentSteerAngle = angle;
    if (eng::Wheel* w = frontLeftWheel.get()) w->steerAngle = angle;
    if (eng::Wheel* w = frontRightWheel.get()) w->steerAngle = angle;
}

// Moves the applied torques from their current values toward this step's wishes. Brakes act on all
// four wheels, the motor on the rear pair.
void PoliceCarAI::applyControls(float dt) {
    police::Controls c = police::SmoothControls(*this, {currentMotorTorque, currentBrakeTorque},
                                                {targetMotorTorque, targetBrakeTorque, false}, dt);
    currentMotorTorque = c.motor;
    currentBrakeTorque = c.brake;
    for (eng::Wheel* w :
         {frontLeftWheel.get(), frontRightWheel.get(), rearLeftWheel.get(), rearRightWheel.get()})
        if (w) w->brakeTorque = currentBrakeTorque;
    if (eng::Wheel* w = rearLeftWheel.get()) w->motorTorque = currentMotorTorque;
    if (eng::Wheel* w = rearRightWheel.get()) w->motorTorque = currentMotorTorque;
    // Every step sets its wishes anew.
    targetMotorTorque = 0.0f;
    // A step that sets no pedals therefore lets the car roll instead of repeating the last wish.
    targetBrakeTorque = 0.0f;
}

// ------------------------------------------------------------------ every frame

void PoliceCarAI::onFrame() {
    // The wheels, models and flip flags must keep the same order, front left, front right, rear
    // left, rear right, as they are paired by position.
    syncWheelModels({&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel},
                    {&frontLeftWheelTransform, &frontRightWheelTransform, &rearLeftWheelTransform,
                     &rearRightWheelTransform},
                    {flipFrontLeft, flipFrontRight, flipRearLeft, flipRearRight});
}

}  // namespace taxi
