// Base of every collider: a shape attached to a scene object. A collider belongs to the nearest
// enabled RigidBody on its own object or an ancestor (the body's compound shape); without one it
// is static geometry. Triggers report overlaps instead of colliding. Filtering follows the object's
// layer and the layer collision matrix of the PhysicsWorld.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Layers.h"

namespace eng {

class RigidBody;
class PhysicsWorld;
namespace detail {
struct ColliderRec;
struct PhysicsImpl;
}  // namespace detail

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

class Collider : public Behaviour {
public:
    Collider() = default;
    // Copies settings only; the clone makes its own physics objects when it is enabled.
    Collider(const Collider& o)
        : Behaviour(o), isTrigger_(o.isTrigger_), center_(o.center_), excludeLayers_(o.excludeLayers_) {}
    ~Collider() override;

    virtual ShapeKind kind() const = 0;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    // Centre of the shape in the object's local frame (scaled by the object's scale).
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    // Layers this collider never touches, whatever the layer matrix says: no contacts and no
    // trigger overlaps with them (for a collider of a body, the whole body); a character capsule
    // moves through it and a wheel does not stand on it. Scene queries do not look at it. Empty by
    // default.
    LayerMask excludeLayers() const { return excludeLayers_; }
    void setExcludeLayers(LayerMask layers);

    // The body this collider belongs to, or null for static geometry.
    RigidBody* attachedRigidBody() const;
    // World-space bounds of the shape (zero box while not enabled).
    void bounds(Vec3& outMin, Vec3& outMax) const;
    // Nearest point of the shape to p (p itself when inside); only boxes, spheres and capsules.
    Vec3 closestPoint(const Vec3& p) const;

    void onEnable() override;
    void onDisable() override;

    detail::ColliderRec* record() const { return rec_; }

protected:
    // A setting changed: the physics objects are rebuilt before the next step or query.
    void settingsChanged();

private:
    friend class PhysicsWorld;
    friend struct detail::ColliderRec;
    friend struct detail::PhysicsImpl;
    bool isTrigger_ = false;
    Vec3 center_{};
    LayerMask excludeLayers_ = 0;
    detail::ColliderRec* rec_ = nullptr;
};

}  // namespace eng
