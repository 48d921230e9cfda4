// One control point of a Road: centre-line point, width, lift and shoulder.
#pragma once

#include "engine/core/Math.h"

namespace taxi {

struct RoadPoint {
    eng::Vec3 position;          // centre-line point, in the road object's local frame
    float width = 8.0f;          // road surface width, m
    float heightOffset = 0.0f;   // lift of the surface above position, along up, m
    float shoulderWidth = 2.0f;  // extra width on each side for the shoulder, m

    RoadPoint() = default;
    explicit RoadPoint(const eng::Vec3& p) : position(p) {}
};

}  // namespace taxi
