// A half-line: an origin and a unit direction.
#pragma once

#include "engine/core/Math.h"

namespace eng {

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Ray() = default;
    Ray(const Vec3& o, const Vec3& d) : origin(o), direction(d.normalized()) {}
    Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
