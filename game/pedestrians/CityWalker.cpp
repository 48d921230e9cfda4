// City walker: straight legs between pavement waypoints with probe steering and unsticking.
#include "game/pedestrians/CityWalker.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"

namespace taxi {

using eng::SceneObject;
using eng::Vec3;

namespace {
// Walks a physics body between waypoints in two cooperating halves. A routine picks a target,
// waits while the leg runs, then idles on arrival or backs off and picks again when stuck. The
// physics step reads the target, speed and manoeuvre state that the routine leaves in members,
// steers by probe rays and sets the horizontal velocity, while the frame update turns the figure
// and keeps its walk animation in step. Trouble seen in the physics step returns to the routine
// through the stuck flag. The walker is not driven until its first frame or a reactivation has
// marked it initialized.
Vec3 flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }
float flatDistance(const Vec3& a, const Vec3& b) { return flat(a - b).length(); }
constexpr float kHighProbe = 0.9f, kLowProbe = 0.25f;  // probe heights above the feet, m
constexpr float kLowProbeReach = 0.7f;                 // share of castDistance the low probe looks
}  // namespace

void CityWalker::SetLayerRecursively(SceneObject* obj, std::string_view layerName) {
    PedWaypoints::setLayerRecursively(obj, layerName, false);
}

void CityWalker::onCreate() {
    _alive = true;  // a clone of a template that was switched off starts alive
    if (!animator) animator = object().getComponentInChildren<eng::Animator>(true);
    // The velocity set in the physics step moves this figure, so an agent steering the same object
    // would compete with it.
    if (auto* agent = object().getComponent<eng::NavAgent>()) agent->setEnabled(false);
    _cap = object().getComponent<eng::CapsuleCollider>();
    _rb = object().getComponent<eng::RigidBody>();
    if (auto* rb = _rb.get()) {
        rb->setKinematic(false);
        rb->setUseGravity(true);
        rb->setInterpolation(true);
        rb->setContinuousCollision(true);
        rb->setDrag(2.0f);
        rb->setAngularDrag(3.0f);
    }
    // Walkers are put on this layer themselves, so leaving it in the mask would let probes hit the
    // walker's own capsule. It also means that walkers do not steer round each other. A negative
    // index means there is no such layer and no bit to clear.
    const int npc = eng::Layers::nameToLayer("npc");
    if (npc >= 0) obstacleMask &= ~eng::layerBit(npc);
}

void CityWalker::SnapToGroundBeforePhysics() {
    eng::LayerMask ground = groundSnapLayer;
    if (!ground) ground = eng::layerBit(eng::Layers::nameToLayer("Ground"));
    if (!ground) return;
    const Vec3 p = object().position();
    eng::RaycastHit hit;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    // The ray starts above the feet so that a walker placed slightly under the surface is lifted
    // too. With the defaults and feet at height 2 it runs from 7 down to -93; without a hit the
    // position stays as it was.
    if (physics && physics->raycast(p + Vec3::up() * groundSnapCheckHeight, Vec3::down(), &hit,
                                    groundSnapMaxDistance, ground, eng::QueryTriggers::Ignore))
        object().setPosition({p.x, hit.point.y, p.z});
}

void CityWalker::onFirstFrame() {
    // A clone is placed after its creation, so the snap waits for the walker's real position.
    SnapToGroundBeforePhysics();
    SetLayerRecursively(&object(), "npc");
    if (waypoints.empty()) CollectWaypoints();
    _initialized = true;
    startRoutine(WalkRoutine());
}

void CityWalker::CollectWaypoints() {
    waypoints = PedWaypoints::tagged(world());
    if (waypoints.empty()) waypoints = PedWaypoints::named(world());
}

