// The traffic car driver: waypoint following, sensing, driving modes and unsticking.
#include "game/traffic/CarAI.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/CarWheels.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/road/WaypointNetwork.h"

namespace taxi {

using eng::Quat;
using eng::Vec3;

// Drives a traffic car along a waypoint network in physics steps. The first frame finds the body,
// wheels and route; a car without a route is disabled. Each step checks for being stuck, then
// either continues an overtake or back-off, or advances the waypoint, casts the sensor fan,
// measures the bends ahead and picks a mode that sets target torques. Manoeuvres and normal
// driving both end in applyControls, which smooths the targets into the torques the wheels get.
// The distance to the player is refreshed per frame and read by the physics steps.
CarAI::NetworkSlot::NetworkSlot() = default;
// The copy starts with an empty slot: a network is built for one car's object, so a cloned car
// makes its own in onFirstFrame.
CarAI::NetworkSlot::NetworkSlot(const NetworkSlot&) {}
CarAI::NetworkSlot& CarAI::NetworkSlot::operator=(const NetworkSlot&) { return *this; }
CarAI::NetworkSlot::~NetworkSlot() = default;

namespace {

// Sensor rays skip trigger volumes: an invisible pickup or safe zone is no reason to brake.
constexpr eng::QueryTriggers kRayTriggers = eng::QueryTriggers::Ignore;
constexpr int kStatusFixed = 0, kStatusCorner = 1, kStatusDriving = 2;

// The sensor fan's turns about the up axis, worked out once instead of by every car every step.
const std::array<Quat, 7>& rayTurns() {
    static const std::array<Quat, 7> turns = [] {
        std::array<Quat, 7> q;
        for (int k = 0; k < 7; ++k) q[k] = Quat::angleAxis(carai::kRayOffsets[k], Vec3::up());
        return q;
    }();
    return turns;
}

}  // namespace

// Length of the whole velocity, so it is never negative: 10 m/s reads 36 whether the car drives
// forward, reverses or falls. 0 without a body.
float CarAI::speedKmh() const {
    eng::RigidBody* body = rb.get();
    return body ? body->velocity().length() * 3.6f : 0.0f;
}

bool CarAI::belongsToThisCar(const eng::SceneObject* o) const { return o && o->isChildOf(&object()); }

bool CarAI::TrafficWheelsBraking(float threshold) const {
    for (const eng::Ref<eng::Wheel>* w : {&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel})
        if (eng::Wheel* p = w->get(); p && p->brakeTorque > threshold) return true;
    return false;
}

void CarAI::findMissingWheels() {
    assignWheelsByPosition(object(), frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel);
}

// ------------------------------------------------------------------ start

void CarAI::onFirstFrame() {
    rb = object().getComponent<eng::RigidBody>();
    if (eng::RigidBody* body = rb.get()) {
        body->setCenterOfMass({0.0f, -0.3f, 0.0f});
        body->setInterpolation(true);
    }
    if (PlayerMovement* pm = world().findObjectOfType<PlayerMovement>()) {
        player = &pm->object();
        // Filled in here because a physics step may read it before onFrame has refreshed it.
        distanceToPlayer = Vec3::distance(object().position(), pm->object().position());
    }
    findMissingWheels();

    nodes_.p = std::make_unique<WaypointNetwork>(&object(), WaypointNetwork::DriverKind::Traffic);
    if (!nodes_.p->FindPath(path.get()) || !nodes_.p->CollectNodes()) {
        nodes_.p.reset();
        setEnabled(false);
        return;
    }
    currentNode = nodes_.p->FindClosestNodeAhead(object().position(), object().forward());

    prepareDriver();
    lastPosition = object().position();
}

void CarAI::prepareDriver() {
    eng::SceneObject* seat = object().find("DrivingPosition");
    if (!seat) seat = object().findDeep("DrivingPosition");
    drivingPos = seat;
    if (!seat || ped.empty()) return;
    const eng::Ref<eng::SceneObject>& pick = ped[world().random().range(0, static_cast<int>(ped.size()))];
    if (eng::SceneObject* t = pick.get())
        driver = world().instantiate(*t, seat->position(), seat->rotation(), seat);
}

// ------------------------------------------------------------------ every step

void CarAI::onPhysicsStep() {
    WaypointNetwork* net = nodes_.get();
    eng::RigidBody* body = rb.get();
    if (!net || net->count() == 0 || !body) return;
    const float dt = time().deltaTime;

    // Comes first because it may start an overtake or a back-off, and the branches below then act
    // on it in this same step.
    CheckStuck(dt);
    // The stuck check may have teleported the car; read the speed after it.
    float v = speedKmh();
    if (_overtaking) {
        HandleOvertake(v);
        applyControls(dt);
        return;
    }
    if (_backingOff) {
        HandleBackOff(v);
        applyControls(dt);
        return;
    }

    // Nothing below moves the car, so its pose is read once; nor its waypoint after the progress
    // check, so the points ahead are read once too.
    const Vec3 p = object().position();
    const Quat rot = object().rotation();
    const Vec3 fwd = rot * Vec3::forward();
    // Has to run before gatherAhead, which counts its points from currentNode.
    const Vec3 current = advanceWaypoint(p, fwd);
    senseObstacles(v, p, fwd);
    // Room for the car's position, the current waypoint and up to 64 nodes; the clamp below keeps
    // a larger lookAheadNodes from writing past the end.
    Vec3 ahead[66];
    const int aheadCount = gatherAhead(std::clamp(lookAheadNodes, 0, 64), p, current, ahead);
    analysePath(std::span<const Vec3>(ahead, aheadCount));

    // Starts from the last step's targets, so a value the chosen mode leaves alone carries over.
    carai::DriveTargets t{targetMotorTorque, targetBrakeTorque, isBraking};
    bool hardStop = false;
    // The order of the branches is their priority: the player comes before sensed obstacles, and
    // the emergency distance before the follow distance, whose test can also hold for a very near
    // obstacle.
    if (PlayerAhead(p, fwd)) {
        setStatus("PLAYER AVOID");
        carai::EmergencyBrake(*this, t);
        hardStop = true;
    } else if (obstacleDetected && obstacleDistance < emergencyBrakeDistance) {
        setStatus("EMERGENCY BRAKE");
        carai::EmergencyBrake(*this, t);
        hardStop = true;
    } else if (obstacleDetected && obstacleDistance < safeFollowDistance) {
        setStatus("FOLLOWING");
        float L = carai::CornerSpeedLimit(*this, maxCornerAngle, totalPathCurvature, distanceToMaxCorner);
        carai::Follow(*this, v, L, obstacleDistance, isObstacleMoving && obstacleBody, obstacleRelativeSpeed,
                      t);
    } else {
        setStatus("DRIVING");
        float L = carai::CornerSpeedLimit(*this, maxCornerAngle, totalPathCurvature, distanceToMaxCorner);
        if (carai::HasCornerLimit(*this, maxCornerAngle)) currentSpeedLimit = L;
        bool cornerBrake = carai::ShouldBrakeForCorner(*this, maxCornerAngle, distanceToMaxCorner, v, L);
        carai::NormalDrive(*this, v, L, cornerBrake, distanceToMaxCorner, t);
        if (cornerBrake)
            setStatusFormatted(kStatusCorner, maxCornerAngle, L);
        else
            setStatusFormatted(kStatusDriving, L, 0.0f);
    }
    targetMotorTorque = t.targetMotorTorque;
    targetBrakeTorque = t.targetBrakeTorque;
    isBraking = t.isBraking;
    if (hardStop && v > 2.0f) {
        // On top of the brakes the body sheds part of its speed directly.
        Vec3 vel = body->velocity();
        // At a step of 0.02 s the lerp factor is 0.12, and 0.12 of a 20% cut takes 2.4% off the
        // speed in this step.
        body->setVelocity(Vec3::lerp(vel, vel * 0.8f, eng::clamp01(6.0f * dt)));
    }
    steer(v, dt, std::span<const Vec3>(ahead, aheadCount), p, rot);
    applyControls(dt);
}

bool CarAI::PlayerAhead(const Vec3& p, const Vec3& fwd) const {
    eng::SceneObject* pl = player.get();
    Vec3 to = pl ? pl->position() - p : Vec3{};
    return carai::PlayerAvoid(*this, pl != nullptr, distanceToPlayer, fwd, to);
}

// Moves currentNode on when its waypoint is passed, by one node, then measures the car's distance
// to the segment now in force. Too far from it, the car gets a fresh search for the closest node
// ahead. Returns the position of the node finally chosen.
Vec3 CarAI::advanceWaypoint(const Vec3& p, const Vec3& fwd) {
    WaypointNetwork& net = *nodes_.get();
    Vec3 n = net.GetNodePos(currentNode);
    Vec3 prev = net.GetNodePos(currentNode - 1);
    if (carai::WaypointPassed(*this, n, prev, p, fwd)) {
        // The segment now runs from the waypoint just passed to the next one.
        currentNode = net.WrapIndex(currentNode + 1);
        prev = n;
        n = net.GetNodePos(currentNode);
    }
    if (carai::DistanceToSegment(p, prev, n) > carai::kOffRouteDistance) {
        currentNode = net.FindClosestNodeAhead(p, fwd);
        n = net.GetNodePos(currentNode);
    }
    return n;
}

// Leaves the nearest obstacle of the seven rays in the obstacle fields, which are cleared first so
// that an old one does not linger. That nearest hit alone decides whether the obstacle counts as
// moving and how fast the car closes on it.
void CarAI::senseObstacles(float v, const Vec3& p, const Vec3& fwd) {
    obstacleDetected = false;
    obstacleDistance = std::numeric_limits<float>::infinity();
    isObstacleMoving = false;
    obstacleRelativeSpeed = 0.0f;
    obstacleBody.reset();

    const Vec3 origin = p + Vec3::up() * rayHeight;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    eng::RaycastHit nearest;
    bool haveNearest = false;
    const std::array<Quat, 7>& turns = rayTurns();
    // The fan's first casts go together (they share the walk to the cars nearby); a ray whose first
    // hit is this car or the ground goes on alone.
    Vec3 origins[7], dirs[7];
    float lens[7];
    eng::RaycastHit first[7];
    bool firstFound[7] = {};
    for (int k = 0; k < 7; ++k) {
        origins[k] = origin;
        dirs[k] = turns[k] * fwd;
        lens[k] = carai::RayLength(*this, carai::kRayOffsets[k], v);
    }
    if (physics)
        physics->raycastEach(origins, dirs, lens, 7, first, firstFound, eng::kDefaultRaycastLayers,
                             kRayTriggers);
    for (int k = 0; k < 7; ++k) {
        const Vec3 dir = dirs[k];
        const float len = lens[k];
        // The first hit that is neither this car nor ground; past an ignored one the ray goes on
        // from just behind it (a ray does not report the shape it starts in).
        Vec3 o = origin;
        float travelled = 0.0f;
        bool hitSomething = false;
        eng::RaycastHit h;
        for (int tries = 0; tries < 4 && travelled < len; ++tries) {
            if (tries == 0) {
                // Without a physics world firstFound stays false, so the loop ends here before the
                // null pointer is used below.
                if (!firstFound[k]) break;
                h = first[k];
            } else if (!physics->raycast(o, dir, &h, len - travelled, eng::kDefaultRaycastLayers,
                                         kRayTriggers)) {
                break;
            }
            // A unit normal with y above 0.7 belongs to a surface sloping less than about 45
            // degrees, which counts as ground.
            if (!belongsToThisCar(h.object()) && h.normal.y <= 0.7f) {
                // The hit was measured from the restart point. A first hit on the car itself at
                // 1.2 restarts the ray at 1.21, and a wall found 5 further on is then at 6.21.
                h.distance += travelled;
                hitSomething = true;
                break;
            }
            float step = h.distance + 0.01f;
            travelled += step;
            o += dir * step;
        }
        if (recordDebug) {
            debug_.rays[k].from = origin;
            debug_.rays[k].to = origin + dir * (hitSomething ? h.distance : len);
            debug_.rays[k].hit = hitSomething;
        }
        if (!hitSomething) continue;
        obstacleDetected = true;
        if (h.distance < obstacleDistance) {
            obstacleDistance = h.distance;
            nearest = h;
            haveNearest = true;
        }
    }
    if (!haveNearest) return;
    eng::SceneObject* ho = nearest.object();
    eng::RigidBody* body = nearest.rigidBody;
    if (!body && ho) body = ho->getComponentInParent<eng::RigidBody>();
    // A free body moves whatever it is; only otherwise does it matter whether a driver sits in it.
    isObstacleMoving = (body && !body->isKinematic()) || (ho && ho->getComponentInParent<CarAI>() != nullptr);
    if (isObstacleMoving && body) {
        obstacleBody = body;
        Vec3 own = rb ? rb->velocity() : Vec3{};
        // Closing speed in km/h along the car's nose, positive when the gap shrinks: 15 m/s behind
        // a body going 10 m/s the same way gives 18.
        obstacleRelativeSpeed = Vec3::dot(own - body->velocity(), fwd) * 3.6f;
    }
}

// Writes the car's position, the current waypoint and the count nodes after it, so out needs room
// for count + 2 points: a count of 5 writes 7.
int CarAI::gatherAhead(int count, const Vec3& p, const Vec3& current, Vec3* out) const {
    WaypointNetwork& net = *nodes_.get();
    out[0] = p;
    out[1] = current;
    for (int i = 1; i <= count; ++i) out[i + 1] = net.GetNodePos(currentNode + i);
    return count + 2;
}

void CarAI::analysePath(std::span<const Vec3> ahead) {
    WaypointNetwork& net = *nodes_.get();
    maxCornerAngle = 0.0f;
    totalPathCurvature = 0.0f;
    const int n = net.count();
    // A bend needs three nodes; a shorter route counts as straight, with angle and curvature 0.
    if (n < 3) return;
    // At most n - 1, so that a short loop is not walked past its own start: 10 nodes with
    // lookAheadNodes at 20 give 9.
    int iterations = std::max(0, std::min(lookAheadNodes, n - 1));
    // The same cap as in onPhysicsStep, so iterations + 2 never exceeds the points gathered;
    // asking first() for more than the span holds is undefined.
    iterations = std::min(iterations, 64);
    // The car's position and the nodes up to the corner search's reach.
    carai::PathAnalysis a = carai::AnalysePath(ahead.first(static_cast<size_t>(iterations) + 2), iterations,
                                               currentNode, &bends_);
    maxCornerAngle = a.maxCornerAngle;
    totalPathCurvature = a.totalPathCurvature;
    distanceToMaxCorner = a.distanceToMaxCorner;
}

// Picks a point on the path ahead, turns it into the car's own axes and takes the steering angle
// from there. The angle is limited for the speed before it is smoothed, so the smoothing heads for
// the limited angle.
void CarAI::steer(float v, float dt, std::span<const Vec3> ahead, const Vec3& p, const Quat& rot) {
    if (nodes_.get()->count() == 0) return;
    float la = carai::SteerLookAhead(*this, v, maxCornerAngle);
    Vec3 target = carai::SteerTarget(ahead, la);
    if (recordDebug) {
        debug_.steerTarget = target;
        debug_.lookAhead.assign(ahead.begin() + 1, ahead.end());
    }
    Vec3 local = rot.inverse() * (target - p);
    float limit = carai::SteerLimit(*this, v);
    float wanted = eng::clamp(carai::WantedSteerAngle(local), -limit, limit);
    setSteer(carai::SmoothSteer(*this, currentSteerAngle, wanted, v, dt));
}

// Gives both front wheels the same angle and stores it, since SmoothSteer starts from
// currentSteerAngle on the next step.
void CarAI::setSteer(float angle) {
    currentSteerAngle = angle;
    if (eng::Wheel* w = frontLeftWheel.get()) w->steerAngle = angle;
    if (eng::Wheel* w = frontRightWheel.get()) w->steerAngle = angle;
}

// Smooths the targets into the current torques, then brakes with all four wheels but drives with
// the rear pair only. A missing wheel is skipped.
void CarAI::applyControls(float dt) {
    carai::DriveTargets t{targetMotorTorque, targetBrakeTorque, isBraking};
    carai::AppliedControls c{currentMotorTorque, currentBrakeTorque};
    carai::SmoothControls(*this, dt, t, c);
    currentMotorTorque = c.currentMotorTorque;
    currentBrakeTorque = c.currentBrakeTorque;
    for (eng::Wheel* w :
         {frontLeftWheel.get(), frontRightWheel.get(), rearLeftWheel.get(), rearRightWheel.get()})
        if (w) w->brakeTorque = currentBrakeTorque;
    if (eng::Wheel* w = rearLeftWheel.get()) w->motorTorque = currentMotorTorque;
    if (eng::Wheel* w = rearRightWheel.get()) w->motorTorque = currentMotorTorque;
}

void CarAI::setStatus(const char* fixed) {
    if (statusKind_ == kStatusFixed && currentState == fixed) return;
    // Changing the kind also makes the next formatted status rebuild its text, even with the same
    // numbers as before.
    statusKind_ = kStatusFixed;
    currentState = fixed;
}

void CarAI::setStatusFormatted(int kind, float a, float b) {
    // The text is rebuilt only when what it shows changes (hundreds of cars, fifty steps a second).
    long ka = std::lround(a), kb = std::lround(b);
    if (statusKind_ == kind && statusA_ == ka && statusB_ == kb) return;
    statusKind_ = kind;
    statusA_ = ka;
    statusB_ = kb;
    if (kind == kStatusCorner)
        currentState = "CORNER BRAKE (angle:" + carai::WholeNumberText(a) +
                       "\u00b0 limit:" + carai::WholeNumberText(b) + "km/h)";
    else
        currentState = "DRIVING (limit:" + carai::WholeNumberText(a) + "km/h)";
}

// ------------------------------------------------------------------ unsticking

void CarAI::CheckStuck(float dt) {
    carai::StuckClock c{stuckTimer, posCheckTimer, lastPosition};
    float bodySpeed = rb ? rb->velocity().length() : 0.0f;
    bool due = carai::StuckStep(c, dt, object().position(), bodySpeed, _overtaking || _backingOff);
    stuckTimer = c.stuckTimer;
    posCheckTimer = c.posCheckTimer;
    lastPosition = c.lastPosition;
    if (!due) return;
    // After a detour that went nowhere the same detour is not tried again straight away.
    const bool overtook = !_overtakeStalled && TryOvertake();
    _overtakeStalled = false;
    if (!overtook) {
        // A jump would be seen by a player who is looking, so a watched car tries to reverse
        // instead.
        if (!IsPlayerWatching())
            TeleportToNextNode();
        else
            TryBackOff();
    }
    // Reset even when no remedy could start, so the next try waits for the clock to run up again.
    stuckTimer = 0.0f;
}

// Free distance measured from the car's own position at ray height, so it includes the part of the
// ray inside the car. A result equal to length means no obstacle was found that far.
float CarAI::clearanceAlong(const Vec3& dir, float length) const {
    Vec3 origin = object().position() + Vec3::up() * rayHeight;
    eng::RaycastHit h;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (physics && physics->raycast(origin, dir, &h, length, eng::kDefaultRaycastLayers, kRayTriggers) &&
        !belongsToThisCar(h.object()))
        return h.distance;
    return length;
}

float CarAI::GetSideClearance(float direction) const {
    return clearanceAlong(object().right() * direction, carai::kSideRayLength);
}

// The smallest of three readings, straight back and turned to either side, so something behind one
// corner shortens the result too. kBackOffRearReach is the most it can return.
float CarAI::GetRearClearance() const {
    const Vec3 back = -object().forward();
    float free = carai::kBackOffRearReach;
    for (float turn : {0.0f, carai::kBackOffRayTurn, -carai::kBackOffRayTurn})
        free = std::min(free,
                        clearanceAlong(Quat::angleAxis(turn, Vec3::up()) * back, carai::kBackOffRearReach));
    return free;
}

bool CarAI::TryOvertake() {
    // Uses what the last driving step sensed, as sensing runs after CheckStuck. With
    // safeFollowDistance at 10 the obstacle must be within 8; testing this first spares the two
    // side rays.
    if (!obstacleDetected || obstacleDistance > 0.8f * safeFollowDistance) return false;
    float left = GetSideClearance(-1.0f);
    float right = GetSideClearance(1.0f);
    if (!carai::CanOvertake(*this, obstacleDetected, obstacleDistance, left, right)) return false;
    _overtaking = true;
    _overtakeEndTime = time().time + carai::kOvertakeTime;
    _overtakeStart = object().position();
    int s = carai::OvertakeSide(left, right);
    eng::SceneObject& self = object();
    // A fixed point in the world, 15 ahead and 5 to the chosen side; s = -1 turns the right vector
    // into left.
    _overtakeTarget =
        self.position() + self.forward() * 15.0f + self.right() * (5.0f * static_cast<float>(s));
    // Cleared directly and not only as a target, so the smoothing in applyControls does not start
    // from the old brake torque.
    currentBrakeTorque = 0.0f;
    targetBrakeTorque = 0.0f;
    isBraking = false;
    targetMotorTorque = acceleration;
    stuckTimer = 0.0f;
    ++overtakes_;
    eng::log::debug(eng::format("{0}: Overtaking dir={1}", self.name, s));
    return true;
}

// Steers for the fixed target until OvertakeFinished ends the detour. The waypoint is then chosen
// anew from where the car has got to, and the next step drives normally.
void CarAI::HandleOvertake(float v) {
    setStatus("OVERTAKING");
    eng::SceneObject& self = object();
    float now = time().time;
    float dist = Vec3::distance(self.position(), _overtakeTarget);
    if (carai::OvertakeFinished(now, _overtakeEndTime, dist, v, stuckTimer)) {
        _overtaking = false;
        _overtakeStalled = carai::OvertakeStalled(Vec3::distance(self.position(), _overtakeStart));
        WaypointNetwork& net = *nodes_.get();
        const int ahead = net.FindClosestNodeAhead(self.position(), self.forward());
        currentNode = carai::NodeAfterDetour(ahead, Vec3::distance(net.GetNodePos(ahead), self.position()),
                                             currentNode, net.HasNode(currentNode));
        targetMotorTorque = 0.0f;
        targetBrakeTorque = 0.0f;
        eng::log::debug(self.name + ": Overtake done");
        return;
    }
    Vec3 local = self.inverseTransformDirection(_overtakeTarget - self.position());
    // Set without SmoothSteer and with the full maxSteerAngle, so the car swings out at once.
    setSteer(eng::clamp(carai::WantedSteerAngle(local), -maxSteerAngle, maxSteerAngle));
    // With maxSpeed at 60 the car pushes up to 42 km/h and coasts above that.
    if (v < 0.7f * maxSpeed) {
        targetMotorTorque = acceleration;
        targetBrakeTorque = 0.0f;
    } else {
        targetMotorTorque = 0.0f;
    }
}

bool CarAI::TryBackOff() {
    // A car or the player in front may yet move on; a wall or a building will not.
    if (!carai::MayBackOff(obstacleDetected && isObstacleMoving, GetRearClearance())) return false;
    eng::SceneObject& self = object();
    _backingOff = true;
    _backOffStart = self.position();
    _backOffEndTime = time().time + carai::kBackOffTime;
    currentBrakeTorque = 0.0f;
    targetBrakeTorque = 0.0f;
    isBraking = false;
    targetMotorTorque = carai::BackOffMotor(*this, 0.0f);
    stuckTimer = 0.0f;
    ++backOffs_;
    eng::log::debug(self.name + ": Backing off");
    return true;
}

void CarAI::HandleBackOff(float v) {
    setStatus("BACKING OFF");
    eng::SceneObject& self = object();
    const Vec3 p = self.position();
    float moved = Vec3::distance(p, _backOffStart);
    // Rear clearance is measured afresh in each step, so something arriving behind can end the
    // reversing early.
    if (carai::BackOffFinished(time().time, _backOffEndTime, moved, GetRearClearance(), v, stuckTimer)) {
        _backingOff = false;
        targetMotorTorque = 0.0f;
        targetBrakeTorque = 0.0f;
        eng::log::debug(self.name + ": Back-off done");
        return;
    }
    Vec3 local = self.inverseTransformDirection(nodes_.get()->GetNodePos(currentNode) - p);
    setSteer(carai::BackOffSteer(*this, carai::WantedSteerAngle(local)));
    targetMotorTorque = carai::BackOffMotor(*this, v);
    targetBrakeTorque = 0.0f;
}

bool CarAI::IsPlayerWatching() const {
    eng::SceneObject* p = player.get();
    if (!p) return false;
    return carai::IsPlayerWatching(true, distanceToPlayer, p->forward(), object().position() - p->position());
}

// Looks for other cars in a sphere of radius 3.5 around a point 0.5 above q. The car's own
// colliders are passed over, or it would block nodes near itself. Without a physics world the
// answer is false.
bool CarAI::IsPositionOccupiedByCar(const Vec3& q) const {
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return false;
    for (eng::Collider* c : physics->overlapSphere(q + Vec3{0.0f, 0.5f, 0.0f}, 3.5f)) {
        eng::SceneObject* o = &c->object();
        if (belongsToThisCar(o)) continue;
        if (o->compareTag("Car") || o->getComponentInParent<CarAI>() ||
            o->getComponentInParent<PlayerOwnedCar>())
            return true;
    }
    return false;
}

// Leaves the search to carai and supplies its two tests, whether a node exists and whether another
// car stands there. The caller checks the result with HasNode.
int CarAI::FindSafeTeleportNode() const {
    WaypointNetwork* net = nodes_.get();
    if (!net) return 0;
    return carai::FindSafeTeleportNode(
        net->count(), currentNode, [net](int j) { return net->HasNode(j); },
        [this, net](int j) { return IsPositionOccupiedByCar(net->GetNodePos(j)); });
}

void CarAI::TeleportToNextNode() {
    WaypointNetwork* net = nodes_.get();
    if (!net) return;
    int j = FindSafeTeleportNode();
    if (!net->HasNode(j)) return;
    eng::SceneObject& self = object();
    Vec3 pos = net->GetNodePos(j) + Vec3{0.0f, 0.5f, 0.0f};
    Quat rot = self.rotation();
    int next = net->WrapIndex(j + 1);
    if (net->HasNode(next)) {
        Vec3 dir = net->GetNodePos(next) - pos;
        // Too short a vector has no direction to look along; the present rotation is then kept.
        if (dir.sqrLength() > 1e-8f) rot = Quat::lookRotation(dir);
    }
    if (eng::RigidBody* body = rb.get()) {
        // Moved through the body, with both velocities cleared so that the car does not carry its
        // old motion to the new place.
        body->teleport(pos, rot);
        body->setVelocity({});
        body->setAngularVelocity({});
    } else {
        self.setPositionAndRotation(pos, rot);
    }
    currentNode = j;
    // Smoothing continues from these values, so they are zeroed to start from rest.
    currentBrakeTorque = 0.0f;
    currentMotorTorque = 0.0f;
    currentSteerAngle = 0.0f;
    ++teleports_;
}

// ------------------------------------------------------------------ every frame

void CarAI::onFrame() {
    syncWheelModels({&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel},
                    {&frontLeftWheelTransform, &frontRightWheelTransform, &rearLeftWheelTransform,
                     &rearRightWheelTransform},
                    {flipFrontLeft, flipFrontRight, flipRearLeft, flipRearRight});
    if (eng::SceneObject* p = player.get())
        distanceToPlayer = Vec3::distance(object().position(), p->position());
    eng::SceneObject* d = driver.get();
    eng::SceneObject* seat = drivingPos.get();
    // Repeated in each frame, so the driver is put back on the seat if anything has moved the
    // figure.
    if (d && seat) d->setPositionAndRotation(seat->position(), seat->rotation());
}

}  // namespace taxi
