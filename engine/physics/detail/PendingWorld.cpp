// The query-only Bullet world of colliders waiting for the next step.
#include "engine/physics/detail/PendingWorld.h"

namespace eng::detail {

namespace {
btDefaultCollisionConstructionInfo smallPools() {
    // A handful of objects at a time, and the contact tests of single queries.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
}
}  // namespace

PendingWorld::PendingWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>(smallPools())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      pairs_(std::make_unique<btNullPairCache>()),
      broadphase_(std::make_unique<btDbvtBroadphase>(pairs_.get())),
      world_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), config_.get())) {}

PendingWorld::~PendingWorld() {
    // Objects belong to the collider records; take them out before the world goes.
    while (world_->getNumCollisionObjects() > 0)
        world_->removeCollisionObject(
            world_->getCollisionObjectArray()[world_->getNumCollisionObjects() - 1]);
}

}  // namespace eng::detail
