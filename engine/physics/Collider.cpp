// Collider base: registration with the physics world and the shared settings.
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/scene/SceneObject.h"

namespace eng {

Collider::~Collider() {
    if (rec_) rec_->impl->removeCollider(rec_);
}

void Collider::onEnable() {
    if (!rec_) rec_ = world().system<PhysicsWorld>().impl().addCollider(this);
}

void Collider::onDisable() {
    if (rec_) rec_->impl->removeCollider(rec_);
}

void Collider::settingsChanged() {
    if (rec_) rec_->impl->requestResolve(*rec_);
}

void Collider::setTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    settingsChanged();
}

void Collider::setCenter(const Vec3& c) {
    if (!c.isFinite()) return;
    center_ = c;
    settingsChanged();
}

void Collider::setExcludeLayers(LayerMask layers) {
    if (excludeLayers_ == layers) return;
    excludeLayers_ = layers;
    settingsChanged();  // rebuilt, so the pairs it already has are filtered again
}

RigidBody* Collider::attachedRigidBody() const {
    if (!rec_) return nullptr;
    // Waiting to be placed: the body the next step attaches it to.
    const detail::BodyRec* b = rec_->needsResolve ? rec_->impl->bodyFor(*rec_) : rec_->body;
    return b ? b->comp : nullptr;
}

void Collider::bounds(Vec3& outMin, Vec3& outMax) const {
    if (!rec_ || !rec_->valid) {
        outMin = outMax = Vec3{};
        return;
    }
    if (rec_->needsResolve) rec_->impl->prepareQueries();
    outMin = rec_->q.bounds.min;
    outMax = rec_->q.bounds.max;
}

Vec3 Collider::closestPoint(const Vec3& p) const {
    if (!rec_ || !rec_->valid) return p;
    if (rec_->needsResolve) rec_->impl->prepareQueries();
    return detail::closestPoint(rec_->q, p);
}

}  // namespace eng
