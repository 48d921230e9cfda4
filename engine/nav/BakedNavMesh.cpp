// Tiled Recast bake and Detour queries.
#include "engine/nav/BakedNavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/WorkerThreads.h"
#include "engine/nav/BakedNavMeshImpl.h"

namespace eng {

// Bakes level triangles into a tiled Detour mesh and answers nearest-point, path and straight-line
// queries on it. bake lays a tile grid over the bounds, sorts triangles into tiles, lets workers
// run buildTile on each, then adds the finished tiles to the mesh on the calling thread and
// creates the query object. Queries work only on a mesh that bake has filled; each turns its area
// mask into a filter with makeFilter and snaps its start to a polygon. They share one
// dtNavMeshQuery, whose search state changes during calls, so queries on one mesh must not run at
// the same time.
BakedNavMesh::Impl::~Impl() {
    // The query points into the mesh, so it goes first. Both calls accept null, which covers a
    // bake that stopped halfway.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
}

// Only the low 16 bits of the mask count, because Detour's polygon flags are 16 bits wide. A
// polygon passes when its flag, set in buildTile, is in the mask. Costs are read on each call, so
// a changed area cost applies from the next query without a new bake.
void BakedNavMesh::Impl::makeFilter(NavAreaMask mask, dtQueryFilter& f) {
    f.setIncludeFlags(static_cast<unsigned short>(mask & 0xFFFFu));
    f.setExcludeFlags(0);
    for (int i = 0; i < kMaxNavAreas; ++i) f.setAreaCost(detourAreaOf(i), NavAreas::cost(i));
}

// Leaves query null, which makes every query method give up early until bake has filled the
// object.
BakedNavMesh::BakedNavMesh() : impl_(std::make_unique<Impl>()) {}
BakedNavMesh::~BakedNavMesh() = default;

namespace {

// Null data with failed false means the tile has nothing to walk on, which is no error. Non-null
// data is a Detour allocation that must either be handed to the mesh or released with dtFree.
struct TileResult {
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    bool failed = false;
};

// Everything the tile workers share, read-only.
struct BakeJob {
    rcConfig base{};
    // Borrowed, so the geometry must stay unchanged until the workers have been joined.
    const NavGeometry* geometry = nullptr;
    std::vector<unsigned char> triAreas;     // Recast area id per triangle
    std::vector<std::vector<int>> tileTris;  // triangle indices overlapping each tile (with border)
    // Minimum corner of the whole grid; its y is also the floor of each tile.
    float origin[3]{};
    float boundsMaxY = 0;
    int tilesX = 0, tilesZ = 0;
    // Side of one tile in world units, without its border.
    float tileWorld = 0;
    NavBakeSettings settings;
};

// Frees Recast's intermediate structures whatever way a tile build ends.
struct TileScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~TileScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Runs the Recast steps for one tile: voxels, walkable filtering, regions, contours, polygons,
// then Detour data. It only reads the job and keeps its working data local, so several threads can
// call it at once.
TileResult buildTile(const BakeJob& job, int tx, int tz) {
    TileResult out;
    const std::vector<int>& tris = job.tileTris[tz * job.tilesX + tx];
    if (tris.empty()) return out;

    rcConfig cfg = job.base;
    // Each tile is built with a border of extra cells around it. With cell size 0.3, 64-cell tiles
    // and a border of 5, tile 1 covers 19.2 to 38.4 from the origin but is voxelized from 17.7 to
    // 39.9, which is the 74 cells of cfg.width.
    cfg.bmin[0] = job.origin[0] + tx * job.tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmin[1] = job.origin[1];
    cfg.bmin[2] = job.origin[2] + tz * job.tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = job.origin[0] + (tx + 1) * job.tileWorld + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = job.boundsMaxY;
    cfg.bmax[2] = job.origin[2] + (tz + 1) * job.tileWorld + cfg.borderSize * cfg.cs;

    // Built with logging and timers off, and one per tile so that threads share no context.
    rcContext ctx(false);
    TileScratch s;
    s.solid = rcAllocHeightfield();
    if (!s.solid ||
        !rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        out.failed = true;
        return out;
    }
    const std::vector<float>& verts = job.geometry->vertices();
    const std::vector<int>& all = job.geometry->indices();
    std::vector<int> localTris;
    std::vector<unsigned char> localAreas;
    localTris.reserve(tris.size() * 3);
    localAreas.reserve(tris.size());
    // Recast wants a packed triangle list with one area per triangle, so entry i of localAreas
    // must describe indices 3i to 3i + 2 of localTris.
    for (int t : tris) {
        localTris.insert(localTris.end(), all.begin() + t * 3, all.begin() + t * 3 + 3);
        localAreas.push_back(job.triAreas[t]);
    }
    // Merge threshold 0: where surfaces meet, the higher one decides the area; exact ties go to
    // the higher area id.
    if (!rcRasterizeTriangles(&ctx, verts.data(), job.geometry->vertexCount(), localTris.data(),
                              localAreas.data(), static_cast<int>(localAreas.size()), *s.solid, 0)) {
        out.failed = true;
        return out;
    }
    // This filter can make low steps walkable again, so it has to run before the ledge filter,
    // which then has the last word on them.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);

    s.chf = rcAllocCompactHeightfield();
    if (!s.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid, *s.chf)) {
        out.failed = true;
        return out;
    }
    rcFreeHeightField(s.solid);
    // The compact heightfield replaces this one, so it is freed early to save memory; the null
    // keeps TileScratch from freeing it twice.
    s.solid = nullptr;
    // Pulls walkable cells back from walls and edges by the agent's radius, so later queries can
    // treat the agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.chf)) {
        out.failed = true;
        return out;
    }
    // Rasterizing only surfaces leaves floors inside closed boxes; clear the insides of solids,
    // keeping their tops (a floor within one climb of the top is the top itself).
    const float climb = job.settings.agentMaxClimb > 2 * cfg.ch ? job.settings.agentMaxClimb : 2 * cfg.ch;
    for (const NavGeometry::Solid& so : job.geometry->solids()) {
        // Footprints are flat, so their y is world z and is compared with index 2 of the tile
        // bounds.
        if (so.max.x < cfg.bmin[0] || so.min.x > cfg.bmax[0] || so.max.y < cfg.bmin[2] ||
            so.min.y > cfg.bmax[2])
            continue;
        // With a top at 2.0 and a climb of 0.5, floors up to 1.5 are cleared and the top stays.
        // For a solid marked not walkable the range reaches one cell above the top, so the top
        // goes too.
        float hmax = so.notWalkable ? so.maxY + cfg.ch : so.maxY - climb;
        // A walkable solid lower than the climb has no inside left to clear.
        if (hmax < so.minY) continue;
        std::vector<float> poly;
        for (Vec2 p : so.footprint) {
            poly.push_back(p.x);
            poly.push_back(so.minY);
            poly.push_back(p.y);
        }
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(so.footprint.size()), so.minY - cfg.ch, hmax,
                             RC_NULL_AREA, *s.chf);
    }
    // The region step reads the distance field, so this order is fixed. Border cells get no
    // polygons of their own; they only let the tile see its surroundings.
    if (!rcBuildDistanceField(&ctx, *s.chf) ||
        !rcBuildRegions(&ctx, *s.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        out.failed = true;
        return out;
    }
    s.cset = rcAllocContourSet();
    if (!s.cset || !rcBuildContours(&ctx, *s.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.cset)) {
        out.failed = true;
        return out;
    }
    // No contours means nothing walkable is left, so the tile is empty and not failed.
    if (s.cset->nconts == 0) return out;
    s.pmesh = rcAllocPolyMesh();
    if (!s.pmesh || !rcBuildPolyMesh(&ctx, *s.cset, cfg.maxVertsPerPoly, *s.pmesh)) {
        out.failed = true;
        return out;
    }
    s.dmesh = rcAllocPolyMeshDetail();
    if (!s.dmesh || !rcBuildPolyMeshDetail(&ctx, *s.pmesh, *s.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *s.dmesh)) {
        out.failed = true;
        return out;
    }
    if (s.pmesh->npolys == 0) return out;
    // Detour stores polygons with a fixed number of vertex slots, so larger ones cannot be
    // converted.
    if (cfg.maxVertsPerPoly > DT_VERTS_PER_POLYGON) {
        out.failed = true;
        return out;
    }
    std::vector<unsigned short> flags(s.pmesh->npolys);
    for (int i = 0; i < s.pmesh->npolys; ++i) {
        unsigned char a = s.pmesh->areas[i];
        // One flag bit per area is what makeFilter's mask is tested against. A null area gets 0,
        // which no mask can match.
        flags[i] = a == RC_NULL_AREA ? 0 : static_cast<unsigned short>(NavAreas::bit(areaIndexOf(a)));
    }
    // Zeroed first, so the fields not set below, such as off-mesh connections, count as absent.
    dtNavMeshCreateParams p{};
    p.verts = s.pmesh->verts;
    p.vertCount = s.pmesh->nverts;
    p.polys = s.pmesh->polys;
    p.polyAreas = s.pmesh->areas;
    p.polyFlags = flags.data();
    p.polyCount = s.pmesh->npolys;
    p.nvp = s.pmesh->nvp;
    p.detailMeshes = s.dmesh->meshes;
    p.detailVerts = s.dmesh->verts;
    p.detailVertsCount = s.dmesh->nverts;
    p.detailTris = s.dmesh->tris;
    p.detailTriCount = s.dmesh->ntris;
    // These three are in world units, unlike the cell counts of the same name in cfg.
    p.walkableHeight = job.settings.agentHeight;
    p.walkableRadius = job.settings.agentRadius;
    p.walkableClimb = job.settings.agentMaxClimb;
    p.tileX = tx;
    // Detour's tile y runs along world z.
    p.tileY = tz;
    p.tileLayer = 0;
    // Taken from the polygon mesh and not from cfg, whose bounds still include the border.
    rcVcopy(p.bmin, s.pmesh->bmin);
    rcVcopy(p.bmax, s.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
        out.failed = true;
        return out;
    }
    out.polygons = s.pmesh->npolys;
    return out;
}

