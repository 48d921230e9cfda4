// The small helpers of query and collision results.
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace eng {

SceneObject* RaycastHit::object() const { return collider ? &collider->object() : nullptr; }

SceneObject* Collision::object() const {
    if (rigidBody) return &rigidBody->object();
    return collider ? &collider->object() : nullptr;
}

}  // namespace eng
