// Results of navigation mesh queries: a sampled point and a path.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavAreas.h"

namespace eng {

// A point found on the navigation mesh.
struct NavHit {
    bool hit = false;
    Vec3 position{};
    float distance = std::numeric_limits<float>::infinity();  // from the query point, metres
    int area = -1;                                            // area index of the polygon
    NavAreaMask mask = 0;                                     // that area's bit (NavAreas::bit(area))
};

enum class NavPathStatus { Complete = 0, Partial = 1, Invalid = 2 };

// A straightened path: the corners from start to end (both included).
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;
    float length() const {
        float l = 0;
        for (size_t i = 1; i < corners.size(); ++i) l += Vec3::distance(corners[i - 1], corners[i]);
        return l;
    }
    void clear() {
        status = NavPathStatus::Invalid;
        corners.clear();
    }
};

}  // namespace eng
