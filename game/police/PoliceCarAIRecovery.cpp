// The police car driver's sight of the player, arrest zone timing, stuck detection and recovery:
// backing toward a reachable waypoint, the other side after a failure, and after the last failure
// within the attempt window a reset to a waypoint the player cannot see.
#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "game/police/PoliceCarAI.h"
#include "game/police/WantedSystem.h"
#include "game/road/WaypointNetwork.h"

namespace taxi {

using eng::Quat;
using eng::Vec3;

namespace {

constexpr eng::QueryTriggers kNoTriggers = eng::QueryTriggers::Ignore;

// Both points come in by value, so flattening them here leaves the caller's positions alone.
float horizontalDistance(Vec3 a, Vec3 b) {
    a.y = b.y = 0.0f;
    return Vec3::distance(a, b);
}

}  // namespace

// ------------------------------------------------------------------ sight and arrest

bool PoliceCarAI::SeesPlayerDirectly() const {
    eng::SceneObject* p = player.get();
    if (!p) return false;
    const Vec3 eye = object().position() + Vec3::up() * sightEyeHeight;
    const Vec3 mark = p->position() + Vec3::up() * playerTargetHeight;
    const Vec3 to = mark - eye;
    // The angle is measured in three dimensions from the nose, and viewAngle is the full cone: the
    // default 135 degrees allows 67.5 to either side.
    if (to.length() > sightDistance || eng::angleBetween(object().forward(), to) > 0.5f * viewAngle)
        return false;
    eng::RaycastHit h;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    const bool hit = physics && physics->linecast(eye, mark, &h, sightBlockMask, kNoTriggers);
    // A hit on the car's own body or on the player, or the car the player sits in, still counts as
    // seen. Without a physics world nothing can block the line, so range and angle alone decide.
    const bool seen = !hit || belongsToThisCar(h.object()) || belongsToPlayer(h.object());
    if (recordDebug) {
        PoliceDebugInfo& d = debug_;
        d.eye = eye;
        d.mark = mark;
        d.sightClear = seen;
        d.sightTested = true;
    }
    return seen;
}

// The memory bridges short breaks in the sight line: for seenMemoryTime (1.2 s by default) after
// the last direct sight the answer stays true without a new test.
bool PoliceCarAI::CanSeePlayer() const { return seenMemoryTimer > 0.0f || SeesPlayerDirectly(); }

// Direct sight refills the memory to its full length rather than adding to it. The countdown may
// end slightly below zero, which is why readers compare with > 0. The release clock restarts from
// zero as soon as the release is cancelled.
void PoliceCarAI::updateSightAndTimers(float dt) {
    if (SeesPlayerDirectly())
        seenMemoryTimer = seenMemoryTime;
    else if (seenMemoryTimer > 0.0f)
        seenMemoryTimer -= dt;
    releasedTimer = releasedFromWanted ? releasedTimer + dt : 0.0f;
}

// The hold has to be unbroken: a single step outside the zone, out of the chase, at wanted level 0
// or after a release throws away the time gathered so far.
void PoliceCarAI::updateArrestTimer(float dt) {
    WantedSystem* ws = WantedSystem::Instance.get();
    if (!releasedFromWanted && state == PoliceState::Chase && ws && ws->wantedLevel > 0 &&
        IsPlayerInsideArrestZone()) {
        arrestTimer += dt;
        if (arrestTimer >= arrestHoldTime) {
            // Cleared before the call, so another arrest needs a whole new hold.
            arrestTimer = 0.0f;
            ws->Arrest();
        }
    } else {
        arrestTimer = 0.0f;
    }
}

// Needs the waypoint network to exist. StartRecovery refills the attempt window each time, so
// attempts are forgotten once recoveryAttemptWindow has passed since the latest one, not since the
// first.
void PoliceCarAI::updateRecoveryTimers(float dt) {
    if (recoveryWindowTimer > 0.0f) {
        recoveryWindowTimer -= dt;
        if (recoveryWindowTimer <= 0.0f) {
            recoveryWindowTimer = 0.0f;
            recoveryAttempts = 0;
        }
    }
    for (float& t : nodes_.get()->badRecoveryTimers)
        if (t > 0.0f) t = std::max(0.0f, t - dt);
}

// ------------------------------------------------------------------ stuck and attempts

void PoliceCarAI::checkStuck(float dt) {
    // Movement is sampled every half second, because the distance covered in one physics step is
    // too small to tell a slow car from a stuck one. With the defaults, 3.5 s outside a chase
    // means seven still samples in a row, and 5 s in a chase means ten.
    posCheckTimer += dt;
    if (posCheckTimer < 0.5f) return;
    posCheckTimer = 0.0f;
    const Vec3 pos = object().position();
    const float moved = Vec3::distance(pos, lastPosition);
    lastPosition = pos;
    // This speed is in metres per second, unlike the km/h used for driving: the 3.0 below is about
    // 11 km/h.
    const float speed = rb.get() ? rb->velocity().length() : 0.0f;
    float threshold = stuckDetectionTime;
    if (state == PoliceState::Chase) {
        // Standing by a player who is about to be arrested is the point, not a fault.
        if (IsPlayerInsideArrestZone() && speed < 3.0f) {
            stuckTimer = 0.0f;
            return;
        }
        threshold += 1.5f;
    }
    // Both tests must hold. A car that happens to be back near its last sample but is still
    // rolling is not counted as stuck, and one good sample clears the whole count.
    if (moved < 0.25f && speed < 1.0f) {
        stuckTimer += 0.5f;
        if (stuckTimer >= threshold) {
            stuckTimer = 0.0f;
            StartRecovery(false);
        }
    } else {
        stuckTimer = 0.0f;
    }
}

// Does nothing while a recovery is running, so recoveryStep has to clear isRecovering before it
// asks for the next attempt.
void PoliceCarAI::StartRecovery(bool forceOppositeSide) {
    if (isRecovering || !nodes_.get()) return;
    isRecovering = true;
    recoveryTimer = recoveryReverseTime;
    recoveryStartPosition = object().position();
    recoveryNodeRefreshTimer = 0.0f;
    recoveryDebugCandidates.clear();
    // An expired window makes this attempt number 1; otherwise the count goes on. Failed attempts
    // follow each other after about 2.2 s, well inside the 10 s window, so they add up to the
    // limit.
    recoveryAttempts = recoveryWindowTimer <= 0.0f ? 1 : recoveryAttempts + 1;
    recoveryWindowTimer = recoveryAttemptWindow;
    recoveryTargetNode = -1;
    // The target must be chosen before the steering side, which is worked out from it below.
    selectRecoveryNode(true, 0.0f);
    // First choice of side: positive when there is less room at -30 degrees than at +30. A target
    // that gives a non-zero steering angle overrides it.
    recoverySteerSign = sideClearance(-30.0f) < sideClearance(30.0f) ? 1.0f : -1.0f;
    if (recoveryTargetNode >= 0) {
        const Vec3 local = object().inverseTransformPoint(nodes_.get()->GetNodePos(recoveryTargetNode));
        const float s = police::RecoverySteer(*this, true, local, recoverySteerSign);
        if (s != 0.0f) recoverySteerSign = s > 0.0f ? 1.0f : -1.0f;
    }
    // Applied last, so it inverts the side just chosen, whether that came from the clearances or
    // from the target.
    if (forceOppositeSide) recoverySteerSign = -recoverySteerSign;
    ++recoveries_;
    debugState = eng::format("RECOVERY START {0}/{1}", recoveryAttempts, maxRecoveryAttemptsBeforeReset);
}

// Shortest free distance behind the car over three rays, straight back and 18 degrees to each
// side. It is capped at recoveryBackCheckDistance, which is also the answer when nothing is hit.
// Surfaces with a normal above 0.7 in y, tilted less than about 45 degrees, are ground or ramps
// and do not count.
float PoliceCarAI::rearClearance() const {
    const Vec3 origin = object().position() + Vec3::up() * rayHeight;
    const Vec3 back = -object().forward();
    float c = recoveryBackCheckDistance;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return c;
    for (float a : {0.0f, 18.0f, -18.0f}) {
        eng::RaycastHit h;
        if (physics->raycast(origin, Quat::angleAxis(a, Vec3::up()) * back, &h, recoveryBackCheckDistance,
                             obstacleMask, kNoTriggers) &&
            !belongsToThisCar(h.object()) && h.normal.y <= 0.7f)
            c = std::min(c, h.distance);
    }
    return c;
}

void PoliceCarAI::recoveryStep(float dt) {
    WaypointNetwork& net = *nodes_.get();
    const float v = speedKmh();
    // Reaching the arrest zone outranks backing out: the recovery ends at once and the car brakes
    // with 85% of full torque, 3825 by default, so that the arrest timer can run.
    if (state == PoliceState::Chase && IsPlayerInsideArrestZone()) {
        endRecoverySuccess();
        targetMotorTorque = 0.0f;
        targetBrakeTorque = 0.85f * brakeForce;
        steerToward(player->position(), false, v);
        debugState = "RECOVERY -> ARREST ZONE";
        return;
    }
    recoveryTimer -= dt;
    selectRecoveryNode(false, dt);
    const bool hasTarget = recoveryTargetNode >= 0;
    const Vec3 local =
        hasTarget ? object().inverseTransformPoint(net.GetNodePos(recoveryTargetNode)) : Vec3{};
    const float s = police::RecoverySteer(*this, hasTarget, local, recoverySteerSign);
    float steer;
    if (rearClearance() < 1.1f) {
        // Boxed in behind as well: stand on the brakes with the wheels turned away.
        targetMotorTorque = 0.0f;
        targetBrakeTorque = 0.4f * brakeForce;
        steer = -recoverySteerAngle * (s == 0.0f ? recoverySteerSign : eng::sign(s));
    } else {
        targetBrakeTorque = 0.0f;
        targetMotorTorque = -recoveryReverseTorque;
        steer = s;
    }
    // Closes a share of the gap to the wanted angle each step, 12% at a step of 0.02 s. The clamp
    // keeps a long step from overshooting.
    setSteer(eng::lerp(currentSteerAngle, steer, eng::clamp01(6.0f * dt)));
    debugState = eng::format("RECOVERING {0}/{1} | Best {2}", recoveryAttempts,
                             maxRecoveryAttemptsBeforeReset, recoveryTargetNode);
    // The attempt is judged when its time is up, not earlier, even if the car has already moved
    // far enough. What counts is the straight distance from the start, so rocking back and forth
    // does not pass.
    if (recoveryTimer > 0.0f) return;
    if (Vec3::distance(object().position(), recoveryStartPosition) >= recoveryMinMoveDistance) {
        endRecoverySuccess();
        return;
    }
    // Puts a failed target on cooldown before the next attempt chooses, so that it is not picked
    // again straight away. A target of -1 is ignored by markBad.
    markBad(recoveryTargetNode, 1.0f);
    // With the default limit of 3, attempts 1 and 2 lead to another try on the other side, and a
    // failed third leads to the reset.
    if (recoveryAttempts < maxRecoveryAttemptsBeforeReset) {
        isRecovering = false;
        StartRecovery(true);
    } else {
        HardReset();
    }
}

// Drops the leftover reverse torque, continues the patrol from the waypoint backed toward, and
// forces a new route. The attempt count and its window stay, so getting stuck again soon continues
// the count.
void PoliceCarAI::endRecoverySuccess() {
    isRecovering = false;
    recoveryTimer = 0.0f;
    stuckTimer = 0.0f;
    currentMotorTorque = 0.0f;
    currentBrakeTorque = 0.0f;
    if (recoveryTargetNode >= 0) patrolNode = recoveryTargetNode;
    repathTimer = 0.0f;
}

// ------------------------------------------------------------------ recovery waypoint

bool PoliceCarAI::isBad(int j) const {
    const auto& t = nodes_.get()->badRecoveryTimers;
    return j >= 0 && j < static_cast<int>(t.size()) && t[static_cast<size_t>(j)] > 0.0f;
}

void PoliceCarAI::markBad(int j, float factor) {
    auto& t = nodes_.get()->badRecoveryTimers;
    if (j < 0 || j >= static_cast<int>(t.size())) return;
    float& v = t[static_cast<size_t>(j)];
    // A cooldown is never shortened by a later, weaker mark. With the default 3 s, factor 1.0
    // gives 3 s and 0.35 gives 1.05 s; the floor of 0.1 keeps tiny factors from having no effect.
    v = std::max(v, std::max(factor, 0.1f) * recoveryBadNodeCooldown);
}

// Expects dir to have unit length. All hits are examined, so the car itself, or a chased player,
// does not hide a wall behind it. Near-level surfaces are passed over as in rearClearance, and
// without a physics world nothing blocks.
bool PoliceCarAI::sweepBlocked(const Vec3& from, const Vec3& dir, float length, float radius) const {
    const bool skipPlayer = chasingWithPlayer();
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return false;
    for (const eng::RaycastHit& h :
         physics->sphereCastAll(from, radius, dir, length, obstacleMask, kNoTriggers)) {
        eng::SceneObject* o = h.object();
        if (h.collider && !belongsToThisCar(o) && !(skipPlayer && belongsToPlayer(o)) && h.normal.y <= 0.7f)
            return true;
    }
    return false;
}

// A waypoint is viable when a thin line reaches it, a wide sweep from the car reaches it, and
// there is room to drive on from it toward the player or the next patrol waypoint. The cheap line
// goes first to spare the sweeps.
bool PoliceCarAI::isNodeViable(int j) const {
    WaypointNetwork& net = *nodes_.get();
    const Vec3 car = object().position();
    const Vec3 w = net.GetNodePos(j);
    const Vec3 lift = Vec3::up() * graphSettings.graphCheckHeight;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (physics &&
        physics->linecast(car + lift, w + lift, nullptr, graphSettings.graphBlockMask, kNoTriggers))
        return false;
    const Vec3 a = car + Vec3::up() * rayHeight, b = w + Vec3::up() * rayHeight;
    const float len = Vec3::distance(a, b);
    // Closer than half a metre there is no path worth sweeping, and the direction would come from
    // dividing by a length near zero.
    if (len >= 0.5f && sweepBlocked(a, (b - a) * (1.0f / len), len, recoveryCandidatePathWidth)) return false;
    const Vec3 exit = chasingWithPlayer() ? player->position() : net.GetNodePos(patrolNode + 1);
    Vec3 out = exit - w;
    out.y = 0.0f;
    const float h = out.length();
    // The exit lies practically at the waypoint, so there is no direction left to test.
    if (h < 1.0f) return true;
    return !sweepBlocked(b, out * (1.0f / h), recoveryNodeExitCheckDistance,
                         0.9f * recoveryCandidatePathWidth);
}

void PoliceCarAI::selectRecoveryNode(bool force, float dt) {
    // Between refreshes the previous target stays in force, which limits the costly sweeps to one
    // round per recoveryNodeRefreshInterval. StartRecovery forces a choice at once.
    if (!force) {
        recoveryNodeRefreshTimer -= dt;
        if (recoveryNodeRefreshTimer > 0.0f) return;
    }
    recoveryNodeRefreshTimer = recoveryNodeRefreshInterval;
    recoveryDebugCandidates.clear();
    WaypointNetwork& net = *nodes_.get();
    const bool chase = state == PoliceState::Chase;
    const Vec3 car = object().position();
    const Vec3 R = chasingWithPlayer() ? player->position() : net.GetNodePos(patrolNode);
    std::vector<NodeCandidate> list;
    for (int j = 0; j < net.count(); ++j) {
        if (!net.HasNode(j)) continue;
        const Vec3 w = net.GetNodePos(j);
        const float d = Vec3::distance(car, w);
        if (d > recoveryNodeSearchRadius) continue;
        // Lower is better. In a chase, a waypoint 10 m behind the car, 50 m from the player and on
        // the route scores 10 + 11 - 8 = 13. One 6 m away but in front, 40 m from the player and
        // off the route, scores 6 + 8.8 + 10 = 24.8 and loses, since the car is going to reverse.
        float score = d + Vec3::distance(w, R) * (chase ? 0.22f : 0.12f);
        if (object().inverseTransformPoint(w).z > 1.0f) score += 10.0f;
        if (isBad(j)) score += 100.0f;
        if (chase && std::find(chaseRoute.begin(), chaseRoute.end(), j) != chaseRoute.end()) score -= 8.0f;
        list.push_back({j, score});
    }
    std::sort(list.begin(), list.end(), RoadGraph::candidateLess);
    for (const NodeCandidate& c : list) {
        if (static_cast<int>(recoveryDebugCandidates.size()) < recoveryDebugCandidateCount)
            recoveryDebugCandidates.push_back(c.index);
        if (isBad(c.index)) continue;
        if (isNodeViable(c.index)) {
            recoveryTargetNode = c.index;
            return;
        }
        // A short cooldown, so the next refreshes do not repeat the sweeps for a waypoint that has
        // just failed them.
        markBad(c.index, 0.35f);
    }
    for (const NodeCandidate& c : list)
        if (!isBad(c.index)) {
            recoveryTargetNode = c.index;
            return;
        }
    // Searches toward the tail instead of the nose, because recovery drives backward.
    recoveryTargetNode = net.FindClosestNodeAhead(car, -object().forward());
}

// ------------------------------------------------------------------ hard reset

bool PoliceCarAI::IsNodeVisibleToPlayer(int j) const {
    eng::SceneObject* p = player.get();
    if (!p) return false;
    const Vec3 w = nodes_.get()->GetNodePos(j);
    // Beyond sightDistance, measured flat, a waypoint counts as hidden without a ray. There is no
    // view cone here: the player may turn round at any moment.
    if (horizontalDistance(w, p->position()) > sightDistance) return false;
    eng::RaycastHit h;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics || !physics->linecast(p->position() + Vec3::up() * sightEyeHeight, w + Vec3::up(), &h,
                                       sightBlockMask, kNoTriggers))
        return true;
    // A line stopped by the player's own object or car still means the waypoint is in view.
    return belongsToPlayer(h.object());
}

