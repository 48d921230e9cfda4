// A box collider: size is the full edge length in the object's local frame.
#pragma once

#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider& o) = default;
    ShapeKind kind() const override { return ShapeKind::Box; }
    Vec3 size() const { return size_; }
    void setSize(const Vec3& s);

private:
    Vec3 size_{1, 1, 1};
};

}  // namespace eng
