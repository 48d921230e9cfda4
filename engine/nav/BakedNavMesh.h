// A tiled navigation mesh baked from triangles with Recast, queried with Detour. Pure: no scene.
// Baking splits the ground into square tiles (tileSize cells a side) built independently, in
// parallel worker threads when more than one core is there; the result does not depend on them.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/nav/NavAreas.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavTypes.h"

namespace eng {

// Bake settings, in metres and degrees. The defaults suit people on a city's pavements.
struct NavBakeSettings {
    float cellSize = 0.3f;         // horizontal voxel size; finer is slower (time grows with 1/cs²)
    float cellHeight = 0.1f;       // vertical voxel size; small enough to tell a 0.15 m kerb
    float agentHeight = 1.8f;      // clearance needed above a walkable surface
    float agentRadius = 0.3f;      // the mesh keeps this far from walls and obstacles
    float agentMaxClimb = 0.4f;    // highest step walked up or down
    float agentMaxSlope = 45.0f;   // steepest walkable slope
    int tileSize = 128;            // cells per tile side (38.4 m with the default cell size)
    float regionMinSize = 2.0f;    // metres²: smaller islands are dropped
    float regionMergeSize = 6.0f;  // metres²: smaller regions merge into neighbours
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;          // cells
    float detailSampleDistance = 6.0f;  // cells
    float detailSampleMaxError = 1.0f;  // cells
    int workerThreads = 0;              // 0: one per usable core, at most 8; 1: bake on the calling thread
    bool background = false;            // the workers give way to the game thread (frames go on meanwhile)
};

struct NavBakeStats {
    int tilesX = 0, tilesZ = 0;
    int tilesWithPolygons = 0;
    int polygons = 0;
    int inputTriangles = 0;
    int failedTiles = 0;
};

class BakedNavMesh {
public:
    ~BakedNavMesh();
    BakedNavMesh(const BakedNavMesh&) = delete;
    BakedNavMesh& operator=(const BakedNavMesh&) = delete;

    // Null (with a log line) when the geometry is empty, the settings are unusable or nothing
    // walkable came out.
    static std::unique_ptr<BakedNavMesh> bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                                              NavBakeStats* stats = nullptr);

    const NavBakeSettings& settings() const { return settings_; }
    const NavBakeStats& stats() const { return stats_; }

    // The nearest point of the mesh within maxDistance (3D) of p, over the areas in mask.
    bool samplePosition(const Vec3& p, float maxDistance, NavAreaMask mask, NavHit& hit) const;
    // A path over the areas in mask. Start and end are snapped onto the mesh from up to
    // snapDistance away; an unreachable end gives a Partial path to the nearest reachable point.
    NavPathStatus calculatePath(const Vec3& from, const Vec3& to, NavAreaMask mask, NavPath& path,
                                float snapDistance = 2.0f) const;
    // Walks the mesh surface from 'from' toward 'to'; true and the point where it stops when an
    // edge of the mesh is in the way.
    bool raycast(const Vec3& from, const Vec3& to, NavAreaMask mask, NavHit& hit) const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    friend class NavBakeCache;  // builds a mesh from its stored tiles
    BakedNavMesh();
    std::unique_ptr<Impl> impl_;
    NavBakeSettings settings_;
    NavBakeStats stats_;
};

}  // namespace eng