// Smallest b for which 2^b is at least n: 1 gives 0, 5 gives 3, 4096 gives 12.
int bitsFor(int n) {
    int b = 0;
    while ((1 << b) < n) ++b;
    return b;
}

}  // namespace

// Blocks until all tiles are built, even with the background setting, and returns null when there
// is no usable mesh. The early exits for empty geometry or bad settings leave statsOut untouched.
std::unique_ptr<BakedNavMesh> BakedNavMesh::bake(const NavGeometry& geometry,
                                                 const NavBakeSettings& settingsIn, NavBakeStats* statsOut) {
    NavBakeSettings st = settingsIn;
    if (geometry.empty()) {
        log::warning("NavMesh: nothing to bake (no triangles)");
        return nullptr;
    }
    // The comparisons are written negated so that NaN fails them too.
    if (!(st.cellSize > 0.01f) || !(st.cellHeight > 0.01f) || !(st.agentHeight > 0) ||
        !(st.agentRadius >= 0) || !(st.agentMaxClimb >= 0) || st.tileSize < 16) {
        log::error("NavMesh: unusable bake settings");
        return nullptr;
    }
    Vec3 bmin, bmax;
    geometry.bounds(bmin, bmax);
    // Room above the highest surface for the clearance test.
    bmax.y += st.agentHeight;

    BakeJob job;
    job.settings = st;
    job.geometry = &geometry;
    rcConfig& c = job.base;
    c.cs = st.cellSize;
    c.ch = st.cellHeight;
    c.walkableSlopeAngle = st.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
    // more able than asked. With cells 0.3 wide and 0.2 high, height 1.9 gives 10, climb 0.5 gives
    // 2 and radius 0.5 gives 2.
    c.walkableHeight = static_cast<int>(std::ceil(st.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(st.agentMaxClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / c.cs));
    c.maxEdgeLen = static_cast<int>(st.edgeMaxLength / c.cs);
    c.maxSimplificationError = st.edgeMaxError;
    // Region sizes come as world areas, so they are divided by the area of a cell: 2 / 0.09 gives
    // 22 cells.
    c.minRegionArea = static_cast<int>(st.regionMinSize / (c.cs * c.cs));
    c.mergeRegionArea = static_cast<int>(st.regionMergeSize / (c.cs * c.cs));
    c.maxVertsPerPoly = 6;
    // Must exceed the erosion radius, or the edge of the voxelized area would eat into the tile
    // itself and leave gaps between neighbours.
    c.borderSize = c.walkableRadius + 3;
    c.detailSampleDist = st.detailSampleDistance < 0.9f ? 0 : c.cs * st.detailSampleDistance;
    c.detailSampleMaxError = c.ch * st.detailSampleMaxError;

    // Tile grid; grow the tiles when the polygon reference bits would not fit (22 bits of tile and
    // polygon index in 32-bit references, at least 10 polygon bits).
    int gw = 0, gh = 0;
    int tileSize = st.tileSize;
    // A 10000x10000 cell grid with 64-cell tiles has 157x157 tiles and needs 15 bits; 128 needs
    // 13, and 256 gives 40x40 tiles and 11 bits, so the loop stops there.
    for (;;) {
        rcCalcGridSize(&bmin.x, &bmax.x, c.cs, &gw, &gh);
        job.tilesX = std::max(1, (gw + tileSize - 1) / tileSize);
        job.tilesZ = std::max(1, (gh + tileSize - 1) / tileSize);
        if (bitsFor(job.tilesX * job.tilesZ) <= 12) break;
        tileSize *= 2;
    }
    c.tileSize = tileSize;
    c.width = tileSize + c.borderSize * 2;
    c.height = tileSize + c.borderSize * 2;
    job.tileWorld = tileSize * c.cs;
    job.origin[0] = bmin.x;
    job.origin[1] = bmin.y;
    job.origin[2] = bmin.z;
    job.boundsMaxY = bmax.y;

    // Area id per triangle: its area where flat enough, else none (walls).
    const float walkableCos = std::cos(st.agentMaxSlope * kDeg2Rad);
    const auto& v = geometry.vertices();
    const auto& ix = geometry.indices();
    const auto& areas = geometry.areas();
    const int nt = geometry.triangleCount();
    job.triAreas.assign(nt, RC_NULL_AREA);
    job.tileTris.assign(job.tilesX * job.tilesZ, {});
    const float border = c.borderSize * c.cs;
    for (int t = 0; t < nt; ++t) {
        const float* a = &v[ix[t * 3] * 3];
        const float* b = &v[ix[t * 3 + 1] * 3];
        const float* d = &v[ix[t * 3 + 2] * 3];
        Vec3 e0{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        Vec3 e1{d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        Vec3 n = Vec3::cross(e0, e1);
        float len = n.length();
        // The absolute value makes winding order irrelevant, and the length test keeps degenerate
        // triangles from dividing by zero. Triangles that fail keep the null area but still go
        // into tiles, where they act as obstacles.
        if (areas[t] != NavAreas::NotWalkable && len > 1e-12f && std::fabs(n.y / len) >= walkableCos)
            job.triAreas[t] = detourAreaOf(areas[t]);
        float minX = std::min({a[0], b[0], d[0]}), maxX = std::max({a[0], b[0], d[0]});
        float minZ = std::min({a[2], b[2], d[2]}), maxZ = std::max({a[2], b[2], d[2]});
        // The border is added so that a tile also gets triangles just outside it. With 19.2-unit
        // tiles and a border of 1.5, a triangle from x 18 to 20 spans 16.5 to 21.5 and goes into
        // tiles 0 and 1.
        int x0 = static_cast<int>(std::floor((minX - border - bmin.x) / job.tileWorld));
        int x1 = static_cast<int>(std::floor((maxX + border - bmin.x) / job.tileWorld));
        int z0 = static_cast<int>(std::floor((minZ - border - bmin.z) / job.tileWorld));
        int z1 = static_cast<int>(std::floor((maxZ + border - bmin.z) / job.tileWorld));
        x0 = std::max(x0, 0);
        z0 = std::max(z0, 0);
        x1 = std::min(x1, job.tilesX - 1);
        z1 = std::min(z1, job.tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) job.tileTris[z * job.tilesX + x].push_back(t);
    }

    // Build the tiles, in workers when there are several cores; each tile is independent.
    const int tileCount = job.tilesX * job.tilesZ;
    // Sized before any thread starts, so each worker writes its own slots without a lock.
    std::vector<TileResult> results(tileCount);
    int workers = st.workerThreads;
    // Zero or less means choose by core count, between 1 and 8.
    if (workers <= 0) workers = std::clamp(workers::usableCores(), 1, 8);
    workers = std::min(workers, tileCount);
    std::atomic<int> next{0};
    auto work = [&] {
        if (st.background) workers::yieldToForeground();
        // The shared counter gives each tile to exactly one worker, and a thread done with a cheap
        // tile simply takes the next. The index splits back into column and row, matching the
        // layout of tileTris.
        for (int i = next++; i < tileCount; i = next++)
            results[i] = buildTile(job, i % job.tilesX, i / job.tilesX);
    };
    if (workers <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (int w = 0; w < workers; ++w) pool.emplace_back(work);
        for (auto& th : pool) th.join();
    }

    NavBakeStats stats;
    stats.tilesX = job.tilesX;
    stats.tilesZ = job.tilesZ;
    stats.inputTriangles = nt;

    std::unique_ptr<BakedNavMesh> mesh(new BakedNavMesh());
    mesh->settings_ = st;
    // Keeps the tile size really used, which may have grown above.
    mesh->settings_.tileSize = tileSize;
    Impl& im = *mesh->impl_;
    im.nav = dtAllocNavMesh();
    dtNavMeshParams np{};
    np.orig[0] = bmin.x;
    np.orig[1] = bmin.y;
    np.orig[2] = bmin.z;
    np.tileWidth = job.tileWorld;
    np.tileHeight = job.tileWorld;
    const int tileBits = bitsFor(tileCount);
    // Tile and polygon numbers share 22 bits: 1600 tiles take 11, which leaves 11 bits, or 2048
    // polygons per tile.
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << (22 - tileBits);
    bool ok = im.nav && !dtStatusFailed(im.nav->init(&np));
    // Adds tiles on one thread and in index order, so their order in the mesh does not depend on
    // which worker finished first.
    for (auto& r : results) {
        if (r.failed) ++stats.failedTiles;
        if (!r.data) continue;
        // DT_TILE_FREE_DATA hands the memory to the mesh when adding succeeds; otherwise it still
        // belongs to this loop and is freed below.
        if (ok && r.polygons < np.maxPolys &&
            !dtStatusFailed(im.nav->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            ++stats.tilesWithPolygons;
            stats.polygons += r.polygons;
        } else {
            ++stats.failedTiles;
            dtFree(r.data);
        }
        r.data = nullptr;
    }
    // Copied out before the remaining checks, so the caller can read the counts even when the bake
    // then returns null.
    if (statsOut) *statsOut = stats;
    if (!ok) {
        log::error("NavMesh: could not set up the tiled mesh");
        return nullptr;
    }
    if (stats.failedTiles > 0)
        log::warning("NavMesh: " + std::to_string(stats.failedTiles) + " tiles could not be baked");
    if (stats.polygons == 0) {
        log::warning("NavMesh: the bake found no walkable surface");
        return nullptr;
    }
    im.query = dtAllocNavMeshQuery();
    // The number caps the nodes of one search; Detour's 16-bit node indices allow no more.
    if (!im.query || dtStatusFailed(im.query->init(im.nav, 65535))) {
        log::error("NavMesh: could not set up mesh queries");
        return nullptr;
    }
    mesh->stats_ = stats;
    return mesh;
}

// Searches a box around p, then keeps the result only if it is within maxDistance in a straight
// line. hit is reset first, so false always leaves it empty.
bool BakedNavMesh::samplePosition(const Vec3& p, float maxDistance, NavAreaMask mask, NavHit& hit) const {
    hit = NavHit{};
    if (!impl_->query || !p.isFinite() || !(maxDistance > 0) || (mask & 0xFFFFu) == 0) return false;
    dtQueryFilter filter;
    Impl::makeFilter(mask, filter);
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding nothing in the box still counts as success in Detour, so the reference has to be
    // tested as well.
    if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, ext, &filter, &ref, nearest)) || !ref)
        return false;
    // Detour picks the polygon; the exact distance decides whether it is within reach.
    Vec3 q{nearest[0], nearest[1], nearest[2]};
    float d = Vec3::distance(p, q);
    // The box reaches further at its corners: with maxDistance 3, a point off by (2, 2, 2) is
    // inside it but 3.46 away and is rejected.
    if (d > maxDistance) return false;
    unsigned char area = 0;
    impl_->nav->getPolyArea(ref, &area);
    hit.hit = true;
    hit.position = q;
    hit.distance = d;
    hit.area = areaIndexOf(area);
    hit.mask = NavAreas::bit(hit.area);
    return true;
}

// Snaps both ends to the mesh, finds a chain of polygons between them, then pulls a string through
// it to get the corners. Partial means the path stops short of the target; early exits leave no
// corners.
NavPathStatus BakedNavMesh::calculatePath(const Vec3& from, const Vec3& to, NavAreaMask mask, NavPath& path,
                                          float snapDistance) const {
    path.clear();
    if (!impl_->query || !from.isFinite() || !to.isFinite() || (mask & 0xFFFFu) == 0) return path.status;
    dtQueryFilter filter;
    Impl::makeFilter(mask, filter);
    float s = std::max(snapDistance, 0.1f);
    // Reaches at least the agent's height up and down, so a position given above the floor still
    // finds it, while sideways only the snap distance counts.
    const float ext[3] = {s, std::max(s, settings_.agentHeight), s};
    dtPolyRef startRef = 0, endRef = 0;
    float spos[3], epos[3];
    dtNavMeshQuery& q = *impl_->query;
    if (dtStatusFailed(q.findNearestPoly(&from.x, ext, &filter, &startRef, spos)) || !startRef)
        return path.status;
    if (dtStatusFailed(q.findNearestPoly(&to.x, ext, &filter, &endRef, epos)) || !endRef) return path.status;
    constexpr int kMaxPolys = 1024;
    std::vector<dtPolyRef> polys(kMaxPolys);
    int npolys = 0;
    dtStatus st = q.findPath(startRef, endRef, spos, epos, &filter, polys.data(), &npolys, kMaxPolys);
    if (dtStatusFailed(st) || npolys == 0) return path.status;
    // When the target cannot be reached, Detour returns the chain that gets closest. A chain cut
    // off at kMaxPolys also ends on another polygon and so counts as partial.
    bool partial = polys[npolys - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (polys[npolys - 1] != endRef) {
        float closest[3];
        // Moves the end onto the last polygon reached, since the string can only be pulled inside
        // the chain.
        q.closestPointOnPoly(polys[npolys - 1], epos, closest, nullptr);
        dtVcopy(epos, closest);
    }
    constexpr int kMaxCorners = 512;
    std::vector<float> straight(kMaxCorners * 3);
    int ns = 0;
    if (dtStatusFailed(q.findStraightPath(spos, epos, polys.data(), npolys, straight.data(), nullptr, nullptr,
                                          &ns, kMaxCorners)) ||
        ns == 0)
        return path.status;
    for (int i = 0; i < ns; ++i)
        path.corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path.status;
}

// Returns true when the way is blocked. False means either a clear way, with hit.position set to
// the target, or a query that could not run, with hit left empty.
bool BakedNavMesh::raycast(const Vec3& from, const Vec3& to, NavAreaMask mask, NavHit& hit) const {
    hit = NavHit{};
    if (!impl_->query || !from.isFinite() || !to.isFinite() || (mask & 0xFFFFu) == 0) return false;
    dtQueryFilter filter;
    Impl::makeFilter(mask, filter);
    const float ext[3] = {0.5f, settings_.agentHeight, 0.5f};
    dtPolyRef startRef = 0;
    float spos[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(&from.x, ext, &filter, &startRef, spos)) || !startRef) {
        hit.position = from;
        hit.distance = 0;
        hit.hit = true;  // off the mesh: blocked at once
        return true;
    }
    float t = 0, normal[3];
    dtPolyRef visited[256];
    int nvisited = 0;
    if (dtStatusFailed(
            impl_->query->raycast(startRef, spos, &to.x, &filter, &t, normal, visited, &nvisited, 256)))
        return false;
    Vec3 s{spos[0], spos[1], spos[2]};
    // Detour leaves t at FLT_MAX when the ray meets no wall before its end; otherwise t is the
    // fraction travelled.
    if (t == FLT_MAX) {
        hit.position = to;
        hit.distance = Vec3::distance(s, to);
        return false;
    }
    hit.hit = true;
    // Measured from the snapped start, not from the caller's point: from x 0 to 10 with t 0.3, the
    // hit is at x 3. The height is interpolated along the line, not read from the surface.
    hit.position = Vec3::lerpUnclamped(s, to, t);
    hit.distance = Vec3::distance(s, hit.position);
    if (nvisited > 0) {
        unsigned char area = 0;
        // The last polygon visited is the one the ray stopped in, so the reported area is that in
        // front of the wall.
        impl_->nav->getPolyArea(visited[nvisited - 1], &area);
        hit.area = areaIndexOf(area);
        hit.mask = NavAreas::bit(hit.area);
    }
    return true;
}

}  // namespace eng
