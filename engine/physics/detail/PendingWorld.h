// A Bullet collision world of its own for the colliders a step has not placed yet, so that the
// queries Bullet answers (capsule casts, box overlaps, the comparison backend) see them as the
// fast path does, while the simulated world stays exactly as the steps left it.
#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>

namespace eng::detail {

class PendingWorld {
public:
    PendingWorld();
    ~PendingWorld();
    PendingWorld(const PendingWorld&) = delete;
    PendingWorld& operator=(const PendingWorld&) = delete;

    void add(btCollisionObject* o) { world_->addCollisionObject(o); }
    void remove(btCollisionObject* o) { world_->removeCollisionObject(o); }
    bool empty() const { return world_->getNumCollisionObjects() == 0; }
    btCollisionWorld& world() { return *world_; }

private:
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btNullPairCache> pairs_;  // only queried, never stepped: no pairs kept
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
};

}  // namespace eng::detail
