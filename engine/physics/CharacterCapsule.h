// A character controller: an upright capsule moved by displacements with collide-and-slide. It
// climbs steps up to stepOffset, walks slopes up to slopeLimit degrees, slides along walls and
// reports whether it stands on the ground. It is an immovable obstacle for bodies and is found by
// queries like any collider. Gravity is the caller's business (move down each frame).
#pragma once

#include <cstdint>

#include "engine/physics/Collider.h"

namespace eng {

enum CollisionFlags : uint32_t {
    CollidedNone = 0,
    CollidedSides = 1,
    CollidedAbove = 2,
    CollidedBelow = 4,
};

class CharacterCapsule : public Collider {
public:
    CharacterCapsule();
    CharacterCapsule(const CharacterCapsule& o);
    ShapeKind kind() const override { return ShapeKind::Capsule; }

    float radius() const { return radius_; }
    void setRadius(float r);
    // Total height including the caps (at least twice the radius).
    float height() const { return height_; }
    void setHeight(float h);
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.02f;   // gap kept to surfaces
    float minMoveDistance = 0.0f;

    // Moves by the displacement (world space); returns what was touched. Non-finite input is
    // refused with a log line.
    uint32_t move(const Vec3& displacement);
    // Moves by velocity x the current frame time (or physics step).
    uint32_t simpleMove(const Vec3& velocity);
    bool isGrounded() const { return grounded_; }
    uint32_t collisionFlags() const { return flags_; }
    // Displacement of the last move divided by its frame time.
    Vec3 velocity() const { return velocity_; }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool grounded_ = false;
    uint32_t flags_ = CollidedNone;
    Vec3 velocity_{};
    float fallSpeed_ = 0.0f;  // simpleMove's own gravity
};

}  // namespace eng
