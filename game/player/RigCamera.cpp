// Rig camera poses, their obstacle pull-in, and the brain that blends the real camera between them.
#include "game/player/RigCamera.h"

#include <algorithm>

#include "engine/core/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"
#include "game/player/EnterCar.h"

namespace taxi {

using eng::Vec3;

// Serves both as the point the camera looks at and as the pivot of the obstacle cast, so pulling
// the camera in along that line leaves its rotation correct.
Vec3 RigCamera::lookPoint(const eng::SceneObject& t) const {
    return t.position() + Vec3{0.0f, lookAtHeight, 0.0f};
}

// The offset is added in world axes, so the camera does not swing round when the target turns.
// Without a target the rig keeps its own pose.
void RigCamera::desiredPose(Vec3& position, eng::Quat& rotation) const {
    eng::SceneObject* t = followTarget.get();
    if (!t) {
        position = object().position();
        rotation = object().rotation();
        return;
    }
    position = t->position() + followOffset;
    Vec3 look = lookPoint(*t) - position;
    rotation = look.sqrLength() > 1e-8f ? eng::Quat::lookRotation(look.normalized()) : object().rotation();
}

// Decides whether a collider may pull the camera in. Triggers, characters, the target with its
// children and the car the target sits in are let through; what remains is judged by its width.
bool RigCamera::blocksView(const eng::Collider& c) const {
    if (c.isTrigger()) return false;
    const eng::SceneObject& o = c.object();
    if (o.layer == GameLayers::Player || o.layer == GameLayers::Npc || o.layer == GameLayers::Dead)
        return false;
    if (eng::SceneObject* t = followTarget.get()) {
        if (o.isChildOf(t) || &o == t) return false;
        // In a car the target sits inside its body.
        if (auto* e = t->getComponent<EnterCar>(); e && e->insideCar)
            if (eng::SceneObject* car = e->nearestCar.get(); car && (&o == car || o.isChildOf(car)))
                return false;
    }
    Vec3 lo, hi;
    c.bounds(lo, hi);
    // Compares the wider horizontal side of the bounds and ignores height. With a limit of 0.5, a
    // post 0.3 by 0.3 and 6 tall does not block, while a wall 4 long and 0.2 thick does.
    return std::max(hi.x - lo.x, hi.z - lo.z) >= thinPropWidth;
}

void RigCamera::updatePose(float dt, Vec3& position, eng::Quat& rotation) {
    desiredPose(position, rotation);
    eng::SceneObject* t = followTarget.get();
    if (!avoidObstacles || !t) return;
    const Vec3 pivot = lookPoint(*t);
    const Vec3 d = position - pivot;
    const float wanted = d.length();
    // With the camera on the pivot there is no direction to cast along, and the division below
    // would be by almost zero.
    if (wanted < 1e-4f) return;
    const Vec3 u = d / wanted;

    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return;
    // Starts at the full distance and shrinks to the nearest blocking hit: wanted 5 with hits at 3
    // and 4 gives 3. A hit closer than minObstacleDistance counts as that distance.
    float allowed = wanted;
    for (const eng::RaycastHit& h :
         physics->sphereCastAll(pivot, obstacleRadius, u, wanted, obstacleLayers, eng::QueryTriggers::Ignore))
        if (h.collider && blocksView(*h.collider))
            allowed = std::min(allowed, std::max(h.distance, minObstacleDistance));
    // In at once (never a frame inside a wall), out gently (no pumping at a corner).
    if (distance_ < 0.0f || allowed < distance_)
        distance_ = allowed;
    else
        distance_ = std::min(allowed, distance_ + easeOutSpeed * dt);
    // A negative distance_ means none is stored yet and takes the allowed one directly. Easing out
    // from 2 toward 5 at speed 4 with dt = 0.02 gives 2.08 this frame.
    position = pivot + u * distance_;
}

// Of equal priorities the first one found wins, since a later rig must be strictly higher. Returns
// null when no rig is enabled, and the real camera then stays where it is.
RigCamera* CameraRigBrain::activeRigCamera() const {
    RigCamera* best = nullptr;
    for (RigCamera* r : world().instances<RigCamera>())
        if (r->isActiveAndEnabled() && (!best || r->priority > best->priority)) best = r;
    return best;
}

void CameraRigBrain::onAfterFrame() {
    RigCamera* rig = activeRigCamera();
    if (!rig) return;
    if (rig != current_.get()) {
        bool first = !current_;
        current_ = rig;
        // The blend starts from the camera's actual pose, not the old rig's, so a switch in the
        // middle of a blend continues without a jump. The first rig is taken at once, with no
        // blend.
        fromPos_ = object().position();
        fromRot_ = object().rotation();
        blendLeft_ = first ? 0.0f : blendTime;
    }
    eng::Vec3 p;
    eng::Quat q;
    // Asked again each frame during a blend, so the camera heads for the rig's current pose while
    // the target moves.
    rig->updatePose(time().deltaTime, p, q);
    // Rig cameras keep their own objects at the pose, so scripts can read where each one looks.
    rig->object().setPositionAndRotation(p, q);
    if (blendLeft_ > 0.0f && blendTime > 0.0f) {
        blendLeft_ -= time().deltaTime;
        float t = eng::clamp01(1.0f - blendLeft_ / blendTime);
        // Smooth start and end of the blend.
        t = t * t * (3.0f - 2.0f * t);
        p = eng::Vec3::lerp(fromPos_, p, t);
        q = eng::Quat::slerp(fromRot_, q, t);
    } else {
        blendLeft_ = 0.0f;
    }
    object().setPositionAndRotation(p, q);
}

}  // namespace taxi
