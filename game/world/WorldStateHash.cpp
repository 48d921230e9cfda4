// Hash of the world's state.
#include "game/world/WorldStateHash.h"

#include "engine/core/StateHash.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/progress/GameManager.h"

namespace taxi {

// Folds the state into one accumulator in three steps: bodies scene by scene, then the player,
// then the progress record. An absent part adds nothing and leaves no marker.
uint64_t worldStateHash(eng::World& world) {
    eng::StateHash h;
    for (eng::Scene* s : {&world.activeScene(), &world.persistentScene()})
        for (eng::SceneObject* o : s->objects()) {
            if (!o->activeInHierarchy()) continue;
            eng::RigidBody* rb = o->getComponent<eng::RigidBody>();
            if (!rb) continue;
            h.add(o->name);
            h.add(o->position());
            h.add(o->rotation());
            h.add(rb->velocity());
            h.add(rb->angularVelocity());
        }
    // Found by tag, so the pose counts even when the player has no rigid body and the loop above
    // skipped it.
    if (eng::SceneObject* p = world.findWithTag("Player")) {
        h.add(p->position());
        h.add(p->rotation());
    }
    // Both the manager and its data may be null; the hash then covers the scenes alone.
    if (GameManager* gm = GameManager::Instance.get(); gm && gm->Data) {
        h.add(gm->Data->coins);
        h.add(gm->Data->currentXP);
        h.add(gm->Data->totalXPEarned);
    }
    return h.value();
}

}  // namespace taxi
