// Path: marks a waypoint root and lists its children for the editor line through them.
// Game logic reads nothing from it; drivers use it only to find the root when no waypoint is
// found by name.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace taxi {

class Path : public eng::Behaviour {
public:
    eng::Color lineColor{0, 1, 0, 1};
    std::vector<eng::Ref<eng::SceneObject>> nodes;

    // Refills nodes with the root's children in child order (done before every editor draw).
    void RefreshNodes();
    // The editor line: the children's positions in child order (refreshes nodes first).
    std::vector<eng::Vec3> LinePoints();
};

}  // namespace taxi
