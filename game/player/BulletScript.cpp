// Projectile push and self-destruction.
#include "game/player/BulletScript.h"

#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi {

// Pushes the object once along its own up axis and removes it after 5 s, or sooner if something
// enters its trigger.
void BulletScript::onFirstFrame() {
    world().destroy(&object(), 5.0f);
    if (auto* rb = object().getComponent<eng::RigidBody>()) rb->addForce(object().up() * speed);
}

void BulletScript::onTriggerEnter(eng::Collider&) { world().destroy(&object()); }

}  // namespace taxi
