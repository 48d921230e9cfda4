// Orbit camera with obstacle pull-in.
#include "game/player/CameraCollision.h"

#include "engine/core/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/CameraMath.h"
#include "game/player/TouchInputManager.h"

namespace taxi {

// Orbits a camera about a target by touch and draws it closer when a ray from the target meets an
// obstacle. The first frame takes the yaw from the target's heading. After each frame, look input
// or auto-centring changes yaw and pitch, these give an offset, ClampedDistance limits its length,
// and the camera eases to that point.
float CameraCollision::ClampedDistance(bool hit, float hitDistance, float length, float radius, float minD,
                                       float maxD) {
    return hit ? eng::clamp(hitDistance - radius, minD, maxD) : eng::clamp(length, minD, maxD);
}

void CameraCollision::onFirstFrame() {
    if (auto* t = target.get()) yaw_ = cammath::Heading(t->forward());
}

void CameraCollision::onAfterFrame() {
    eng::SceneObject* t = target.get();
    if (!t) return;
    const float dt = time().deltaTime;

    eng::Vec2 d = TouchInputManager::CameraDelta();
    // The squared length is compared, so a delta must exceed 0.1 to count as input.
    if (d.sqrLength() > 0.01f) {
        userControlling_ = true;
        yaw_ += d.x * touchSensitivity;
        pitch_ = eng::clamp(pitch_ - d.y * touchSensitivity, minPitch, maxPitch);
        idleTime_ = 0.0f;
    } else {
        userControlling_ = false;
        idleTime_ += dt;
    }

    if (autoCenter && !userControlling_)
        cammath::AutoCentre(idleTime_, autoCenterDelay, autoCenterSpeed, dt, cammath::Heading(t->forward()),
                            autoCenterPitch, yaw_, pitch_);

    eng::Vec3 dir = cammath::OrbitOffset(pitch_, yaw_, offset);
    float len = dir.length();
    // An offset of no length has no direction: u stays zero, no ray is cast and the wanted point
    // is the target itself.
    eng::Vec3 u = len <= 0.00001f ? eng::Vec3{} : dir / len;
    eng::RaycastHit hit;
    eng::PhysicsWorld* physics = len > 0.00001f ? eng::PhysicsWorld::current() : nullptr;
    bool blocked = physics && physics->raycast(t->position(), u, &hit, len);
    // With the defaults, a hit at 3.2 m gives 2.7 m, and one at 1 m gives 0.5, raised to 2 m. The
    // free offset, about 5.39 m long, is cut to 5 m.
    wantedDistance_ = ClampedDistance(blocked, hit.distance, len, collisionRadius, minDistance, maxDistance);
    eng::Vec3 want = t->position() + u * wantedDistance_;

    eng::Vec3 p = object().position();
    // Each axis is damped separately, with its speed carried to the next frame in velocity_.
    p.x = eng::smoothDamp(p.x, want.x, velocity_.x, smoothTime, dt);
    p.y = eng::smoothDamp(p.y, want.y, velocity_.y, smoothTime, dt);
    p.z = eng::smoothDamp(p.z, want.z, velocity_.z, smoothTime, dt);
    object().setPosition(p);
    object().lookAt(t->position() + eng::Vec3{0.0f, 1.5f, 0.0f});
}

}  // namespace taxi
