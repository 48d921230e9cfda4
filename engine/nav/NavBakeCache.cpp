// The cache file: a header (magic, format, Detour version, key), the mesh parameters, the bake
// figures, then every tile's Detour data with a checksum over all of it. Native byte order: the
// file stays on the machine that wrote it.
#include "engine/nav/NavBakeCache.h"

#include <DetourAlloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/nav/BakedNavMeshImpl.h"

namespace eng {

namespace {

// Saves a baked Detour mesh to a binary file and restores it while its key still matches. key()
// hashes the geometry and settings; store() and load() go through the same fields in the same
// order, so a change of layout must be made in both and needs a new kFormat. load() checks the
// magic, then versions and key, then the counts and the tile checksum, and builds Detour objects
// only after that. When it returns no mesh, stale or broken says why, and neither is set for a
// file that cannot be opened.
constexpr char kMagic[8] = {'T', 'X', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFormat = 1;

// A running hash: each byte is xored in and then multiplied through, so the order of the values
// counts as well. It makes both the cache key and the tile checksum, so changing it turns existing
// files stale.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(const T& v) {
        // Hashes raw memory, so T must have no padding bytes, whose contents could differ between
        // equal values.
        bytes(&v, sizeof v);
    }
    template <class T>
    void vec(const std::vector<T>& v) {
        // The length goes in first to keep neighbouring arrays apart: {1, 2}, {3} and {1}, {2, 3}
        // would otherwise feed the same bytes.
        value(static_cast<uint64_t>(v.size()));
        if (!v.empty()) bytes(v.data(), v.size() * sizeof(T));
    }
};

struct Reader {
    std::ifstream& in;
    template <class T>
    bool value(T& v) {
        // False when the file ends before the whole value, which lets load() chain its reads with
        // &&.
        return static_cast<bool>(in.read(reinterpret_cast<char*>(&v), sizeof v));
    }
};

struct Writer {
    std::ofstream& out;
    template <class T>
    void value(const T& v) {
        out.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
};

// Gives load() and store() one shared order for the figures; changing it changes the file format.
void statsFields(NavBakeStats& s, int32_t* (&f)[6]) {
    f[0] = &s.tilesX;
    f[1] = &s.tilesZ;
    f[2] = &s.tilesWithPolygons;
    f[3] = &s.polygons;
    f[4] = &s.inputTriangles;
    f[5] = &s.failedTiles;
}

}  // namespace

uint64_t NavBakeCache::key(const NavGeometry& g, const NavBakeSettings& s) {
    Fnv f;
    f.value(kFormat);
    f.value(DT_NAVMESH_VERSION);
    f.vec(g.vertices());
    f.vec(g.indices());
    f.vec(g.areas());
    f.value(static_cast<uint64_t>(g.solids().size()));
    for (const NavGeometry::Solid& so : g.solids()) {
        f.vec(so.footprint);
        f.value(so.minY);
        f.value(so.maxY);
        f.value(so.notWalkable);
    }
    // Named one by one because workerThreads and background must stay out: they do not alter the
    // mesh. A new setting that does alter it has to be added here, or files baked with its old
    // value would still match.
    for (float v : {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError,
                    s.detailSampleDistance, s.detailSampleMaxError})
        f.value(v);
    f.value(s.tileSize);
    return f.h;
}

NavBakeCache::Loaded NavBakeCache::load(const std::string& file, uint64_t key,
                                        const NavBakeSettings& settings) {
    Loaded out;
    std::ifstream in(file, std::ios::binary);
    if (!in) return out;
    Reader r{in};
    char magic[8];
    uint32_t format = 0;
    int32_t detour = 0;
    uint64_t storedKey = 0;
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
        out.broken = "not a mesh cache";
        return out;
    }
    if (!r.value(format) || !r.value(detour) || !r.value(storedKey)) {
        out.broken = "cut short";
        return out;
    }
    // Tested before reading on, since the layout of what follows may differ in another version.
    if (format != kFormat || detour != DT_NAVMESH_VERSION || storedKey != key) {
        out.stale = true;
        return out;
    }
    dtNavMeshParams np{};
    int32_t tileSize = 0;
    uint32_t tileCount = 0;
    int32_t* fields[6];
    statsFields(out.stats, fields);
    bool ok = r.value(np.orig[0]) && r.value(np.orig[1]) && r.value(np.orig[2]) && r.value(np.tileWidth) &&
              r.value(np.tileHeight) && r.value(np.maxTiles) && r.value(np.maxPolys) && r.value(tileSize);
    for (int32_t* v : fields) ok = ok && r.value(*v);
    ok = ok && r.value(tileCount);
    // Checked before memory is set aside for the tiles. A negative maxTiles counts as 0; cast
    // directly, -1 would become 4294967295 and let through any count.
    if (!ok || tileCount > static_cast<uint32_t>(std::max(np.maxTiles, 0))) {
        out.broken = ok ? "more tiles than the mesh holds" : "cut short";
        return out;
    }
    std::vector<std::vector<unsigned char>> tiles(tileCount);
    Fnv sum;
    for (auto& t : tiles) {
        uint32_t size = 0;
        // A tile must have 1 to 67108864 bytes (64 MiB), so a damaged size does not lead to a huge
        // allocation.
        if (!r.value(size) || size == 0 || size > (64u << 20)) {
            out.broken = "cut short";
            return out;
        }
        t.resize(size);
        if (!in.read(reinterpret_cast<char*>(t.data()), size)) {
            out.broken = "cut short";
            return out;
        }
        sum.vec(t);
    }
    uint64_t storedSum = 0;
    // Compared before Detour gets the tiles, because addTile() reads its data as ready-made
    // structures.
    if (!r.value(storedSum) || storedSum != sum.h) {
        out.broken = "its tiles do not match their checksum";
        return out;
    }

