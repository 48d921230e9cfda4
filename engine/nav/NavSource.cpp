// Geometry marked for the navigation mesh.
#include "engine/nav/NavSource.h"

#include "engine/core/Log.h"
#include "engine/nav/NavAreas.h"
#include "engine/nav/NavGeometry.h"
#include "engine/scene/SceneObject.h"

namespace eng {

// Holds one shape, a box or a triangle list, and at bake time resolves its area and adds the shape
// to the geometry.
void NavSource::setBox(const Vec3& localCenter, const Vec3& localSize) {
    shape = Shape::Box;
    center = localCenter;
    size = localSize;
}

void NavSource::setTriangles(std::vector<Vec3> worldTriangles) {
    shape = Shape::Triangles;
    triangles = std::move(worldTriangles);
}

int NavSource::areaIndex() const {
    // Tested first, so an obstacle's area name is neither looked up nor warned about.
    if (notWalkable) return NavAreas::NotWalkable;
    int i = NavAreas::find(area);
    if (i < 0) {
        log::warning("NavSource '" + object().name + "': unknown area '" + area + "', baked as Walkable");
        return NavAreas::Walkable;
    }
    return i;
}

int NavSource::contribute(NavGeometry& g) const {
    // Counted as a difference because rejected triangles add nothing: a solid box normally gives
    // 10, a flat one 2.
    int before = g.triangleCount();
    int a = areaIndex();
    if (shape == Shape::Box)
        g.addBox(object().localToWorld(), center, size, a);
    else
        g.addTriangles(triangles, a);
    return g.triangleCount() - before;
}

}  // namespace eng
