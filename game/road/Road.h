// Road: a ribbon mesh with shoulders through a list of RoadPoints, built while authoring the city.
// At run time nothing rebuilds it; the built arrays are kept in `mesh` for the renderer.
#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "game/road/RoadMeshData.h"
#include "game/road/RoadPoint.h"

namespace taxi {

class Road : public eng::Behaviour {
public:
    std::vector<RoadPoint> points;
    RoadMeshData mesh;  // the last BuildRoad result

    // points[i].position lifted by its heightOffset.
    eng::Vec3 GetPoint(int i) const { return GetPoint(points, i); }
    // Unit direction along the centre line at point i; +Z with fewer than 2 points; zero where
    // neighbouring points coincide.
    eng::Vec3 GetTangent(int i) const { return GetTangent(points, i); }
    // With at least 2 points, builds the mesh into `mesh`; false (mesh untouched) otherwise.
    bool BuildRoad();

    static eng::Vec3 GetPoint(const std::vector<RoadPoint>& pts, int i);
    static eng::Vec3 GetTangent(const std::vector<RoadPoint>& pts, int i);
    // Four vertices per point (right and left road edge, right and left shoulder edge) and four
    // triangles per segment; empty with fewer than 2 points.
    static RoadMeshData BuildMesh(const std::vector<RoadPoint>& pts);
};

}  // namespace taxi
