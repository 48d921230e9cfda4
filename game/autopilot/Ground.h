// The bot plans on the ground plane: heights play no part in its routes and aims.
#pragma once

#include "engine/core/Math.h"

namespace taxi::autopilot {

inline eng::Vec3 flat(eng::Vec3 v) {
    v.y = 0.0f;
    return v;
}

// The ground direction a quarter turn right of `d`.
inline eng::Vec3 rightOf(const eng::Vec3& d) { return eng::Vec3::cross(eng::Vec3::up(), d); }

}  // namespace taxi::autopilot