int PoliceCarAI::FindHiddenNode(int preferred) const {
    if (!player.get()) return -1;
    if (!IsNodeVisibleToPlayer(preferred)) return preferred;
    WaypointNetwork& net = *nodes_.get();
    const Vec3 car = object().position(), want = net.GetNodePos(preferred);
    // The search area is centred on the car, 70 m with the defaults, while the order below goes by
    // distance from the preferred waypoint.
    const float reach = 2.5f * recoveryNodeSearchRadius;
    std::vector<NodeCandidate> list;
    for (int j = 0; j < net.count(); ++j)
        if (net.HasNode(j) && Vec3::distance(car, net.GetNodePos(j)) <= reach)
            list.push_back({j, Vec3::distance(net.GetNodePos(j), want)});
    std::sort(list.begin(), list.end(), RoadGraph::candidateLess);
    for (const NodeCandidate& c : list)
        if (!IsNodeVisibleToPlayer(c.index)) return c.index;
    return -1;
}

// Needs the waypoint network. Moves the car to a waypoint, at rest and turned along its way, and
// clears the recovery state so that the next trouble starts again at attempt 1.
void PoliceCarAI::HardReset() {
    WaypointNetwork& net = *nodes_.get();
    eng::SceneObject& self = object();
    const bool chaseRouteLive =
        state == PoliceState::Chase && chaseRouteCursor < static_cast<int>(chaseRoute.size());
    int p = recoveryTargetNode >= 0 ? recoveryTargetNode
                                    : net.FindClosestNodeAhead(self.position(), self.forward());
    // The waypoint the chase is heading for outranks the recovery target, so the reset does not
    // lose progress along the route.
    if (chaseRouteLive) p = chaseRoute[static_cast<size_t>(chaseRouteCursor)];
    int chosen = FindHiddenNode(p);
    // With no hidden waypoint in reach, or no player, the car is moved to the preferred one anyway
    // rather than left stuck.
    if (chosen < 0) chosen = p;

    const Vec3 pos = net.GetNodePos(chosen) + Vec3{0.0f, 0.5f, 0.0f};
    const bool nextOnRoute = chaseRouteLive && chaseRouteCursor + 1 < static_cast<int>(chaseRoute.size());
    const Vec3 facing = nextOnRoute ? net.GetNodePos(chaseRoute[static_cast<size_t>(chaseRouteCursor + 1)])
                                    : net.GetNodePos(chosen + 1);
    Quat rot = self.rotation();
    Vec3 dir = facing - pos;
    dir.y = 0.0f;
    // When the next waypoint is almost on top of this one, or straight above or below, there is no
    // usable heading and the car keeps its present rotation.
    if (Vec3::distance(facing, pos) > 0.1f && dir.sqrLength() > 1e-6f)
        rot = Quat::lookRotation(dir.normalized());
    if (eng::RigidBody* body = rb.get()) {
        body->teleport(pos, rot);
        // Without this the car would carry its old motion and spin into the new place.
        body->setVelocity({});
        body->setAngularVelocity({});
    } else {
        self.setPositionAndRotation(pos, rot);
    }
    currentBrakeTorque = currentMotorTorque = 0.0f;
    isRecovering = false;
    recoveryAttempts = 0;
    recoveryTimer = 0.0f;
    recoveryWindowTimer = 0.0f;
    setSteer(0.0f);
    stuckTimer = 0.0f;
    // The next stuck sample then measures from the new place instead of taking the jump for
    // movement.
    lastPosition = pos;
    patrolNode = chosen;
    repathTimer = 0.0f;
    ++hardResets_;
    debugState = "HARD RESET";
}

}  // namespace taxi
