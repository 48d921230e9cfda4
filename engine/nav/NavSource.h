// Marks a scene object's geometry for the navigation mesh: a box (in the object's frame, scaled
// with it) or a list of world-space triangles, with the area it makes ("Walkable", "Road", ...)
// or, with notWalkable, an obstacle that carves the mesh (buildings, walls).
// Read when the NavMesh system bakes; changing it later has no effect until the next bake.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace eng {

class NavGeometry;

class NavSource : public Behaviour {
public:
    enum class Shape { Box, Triangles };

    Shape shape = Shape::Box;
    Vec3 center{};                // box centre in the object's frame
    Vec3 size{1, 1, 1};           // box size in the object's frame (a size.y of 0 makes a flat rectangle)
    std::vector<Vec3> triangles;  // world space, three points a triangle
    std::string area = "Walkable";
    bool notWalkable = false;  // an obstacle, whatever area says

    void setBox(const Vec3& localCenter, const Vec3& localSize);
    void setTriangles(std::vector<Vec3> worldTriangles);

    // Area index this source bakes with; an unknown area name is logged and baked as "Walkable".
    int areaIndex() const;
    // Adds this source's triangles to g; returns how many.
    int contribute(NavGeometry& g) const;
};

}  // namespace eng