    // The mesh stays in this local owner until it is complete, so an early return below drops it
    // and leaves out.mesh null.
    std::unique_ptr<BakedNavMesh> mesh(new BakedNavMesh());
    mesh->settings_ = settings;
    mesh->settings_.tileSize = tileSize;
    BakedNavMesh::Impl& im = *mesh->impl_;
    im.nav = dtAllocNavMesh();
    if (!im.nav || dtStatusFailed(im.nav->init(&np))) {
        out.broken = "its mesh parameters are unusable";
        return out;
    }
    // In the order they were baked in, so that every tile and polygon keeps its reference.
    for (auto& t : tiles) {
        // DT_TILE_FREE_DATA makes Detour release the tile with dtFree(), so its bytes need a
        // dtAlloc() block of their own, not the vector's memory.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.size()), DT_ALLOC_PERM));
        if (!data) {
            out.broken = "out of memory";
            return out;
        }
        std::memcpy(data, t.data(), t.size());
        if (dtStatusFailed(
                im.nav->addTile(data, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            // Detour takes ownership only when addTile() succeeds; a refused block still has to be
            // freed here.
            dtFree(data);
            out.broken = "a tile was refused";
            return out;
        }
    }
    im.query = dtAllocNavMeshQuery();
    if (!im.query || dtStatusFailed(im.query->init(im.nav, 65535))) {
        out.broken = "mesh queries could not be set up";
        return out;
    }
    mesh->stats_ = out.stats;
    out.mesh = std::move(mesh);
    return out;
}

std::string NavBakeCache::store(const std::string& file, uint64_t key, const BakedNavMesh& mesh) {
    const dtNavMesh* nav = mesh.impl().nav;
    if (!nav) return "no mesh";
    const std::string tmp = file + ".tmp";
    {
        // The inner block closes the stream before the finished file is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot create " + tmp;
        Writer w{out};
        out.write(kMagic, sizeof kMagic);
        w.value(kFormat);
        w.value(static_cast<int32_t>(DT_NAVMESH_VERSION));
        w.value(key);
        const dtNavMeshParams* np = nav->getParams();
        w.value(np->orig[0]);
        w.value(np->orig[1]);
        w.value(np->orig[2]);
        w.value(np->tileWidth);
        w.value(np->tileHeight);
        w.value(np->maxTiles);
        w.value(np->maxPolys);
        w.value(static_cast<int32_t>(mesh.settings().tileSize));
        NavBakeStats st = mesh.stats();
        int32_t* fields[6];
        statsFields(st, fields);
        for (int32_t* v : fields) w.value(*v);
        std::vector<const dtMeshTile*> tiles;
        // getTile() also returns unused slots, whose header is null. Tiles are written in slot
        // order, the order in which load() adds them again.
        for (int i = 0; i < nav->getMaxTiles(); ++i)
            if (const dtMeshTile* t = nav->getTile(i); t && t->header && t->data && t->dataSize > 0)
                tiles.push_back(t);
        w.value(static_cast<uint32_t>(tiles.size()));
        Fnv sum;
        for (const dtMeshTile* t : tiles) {
            w.value(static_cast<uint32_t>(t->dataSize));
            out.write(reinterpret_cast<const char*>(t->data), t->dataSize);
            sum.value(static_cast<uint64_t>(t->dataSize));  // as load() sums it
            sum.bytes(t->data, static_cast<size_t>(t->dataSize));
        }
        w.value(sum.h);
        // Pushes out buffered bytes so that a full disk shows in the stream state now, while the
        // old file is still in place.
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return "writing " + tmp + " failed";
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return "cannot replace " + file;
    }
    return "";
}

}  // namespace eng