void CityWalker::onFrame() {
    if (!_initialized) return;
    if (auto* a = animator.get()) a->setBool("Walk", _isMoving && _currentSpeed > 0.05f);
    // Turned here rather than in the physics step: a pose set by code there would make every
    // walker after this one rebuild the physics world's query hierarchy before its probes.
    if (turnHeading_.sqrLength() > 0.0f) turnToward(turnHeading_, time().deltaTime);
}

void CityWalker::onDisable() {
    _alive = false;
    // Stopping the routines can cut a manoeuvre short before it clears this flag itself, and the
    // physics step would then go on reversing the body.
    backingUp_ = false;
    turnHeading_ = {};
    stopAllRoutines();
}

// Returns a disabled walker to a fresh start, since disabling stops its routine and clears the
// alive flag. That flag must be set again before the routine starts, because its loop ends at once
// without it. The arrival and stuck counters carry on across reuse.
void CityWalker::Reactivate() {
    _isMoving = false;
    _alive = true;
    _currentSpeed = 0.0f;
    _stuckFlag = false;
    _lowVelTimer = 0.0f;
    _failedWaypoints.clear();
    backingUp_ = false;
    if (auto* rb = _rb.get()) {
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }
    SetLayerRecursively(&object(), "npc");
    if (waypoints.empty()) CollectWaypoints();
    _initialized = true;
    // Stopping first keeps a routine that is still running from setting targets alongside the new
    // one.
    stopAllRoutines();
    startRoutine(WalkRoutine());
}

// ------------------------------------------------------------------ legs

void CityWalker::resetStuckTracking() {
    _stuckCheckPos = object().position();
    _stuckTimer = 0.0f;
    _stuckFlag = false;
    _lowVelTimer = 0.0f;
}

// The outer loop chooses a random target and a speed; the inner loop runs legs until one ends in
// arrival or no replacement target is found. A stuck leg that finds a new target carries on
// directly at the same speed, without idling.
eng::Routine CityWalker::WalkRoutine() {
    while (_alive) {
        if (waypoints.empty()) {
            co_await eng::WaitSeconds{1.0f};
            CollectWaypoints();
            continue;
        }
        SceneObject* wp = PickRandomWaypoint();
        if (!wp) {
            // Waiting a frame matters here: retrying at once could spin forever inside a single
            // frame.
            co_await eng::NextFrame{};
            continue;
        }
        _lastTarget = wp;
        // The position is taken once per leg, so a waypoint that moves later does not shift the
        // goal.
        _currentTargetPos = wp->position();
        if (random().value() < runChance) {
            _currentSpeed = runSpeed;
            if (auto* a = animator.get()) a->setTrigger("Run");
        } else {
            _currentSpeed = walkSpeed;
        }
        _isMoving = true;
        // Timers and the check position left from the previous leg could otherwise report the new
        // one as stuck straight away.
        resetStuckTracking();
        while (true) {
            bool stuck = false;
            co_await movingPhase(stuck);
            _isMoving = false;
            if (auto* a = animator.get()) a->setBool("Walk", false);
            if (!_alive) co_return;
            if (!stuck) {
                ++arrivals_;
                co_await eng::WaitSeconds{random().range(minIdleTime, maxIdleTime)};
                break;
            }
            ++stuckEpisodes_;
            // Recorded before the next choice, so that the search below already passes over this
            // waypoint.
            if (SceneObject* t = _lastTarget.get()) _failedWaypoints[t->instanceId()] = time().time;
            co_await UnstuckManeuver();
            if (!_alive) co_return;
            if (SceneObject* next = FindWaypointInClearDirection()) {
                _lastTarget = next;
                _currentTargetPos = next->position();
                _isMoving = true;
                resetStuckTracking();
                continue;
            }
            co_await eng::WaitSeconds{repathCooldown};
            break;
        }
    }
}

