// A navigation agent behaviour, driven by the NavMesh system.
#include "engine/nav/NavAgent.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

// Connects a scene object to the NavMesh system's crowd, where crowdId_ names its entry. Enabling
// attaches the agent to the system; disabling or destroying it detaches it. The path and velocity
// queries ask isOnNavMesh() first and give a neutral value when it is false. Copying takes the
// settings and the stopped flag but leaves system_, crowdId_ and lastSeen_ at their defaults, so a
// copy does not share the source's crowd entry.
NavAgent::NavAgent(const NavAgent& o)
    : Behaviour(o),
      speed(o.speed),
      angularSpeed(o.angularSpeed),
      acceleration(o.acceleration),
      stoppingDistance(o.stoppingDistance),
      radius(o.radius),
      height(o.height),
      baseOffset(o.baseOffset),
      areaMask(o.areaMask),
      updatePosition(o.updatePosition),
      updateRotation(o.updateRotation),
      avoidOthers(o.avoidOthers),
      stopped_(o.stopped_) {}

NavAgent::~NavAgent() {
    if (system_) system_->detach(this);
}

NavAgentParams NavAgent::params() const {
    NavAgentParams p;
    p.radius = radius;
    p.height = height;
    // Stopping only takes the top speed away: the path and the crowd entry stay, so clearing the
    // flag lets the agent go on to the same destination.
    p.maxSpeed = stopped_ ? 0.0f : speed;
    p.maxAcceleration = acceleration;
    p.stoppingDistance = stoppingDistance;
    p.areaMask = areaMask;
    p.avoidOthers = avoidOthers;
    return p;
}

void NavAgent::onEnable() { world().system<NavMesh>().attach(this); }

void NavAgent::onDisable() {
    if (system_) system_->detach(this);
}

bool NavAgent::isOnNavMesh() const {
    return system_ && system_->crowd() && crowdId_ && system_->crowd()->onMesh(crowdId_);
}

bool NavAgent::setDestination(const Vec3& target) {
    if (!isOnNavMesh()) {
        log::warning("NavAgent '" + object().name +
                     "': setDestination needs an enabled agent on the navigation mesh");
        return false;
    }
    return system_->crowd()->setDestination(crowdId_, target);
}

Vec3 NavAgent::destination() const {
    return isOnNavMesh() ? system_->crowd()->destination(crowdId_) : object().position();
}

void NavAgent::resetPath() {
    if (isOnNavMesh()) system_->crowd()->resetPath(crowdId_);
}

bool NavAgent::warp(const Vec3& p) {
    // Asks for less than isOnNavMesh(), because an agent that is off the mesh can be warped back
    // onto it.
    if (!system_ || !system_->crowd() || !crowdId_) return false;
    NavCrowd& c = *system_->crowd();
    // The crowd works on the mesh surface, the object baseOffset above it: with baseOffset 0.5 and
    // p.y 3.0 the crowd gets 2.5, and the 0.5 is added back to the point it chose.
    bool ok = c.warp(crowdId_, p - Vec3{0, baseOffset, 0});
    object().setPosition(ok ? c.position(crowdId_) + Vec3{0, baseOffset, 0} : p);
    lastSeen_ = object().position();
    return ok;
}

bool NavAgent::pathPending() const { return isOnNavMesh() && system_->crowd()->pathPending(crowdId_); }
bool NavAgent::hasPath() const { return isOnNavMesh() && system_->crowd()->hasPath(crowdId_); }

NavPathStatus NavAgent::pathStatus() const {
    // A path still being computed also reads as Invalid here; pathPending() tells the two apart.
    if (!hasPath()) return NavPathStatus::Invalid;
    return system_->crowd()->pathPartial(crowdId_) ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavAgent::remainingDistance() const {
    return isOnNavMesh() ? system_->crowd()->remainingDistance(crowdId_) : 0.0f;
}

Vec3 NavAgent::velocity() const { return isOnNavMesh() ? system_->crowd()->velocity(crowdId_) : Vec3{}; }
Vec3 NavAgent::desiredVelocity() const {
    return isOnNavMesh() ? system_->crowd()->desiredVelocity(crowdId_) : Vec3{};
}

}  // namespace eng
