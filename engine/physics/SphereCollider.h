// A sphere collider; the radius grows with the largest axis of the object's scale.
#pragma once

#include "engine/physics/Collider.h"

namespace eng {

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider& o) = default;
    ShapeKind kind() const override { return ShapeKind::Sphere; }
    float radius() const { return radius_; }
    void setRadius(float r);

private:
    float radius_ = 0.5f;
};

}  // namespace eng