// Arrival is tested before the stuck signs, so a walker halted within the stopping distance counts
// as arrived. Every 0.35 s by default it must have moved 0.12 m since the last check; an
// unhindered walk at 1.3 m/s covers about 0.45 m. This catches a body that is pushed against an
// obstacle but gets nowhere.
eng::Routine CityWalker::movingPhase(bool& stuck) {
    stuck = false;
    while (_alive) {
        const Vec3 p = object().position();
        if (flatDistance(p, _currentTargetPos) <= stoppingDistance) co_return;
        if (_stuckFlag) {
            stuck = true;
            co_return;
        }
        _stuckTimer += time().deltaTime;
        if (_stuckTimer >= stuckCheckInterval) {
            if (Vec3::distance(p, _stuckCheckPos) < stuckDistanceThreshold) {
                stuck = true;
                co_return;
            }
            _stuckCheckPos = p;
            _stuckTimer = 0.0f;
        }
        co_await eng::NextFrame{};
    }
}

// Backs away opposite to the current facing, turned by a random amount so that repeated attempts
// differ, while still looking the other way. The defaults give about 0.72 m of unobstructed travel
// (1.6 m/s for 0.45 s). A degenerate direction becomes zero, and the walker then just stands for
// that time.
eng::Routine CityWalker::UnstuckManeuver() {
    if (!_rb) co_return;
    const Vec3 back = flat(WalkerSteering::turn(-object().forward(), random().range(-50.0f, 50.0f)));
    backupDir_ = back.sqrLength() > 1e-10f ? back.normalized() : Vec3{};
    backupFacing_ = -backupDir_;
    backingUp_ = true;
    // The physics step drives the manoeuvre, so the standing rule of a walker that is not moving
    // cannot cancel its velocity before the body moves.
    float elapsed = 0.0f;
    while (elapsed < backupDuration && _alive) {
        co_await eng::NextPhysicsStep{};
        elapsed += time().fixedDeltaTime;
    }
    backingUp_ = false;
    setHorizontalVelocity({});
}

// ------------------------------------------------------------------ physics step

void CityWalker::setHorizontalVelocity(const Vec3& v) {
    eng::RigidBody* rb = _rb.get();
    if (!rb) return;
    const Vec3 cur = rb->velocity();
    // The vertical part is kept so that gravity and falling are not cancelled by each steering
    // step.
    rb->setVelocity({v.x, cur.y, v.z});
}

void CityWalker::turnToward(const Vec3& heading, float dt) {
    const Vec3 h = flat(heading);
    if (h.sqrLength() < 1e-10f) return;
    const eng::Quat want = eng::Quat::lookRotation(h.normalized());
    // The step is a share of the remaining angle, so the turn eases out: at 60 frames per second a
    // factor of 8 closes about 13 % of it each frame.
    object().setRotation(eng::Quat::slerp(object().rotation(), want, rotationSpeed * dt));
}

void CityWalker::onPhysicsStep() {
    if (!_initialized || !_rb) return;
    const float dt = time().deltaTime;
    // This must come before the moving test, because the routine has already cleared the moving
    // flag and the standing branch would stop the body.
    if (backingUp_) {
        setHorizontalVelocity(backupDir_ * backupSpeed);
        turnHeading_ = backupFacing_;
        return;
    }
    turnHeading_ = {};
    const Vec3 p = object().position();
    const float d = flatDistance(p, _currentTargetPos);
    if (_isMoving && d > stoppingDistance) {
        const Vec3 wanted = d < 1e-5f ? Vec3{} : flat(_currentTargetPos - p) / d;
        const Vec3 heading = wanted.sqrLength() > 0.0f ? GetSteeredDirection(wanted) : Vec3{};
        // No usable heading means standing still, and the low speed check below then turns a
        // lasting standstill into a stuck leg.
        if (heading.sqrLength() == 0.0f) {
            setHorizontalVelocity({});
        } else {
            setHorizontalVelocity(heading * _currentSpeed);
            turnHeading_ = heading;
        }
        RegisterLowVelocity(dt);
    } else {
        setHorizontalVelocity({});
        // Idle time must not count toward being stuck.
        _lowVelTimer = 0.0f;
    }
}

