// The animator's ragdoll switch: the figure's limb bodies go dynamic and fall, or back to kinematic.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#if TAXI_ANIM_RAGDOLL_BODIES
#include "engine/physics/RigidBody.h"
#endif

namespace eng {

void Animator::setRagdoll(bool on) {
    ragdoll_ = on;
#if TAXI_ANIM_RAGDOLL_BODIES
    // The figure's own body (if any) is the game's to handle; only the limbs below it switch.
    for (RigidBody* body : object().getComponentsInChildren<RigidBody>(true)) {
        if (&body->object() == &object()) continue;
        body->setKinematic(!on);
        if (on) body->wakeUp();
    }
#else
    // Built without the physics bodies: posing stops, but no limb can fall.
    if (on) warnOnce("ragdoll without physics bodies in this build");
#endif
}

}  // namespace eng
