// Free query functions acting on the current world's physics, and the small result helpers.
#include "engine/physics/Physics.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace eng {

SceneObject* RaycastHit::object() const { return collider ? &collider->object() : nullptr; }

SceneObject* Collision::object() const {
    if (rigidBody) return &rigidBody->object();
    return collider ? &collider->object() : nullptr;
}

namespace Physics {

namespace {
PhysicsWorld* pw() { return PhysicsWorld::current(); }
}  // namespace

bool raycast(const Vec3& o, const Vec3& d, RaycastHit* hit, float maxDistance, LayerMask mask,
             QueryTriggers t) {
    auto* p = pw();
    return p && p->raycast(o, d, hit, maxDistance, mask, t);
}
std::vector<RaycastHit> raycastAll(const Vec3& o, const Vec3& d, float maxDistance, LayerMask mask,
                                   QueryTriggers t) {
    auto* p = pw();
    return p ? p->raycastAll(o, d, maxDistance, mask, t) : std::vector<RaycastHit>{};
}
bool linecast(const Vec3& a, const Vec3& b, RaycastHit* hit, LayerMask mask, QueryTriggers t) {
    auto* p = pw();
    return p && p->linecast(a, b, hit, mask, t);
}
bool sphereCast(const Vec3& o, float r, const Vec3& d, RaycastHit* hit, float maxDistance, LayerMask mask,
                QueryTriggers t) {
    auto* p = pw();
    return p && p->sphereCast(o, r, d, hit, maxDistance, mask, t);
}
std::vector<RaycastHit> sphereCastAll(const Vec3& o, float r, const Vec3& d, float maxDistance,
                                      LayerMask mask, QueryTriggers t) {
    auto* p = pw();
    return p ? p->sphereCastAll(o, r, d, maxDistance, mask, t) : std::vector<RaycastHit>{};
}
bool capsuleCast(const Vec3& p1, const Vec3& p2, float r, const Vec3& d, RaycastHit* hit, float maxDistance,
                 LayerMask mask, QueryTriggers t) {
    auto* p = pw();
    return p && p->capsuleCast(p1, p2, r, d, hit, maxDistance, mask, t);
}
std::vector<Collider*> overlapSphere(const Vec3& c, float r, LayerMask mask, QueryTriggers t) {
    auto* p = pw();
    return p ? p->overlapSphere(c, r, mask, t) : std::vector<Collider*>{};
}
bool checkSphere(const Vec3& c, float r, LayerMask mask, QueryTriggers t) {
    auto* p = pw();
    return p && p->checkSphere(c, r, mask, t);
}
std::vector<Collider*> overlapBox(const Vec3& c, const Vec3& h, const Quat& q, LayerMask mask,
                                  QueryTriggers t) {
    auto* p = pw();
    return p ? p->overlapBox(c, h, q, mask, t) : std::vector<Collider*>{};
}
void ignoreLayerCollision(int a, int b, bool ignore) {
    if (auto* p = pw()) p->ignoreLayerCollision(a, b, ignore);
}
bool getIgnoreLayerCollision(int a, int b) {
    auto* p = pw();
    return p && p->getIgnoreLayerCollision(a, b);
}
Vec3 gravity() {
    auto* p = pw();
    return p ? p->gravity() : Vec3(0, -9.81f, 0);
}
void setGravity(const Vec3& g) {
    if (auto* p = pw()) p->setGravity(g);
}

}  // namespace Physics
}  // namespace eng
