// What a collision-begin notification tells a behaviour: the other collider, its body and object,
// the relative velocity at first contact and the contact points.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
    Vec3 point;               // world position of the contact
    Vec3 normal;              // world normal, pointing from the other collider toward this one
    float separation = 0.0f;  // negative when penetrating
};

struct Collision {
    Collider* collider = nullptr;      // the other collider
    RigidBody* rigidBody = nullptr;    // the other collider's body (null for static geometry)
    Collider* thisCollider = nullptr;  // our own collider that was touched
    // Velocity of the other side relative to ours at the first contact (measured before the step
    // that resolved the impact), in m/s; its length is the impact speed.
    Vec3 relativeVelocity;
    Vec3 impulse;  // total impulse the solver applied on this step, N*s
    std::vector<ContactPoint> contacts;

    // The other side's object: its body's object when it has a body, else the collider's own.
    SceneObject* object() const;
};

}  // namespace eng