// Slow time has to be continuous: one step at or above the threshold starts the count again. Once
// raised, the flag stays up until the tracking is reset for a new leg or the walker is
// reactivated.
void CityWalker::RegisterLowVelocity(float dt) {
    const eng::RigidBody* rb = _rb.get();
    if (!rb) return;
    if (flat(rb->velocity()).length() < stuckVelocityThreshold) {
        _lowVelTimer += dt;
        if (_lowVelTimer >= stuckVelocityTime) _stuckFlag = true;
    } else {
        _lowVelTimer = 0.0f;
    }
}

// ------------------------------------------------------------------ probes

WalkerSteeringSettings CityWalker::steering() const {
    WalkerSteeringSettings s;
    s.castDistance = castDistance;
    s.minClearance = minClearance;
    s.opennessWeight = opennessWeight;
    return s;
}

// Takes the nearer of a high and a low hit, so kerb-high obstacles count as well as walls. The low
// ray looks just 1.75 m by default, but a miss still counts as the full 2.5 m so that its shorter
// reach does not lower the result. A high miss with a low hit at 1.2 m gives 1.2.
float CityWalker::MeasureClearance(const Vec3& high, const Vec3& low, const Vec3& dir) const {
    eng::RaycastHit h;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return castDistance;
    const float a = physics->raycast(high, dir, &h, castDistance, obstacleMask, eng::QueryTriggers::Ignore)
                        ? h.distance
                        : castDistance;
    const float b = physics->raycast(low, dir, &h, kLowProbeReach * castDistance, obstacleMask,
                                     eng::QueryTriggers::Ignore)
                        ? h.distance
                        : castDistance;
    return a < b ? a : b;
}

Vec3 CityWalker::GetSteeredDirection(const Vec3& desired) const {
    const Vec3 p = object().position();
    const Vec3 high = p + Vec3::up() * kHighProbe, low = p + Vec3::up() * kLowProbe;
    const WalkerSteering::Probes dirs = WalkerSteering::probes(desired);
    WalkerSteering::Clearances clear;
    // Without a physics world each direction counts as fully open.
    clear.fill(castDistance);
    if (eng::PhysicsWorld* physics = eng::PhysicsWorld::current()) {
        // The whole fan at once: the same figures as MeasureClearance along each probe (hits lie
        // within castDistance, so a probe that hits nothing counts castDistance).
        WalkerSteering::Clearances high_, low_;
        physics->raycastDistances(high, dirs.data(), WalkerSteering::ProbeCount, castDistance, high_.data(),
                                  obstacleMask, eng::QueryTriggers::Ignore);
        physics->raycastDistances(low, dirs.data(), WalkerSteering::ProbeCount, kLowProbeReach * castDistance,
                                  low_.data(), obstacleMask, eng::QueryTriggers::Ignore);
        for (int i = 0; i < WalkerSteering::ProbeCount; ++i)
            clear[i] = std::min({high_[i], low_[i], castDistance});
    }
    return WalkerSteering::choose(desired, dirs, clear, steering());
}

// ------------------------------------------------------------------ waypoint choice

bool CityWalker::failedWithinCooldown(const SceneObject* w, float now) const {
    auto it = _failedWaypoints.find(w->instanceId());
    // A failure at time 10 with the default cooldown blocks the waypoint until just before 16. The
    // age is tested here, so the answer does not depend on when old entries are pruned.
    return it != _failedWaypoints.end() && now - it->second < failedWaypointCooldown;
}

bool CityWalker::failedRecently(const SceneObject* w) const {
    return w && failedWithinCooldown(w, time().time);
}

void CityWalker::PruneFailedWaypoints() {
    const float now = time().time;
    std::erase_if(_failedWaypoints, [&](const auto& e) { return now - e.second >= failedWaypointCooldown; });
}

