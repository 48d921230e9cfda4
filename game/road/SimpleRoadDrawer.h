// SimpleRoadDrawer: a flat ribbon of fixed width through local control points, built while
// authoring the city. The built arrays are kept in `mesh` for the renderer.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "game/road/RoadMeshData.h"

namespace taxi {

class SimpleRoadDrawer : public eng::Behaviour {
public:
    std::vector<eng::Vec3> controlPoints;
    float roadWidth = 8.0f;
    float textureTiling = 5.0f;
    RoadMeshData mesh;  // the last BuildRoad result

    eng::Vec3 GetTangent(int i) const { return GetTangent(controlPoints, i); }
    // With more than 1 control point, builds the mesh into `mesh`; false otherwise.
    bool BuildRoad();

    static eng::Vec3 GetTangent(const std::vector<eng::Vec3>& pts, int i);
    // Two vertices per point (right, left) and two triangles per segment.
    static RoadMeshData BuildMesh(const std::vector<eng::Vec3>& pts, float roadWidth, float textureTiling);
};

}  // namespace taxi