// Makes at most eight random draws and returns the first live waypoint that is neither the last
// target nor recently failed. Otherwise it settles for one it drew, preferring the last target,
// and gives null if no draw was live. With two usable waypoints, all eight draws hit the last
// target about once in 256 times. A sole waypoint is returned without these tests, so it can be
// tried again.
SceneObject* CityWalker::PickRandomWaypoint() {
    if (waypoints.empty()) return nullptr;
    if (waypoints.size() == 1) return waypoints.front().get();
    PruneFailedWaypoints();
    const float now = time().time;
    SceneObject* fallback = nullptr;
    const int n = static_cast<int>(waypoints.size());
    for (int i = 0; i < 8; ++i) {
        SceneObject* w = waypoints[static_cast<size_t>(random().range(0, n))].get();
        if (!w || w->pendingDestroy()) continue;
        if (w == _lastTarget.get()) {
            fallback = w;
            continue;
        }
        if (!failedWithinCooldown(w, now)) return w;
        if (!fallback) fallback = w;
    }
    return fallback;
}

// Scores the waypoints whose straight path is clear for the body and returns the best, for use
// after backing off.
SceneObject* CityWalker::FindWaypointInClearDirection() {
    if (waypoints.empty()) return nullptr;
    PruneFailedWaypoints();
    const float now = time().time;
    SceneObject& self = object();
    const Vec3 p = self.position();
    const Vec3 high = p + Vec3::up() * kHighProbe, low = p + Vec3::up() * kLowProbe;
    float r = castRadius;
    Vec3 top = p + Vec3::up() * 1.52f, bottom = p + Vec3::up() * 0.28f;
    if (const eng::CapsuleCollider* cap = _cap.get()) {
        r = cap->radius();
        // The cast wants the centres of the end spheres, not the tips: a height of 1.8 and radius
        // of 0.3 put them 0.6 above and below the capsule's centre.
        const float half = cap->height() * 0.5f - r;
        top = self.transformPoint(cap->center() + Vec3::up() * half);
        bottom = self.transformPoint(cap->center() - Vec3::up() * half);
    }
    // The slimmer sweep keeps surfaces the body would merely brush from ruling a waypoint out.
    const float sweepRadius = 0.85f * r;
    const Vec3 fwd = self.forward();
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    SceneObject* best = nullptr;
    float bestScore = -9999.0f;
    for (const auto& ref : waypoints) {
        SceneObject* w = ref.get();
        if (!w || w->pendingDestroy() || w == _lastTarget.get() || failedWithinCooldown(w, now)) continue;
        const Vec3 to = flat(w->position() - p);
        const float dist = to.length();
        // Very near waypoints are no way out of a jam, and this also keeps the division below away
        // from zero.
        if (dist < 1.0f) continue;
        const Vec3 dir = to / dist;
        // Only a hit short of 85 % of the way rules the waypoint out, so the sweep need go no
        // further (the exact sweep finds the same first hit however far it is asked to look).
        const float blocking = 0.85f * dist;
        eng::RaycastHit hit;
        if (physics &&
            physics->capsuleCast(bottom, top, sweepRadius, dir, &hit, blocking, obstacleMask,
                                 eng::QueryTriggers::Ignore) &&
            hit.distance < blocking)
            continue;
        // Facing and open space weigh most, distance little. At 20 m with 2.5 m of clearance, a
        // waypoint dead ahead scores 4.1 and one straight behind 1.1, before the random share of
        // up to 2.5 that varies the choice.
        const float score = 1.5f * Vec3::dot(dir, fwd) + 1.2f * MeasureClearance(high, low, dir) -
                            0.02f * dist + random().range(0.0f, 2.5f);
        if (score > bestScore) {
            bestScore = score;
            best = w;
        }
    }
    // With no clear path left, a random pick may return a blocked waypoint or even the last
    // target, which keeps the walker trying.
    return best ? best : PickRandomWaypoint();
}

}  // namespace taxi
