// City generation: street grid, the driving loop (the outline of a set of blocks), blocks and
// their lots, furniture, waypoints and navigation rectangles.
#include "game/world/city/CityLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/PortableMath.h"
#include "engine/core/Random.h"
#include "game/world/city/WalkerBarriers.h"

namespace taxi {

namespace {

using eng::Vec3;

constexpr int kLines = 5;                   // street lines each way: 4 x 4 blocks
constexpr float kGridHalf = 240.0f;         // outer ring street centre lines at +-240
constexpr float kJitter = 12.0f;            // inner street lines move by up to this much
constexpr float kEdgeLotDepth = 24.0f;      // building row outside the ring road
constexpr float kFirstNodeOffset = 4.0f;    // first/last waypoint of a street beyond the junction edge
constexpr float kFurnitureFromKerb = 2.9f;  // lamps and trees on the pavements of the streets
// Pavement waypoints: walkers walk this far from the kerb, beyond the furniture line, where the
// cars' side sensors (about 4.4 m from the lane centre, 2.4 m past the kerb) do not see them.
constexpr float kWalkerLine = 3.5f;
constexpr float kRightTurnPull = 1.5f;  // right-turn waypoint: from the lane corner toward the kerb
// The walkers' barrier in front of the lots stands just short of the facades (lots are inset 0.5).
constexpr float kLotBarrierInset = 0.4f;

float snapHalf(float v) { return std::nearbyint(v * 2.0f) / 2.0f; }

float yawOf(const Vec3& d) { return eng::portable::atan2(d.x, d.z) * eng::kRad2Deg; }

// Right-hand side of a ground direction: up x d.
Vec3 rightOf(const Vec3& d) { return Vec3::cross(Vec3::up(), d); }

Vec3 axisDir(const Vec3& from, const Vec3& to) {
    Vec3 d = to - from;
    return std::fabs(d.x) >= std::fabs(d.z) ? Vec3{d.x > 0 ? 1.0f : -1.0f, 0, 0}
                                            : Vec3{0, 0, d.z > 0 ? 1.0f : -1.0f};
}

const eng::Color kPalette[] = {
    {0.80f, 0.72f, 0.60f}, {0.70f, 0.55f, 0.45f}, {0.85f, 0.82f, 0.75f}, {0.55f, 0.60f, 0.65f},
    {0.75f, 0.45f, 0.35f}, {0.90f, 0.85f, 0.65f}, {0.60f, 0.68f, 0.58f}, {0.65f, 0.62f, 0.72f},
    {0.88f, 0.70f, 0.55f}, {0.50f, 0.52f, 0.55f},
};

eng::Color pickColor(eng::Random& rng) {
    const int n = static_cast<int>(sizeof(kPalette) / sizeof(kPalette[0]));
    eng::Color c = kPalette[rng.range(0, n)];
    float k = rng.range(0.9f, 1.08f);
    return {std::fmin(c.r * k, 1.0f), std::fmin(c.g * k, 1.0f), std::fmin(c.b * k, 1.0f), 1.0f};
}

// A pavement band along one side of a block: kerb line from origin along `along` for `length`,
// `inward` pointing away from the street.
struct Band {
    Vec3 origin, along, inward;
    float length;
    int street;  // street index beside it, -1 for none
    Vec3 at(float s, float fromKerb, float y) const {
        Vec3 p = origin + along * s + inward * fromKerb;
        p.y = y;
        return p;
    }
};

struct Generator {
    CityLayout& c;
    eng::Random rng;
    float h;  // half carriageway width

    Generator(CityLayout& city, uint64_t seed) : c(city), rng(seed), h(city.carriagewayWidth * 0.5f) {}

    int junctionIndex(int ix, int iz) const { return ix + iz * kLines; }

    void streetsAndJunctions() {
        for (int i = 0; i < kLines; ++i) {
            float base = -kGridHalf + 2.0f * kGridHalf * static_cast<float>(i) / (kLines - 1);
            bool inner = i > 0 && i < kLines - 1;
            c.streetX.push_back(inner ? snapHalf(base + rng.range(-kJitter, kJitter)) : base);
        }
        for (int i = 0; i < kLines; ++i) {
            float base = -kGridHalf + 2.0f * kGridHalf * static_cast<float>(i) / (kLines - 1);
            bool inner = i > 0 && i < kLines - 1;
            c.streetZ.push_back(inner ? snapHalf(base + rng.range(-kJitter, kJitter)) : base);
        }
        for (int iz = 0; iz < kLines; ++iz)
            for (int ix = 0; ix < kLines; ++ix) {
                CityJunction j;
                j.center = {c.streetX[ix], 0, c.streetZ[iz]};
                j.area = {j.center.x - h, j.center.z - h, j.center.x + h, j.center.z + h};
                c.junctions.push_back(j);
                c.carriageways.push_back(j.area);
            }
        auto addStreet = [&](int a, int b, bool alongX) {
            CityStreet s;
            s.from = c.junctions[a].center;
            s.to = c.junctions[b].center;
            s.alongX = alongX;
            if (alongX)
                s.carriageway = {s.from.x + h, s.from.z - h, s.to.x - h, s.to.z + h};
            else
                s.carriageway = {s.from.x - h, s.from.z + h, s.to.x + h, s.to.z - h};
            c.streets.push_back(s);
            c.carriageways.push_back(s.carriageway);
            c.junctions[a].streets++;
            c.junctions[b].streets++;
            edges.push_back({a, b});
        };
        for (int iz = 0; iz < kLines; ++iz)
            for (int ix = 0; ix + 1 < kLines; ++ix)
                addStreet(junctionIndex(ix, iz), junctionIndex(ix + 1, iz), true);
        for (int ix = 0; ix < kLines; ++ix)
            for (int iz = 0; iz + 1 < kLines; ++iz)
                addStreet(junctionIndex(ix, iz), junctionIndex(ix, iz + 1), false);
    }

    int streetBetween(int a, int b) const {
        for (size_t e = 0; e < edges.size(); ++e)
            if ((edges[e].first == a && edges[e].second == b) ||
                (edges[e].first == b && edges[e].second == a))
                return static_cast<int>(e);
        return -1;
    }

    // --- the road loop ---
    //
    // The loop is the outline of a set of blocks: a closed line over the street grid that passes
    // every junction at most once, so no car of the loop ever crosses the path of another (the
    // drivers have no junction priority). Of all such outlines the longest ones pass 24 of the 25
    // junctions and drive 24 of the 40 streets; the seed picks one of them and its direction.

    static constexpr int kBlocks = kLines - 1;  // blocks each way

    bool blockIn(uint32_t mask, int bx, int bz) const {
        return bx >= 0 && bx < kBlocks && bz >= 0 && bz < kBlocks &&
               ((mask >> (bx + kBlocks * bz)) & 1u) != 0;
    }

    // The junctions round the set of blocks `mask`, in order (the first not repeated), when its edge
    // is one closed line through distinct junctions; otherwise empty.
    std::vector<int> outline(uint32_t mask) const {
        const int nj = kLines * kLines;
        std::vector<std::pair<int, int>> link(nj, {-1, -1});  // the two edge neighbours of a junction
        int edgeCount = 0;
        for (size_t e = 0; e < edges.size(); ++e) {
            const int a = edges[e].first, b = edges[e].second;
            const int ix = a % kLines, iz = a / kLines;
            // The blocks on the two sides of the street.
            bool one = c.streets[e].alongX ? blockIn(mask, ix, iz - 1) : blockIn(mask, ix - 1, iz);
            bool two = blockIn(mask, ix, iz);
            if (one == two) continue;
            for (auto [u, v] : {std::pair{a, b}, std::pair{b, a}}) {
                if (link[u].first < 0)
                    link[u].first = v;
                else if (link[u].second < 0)
                    link[u].second = v;
                else
                    return {};  // four edge streets meet: the outline touches itself
            }
            ++edgeCount;
        }
        int start = -1;
        for (int j = 0; j < nj && start < 0; ++j)
            if (link[j].first >= 0) start = j;
        if (start < 0) return {};
        std::vector<int> ring{start};
        int prev = start, cur = link[start].first;
        while (cur != start) {
            if (cur < 0 || link[cur].second < 0) return {};
            ring.push_back(cur);
            int next = link[cur].first == prev ? link[cur].second : link[cur].first;
            prev = cur;
            cur = next;
        }
        if (static_cast<int>(ring.size()) != edgeCount) return {};  // more than one closed line
        return ring;
    }

    // Every longest outline (226 of them); the grid's topology is the same for every seed, so they
    // are found once.
    std::vector<std::vector<int>> longestOutlines() const {
        std::vector<std::vector<int>> longest;
        for (uint32_t mask = 1; mask < (1u << (kBlocks * kBlocks)); ++mask) {
            std::vector<int> ring = outline(mask);
            if (ring.empty() || (!longest.empty() && ring.size() < longest.front().size())) continue;
            if (!longest.empty() && ring.size() > longest.front().size()) longest.clear();
            longest.push_back(std::move(ring));
        }
        return longest;
    }

    // The loop's junctions in driving order, first repeated at the end.
    std::vector<int> loopJunctions() {
        static const std::vector<std::vector<int>> longest = longestOutlines();
        std::vector<int> ring = longest[rng.range(0, static_cast<int>(longest.size()))];
        if (rng.chance(0.5f)) std::reverse(ring.begin(), ring.end());
        // Start at the junction nearest the middle of the city.
        size_t first = 0;
        for (size_t k = 1; k < ring.size(); ++k)
            if (c.junctions[ring[k]].center.sqrLength() < c.junctions[ring[first]].center.sqrLength())
                first = k;
        std::rotate(ring.begin(), ring.begin() + static_cast<long>(first), ring.end());
        ring.push_back(ring.front());
        return ring;
    }

    void addWaypoint(const Vec3& p, bool junction) { c.roadWaypoints.push_back({p, 0.0f, junction}); }

    // The waypoint through junction j, arriving along din and leaving along dout. Straight on: on
    // the lane. A left turn: halfway along the quarter circle joining the two lanes (radius 10 m,
    // so the car starts turning early and stays off the far pavement). A right turn: where the two
    // lanes meet, pulled kRightTurnPull toward the kerb corner. The cars steer with a lag and come
    // out of a tight right turn wide; aimed at the plain lane corner they swing across the street
    // onto the far pavement, aimed this much tighter they end up in their lane (soaks in the real
    // city: no car beyond the kerb, none more than about 3 m off the loop).
    void junctionPass(const Vec3& j, const Vec3& din, const Vec3& dout) {
        const float lane = c.laneOffset;
        const float reach = h + kFirstNodeOffset;
        Vec3 rin = rightOf(din), rout = rightOf(dout);
        if (Vec3::dot(din, dout) > 0.5f) {
            addWaypoint(j + rin * lane, true);
            return;
        }
        const Vec3 corner = j + rin * lane + rout * lane;
        if (Vec3::dot(dout, rin) > 0.5f) {
            const Vec3 kerb = j + rin * h - din * h;
            addWaypoint(corner + (kerb - corner).normalized() * kRightTurnPull, true);
            return;
        }
        Vec3 e = j - din * reach + rin * lane;
        Vec3 s = j + dout * reach + rout * lane;
        Vec3 centre = e + (s - corner);
        float radius = (e - corner).length();
        addWaypoint(centre + (corner - centre).normalized() * radius, true);
    }

    void roadLoop() {
        std::vector<int> circuit = loopJunctions();
        const int m = static_cast<int>(circuit.size()) - 1;  // streets driven
        for (int k = 0; k < m; ++k) {
            const Vec3 a = c.junctions[circuit[k]].center;
            const Vec3 b = c.junctions[circuit[k + 1]].center;
            const Vec3 d = axisDir(a, b);
            const Vec3 r = rightOf(d);
            const int street = streetBetween(circuit[k], circuit[k + 1]);
            c.streets[street].loopTraversals = 1;
            const float len = (b - a).length();
            const float first = h + kFirstNodeOffset, last = len - h - kFirstNodeOffset;
            int gaps = std::max(1, static_cast<int>(std::nearbyint((last - first) / c.waypointSpacing)));
            float step = (last - first) / static_cast<float>(gaps);
            for (int g = 0; g <= gaps; ++g)
                addWaypoint(a + d * (first + step * static_cast<float>(g)) + r * c.laneOffset, false);
            const Vec3 after = c.junctions[circuit[k + 2 <= m ? k + 2 : 1]].center;
            junctionPass(b, d, axisDir(b, after));
        }
        const int n = static_cast<int>(c.roadWaypoints.size());
        for (int i = 0; i < n; ++i) {
            Vec3 to = c.roadWaypoints[(i + 1) % n].position - c.roadWaypoints[i].position;
            c.roadWaypoints[i].yaw = yawOf(to);
        }
    }

    // --- blocks ---

    std::vector<std::pair<int, int>> edges;  // junction pairs of the streets
    std::vector<CityRect> reserved;          // lots kept for the garage and the station
    std::vector<Band> bands;

    void addBuilding(const CityRect& r, float height, int block,
                     CityBuilding::Use use = CityBuilding::Use::Generic) {
        CityBuilding b;
        b.footprint = r;
        b.height = height;
        b.color = pickColor(rng);
        b.block = block;
        b.use = use;
        c.buildings.push_back(b);
    }

    bool clashesReserved(const CityRect& r) const {
        for (const CityRect& q : reserved)
            if (r.overlaps(q.shrunk(-1.0f))) return true;
        return false;
    }

    // Splits the strip [a, b] along one axis into lots of varied width with occasional gaps and
    // makes a building on each that does not clash with a reserved lot.
    void lotRow(int block, bool alongX, float a, float b, float c0, float c1, float hMin, float hMax) {
        float s = a;
        while (b - s >= 10.0f) {
            float w = rng.range(12.0f, 26.0f);
            if (b - (s + w) < 10.0f) w = b - s;  // the last lot takes the rest
            CityRect lot = alongX ? CityRect{s, c0, s + w, c1} : CityRect{c0, s, c1, s + w};
            CityRect fp = lot.shrunk(0.5f);
            if (!clashesReserved(fp)) addBuilding(fp, snapHalf(rng.range(hMin, hMax)), block);
            s += w + (rng.chance(0.4f) ? rng.range(1.5f, 3.5f) : 0.0f);
        }
    }

    void buildingBlock(int bi) {
        const CityRect in = c.blocks[bi].inner;
        float dS = rng.range(14.0f, 22.0f), dN = rng.range(14.0f, 22.0f);
        float dW = rng.range(14.0f, 22.0f), dE = rng.range(14.0f, 22.0f);
        lotRow(bi, true, in.minX, in.maxX, in.minZ, in.minZ + dS, 8.0f, 30.0f);
        lotRow(bi, true, in.minX, in.maxX, in.maxZ - dN, in.maxZ, 8.0f, 30.0f);
        float z0 = in.minZ + dS + 2.0f, z1 = in.maxZ - dN - 2.0f;
        lotRow(bi, false, z0, z1, in.minX, in.minX + dW, 8.0f, 30.0f);
        lotRow(bi, false, z0, z1, in.maxX - dE, in.maxX, 8.0f, 30.0f);
        // A tower in the courtyard of some blocks.
        CityRect court{in.minX + dW + 8.0f, z0 + 6.0f, in.maxX - dE - 8.0f, z1 - 6.0f};
        if (court.width() > 16.0f && court.depth() > 16.0f && rng.chance(0.6f)) {
            float w = std::min(court.width(), rng.range(16.0f, 30.0f));
            float d = std::min(court.depth(), rng.range(16.0f, 30.0f));
            Vec3 cc = court.center();
            CityRect t{cc.x - w / 2, cc.z - d / 2, cc.x + w / 2, cc.z + d / 2};
            if (!clashesReserved(t)) addBuilding(t, snapHalf(rng.range(25.0f, 55.0f)), bi);
        }
    }

    void addFurniture(StreetFurniture::Kind k, const Vec3& p, float yaw) {
        c.furniture.push_back({k, p, yaw});
    }

    void parkBlock(int bi) {
        const CityRect in = c.blocks[bi].inner;
        const Vec3 cc = in.center(c.kerbHeight);
        const float pathHalf = 2.0f;
        c.walkables.push_back(in);
        // Trees on a jittered grid off the two cross paths.
        for (float x = in.minX + 5.0f; x <= in.maxX - 5.0f; x += 9.0f)
            for (float z = in.minZ + 5.0f; z <= in.maxZ - 5.0f; z += 9.0f) {
                Vec3 p{x + rng.range(-2.0f, 2.0f), c.kerbHeight, z + rng.range(-2.0f, 2.0f)};
                if (std::fabs(p.x - cc.x) < pathHalf + 3.0f || std::fabs(p.z - cc.z) < pathHalf + 3.0f)
                    continue;
                if (rng.chance(0.75f)) addFurniture(StreetFurniture::Kind::Tree, p, rng.range(0.0f, 360.0f));
            }
        // Benches and lamps along the paths, waypoints at the ends and the middle.
        for (int axis = 0; axis < 2; ++axis) {
            float lo = axis == 0 ? in.minX : in.minZ, hi = axis == 0 ? in.maxX : in.maxZ;
            float mid = axis == 0 ? cc.x : cc.z;
            for (float s = lo + 10.0f; s <= hi - 10.0f; s += 14.0f) {
                if (std::fabs(s - mid) < 6.0f) continue;
                Vec3 along = axis == 0 ? Vec3{s, c.kerbHeight, cc.z} : Vec3{cc.x, c.kerbHeight, s};
                Vec3 side = axis == 0 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
                addFurniture(StreetFurniture::Kind::Bench, along + side * (pathHalf + 0.8f), yawOf(-side));
                addFurniture(StreetFurniture::Kind::Lamp, along - side * (pathHalf + 0.6f), yawOf(side));
            }
            Vec3 e0 = axis == 0 ? Vec3{lo + 2.0f, c.kerbHeight, cc.z} : Vec3{cc.x, c.kerbHeight, lo + 2.0f};
            Vec3 e1 = axis == 0 ? Vec3{hi - 2.0f, c.kerbHeight, cc.z} : Vec3{cc.x, c.kerbHeight, hi - 2.0f};
            c.pedestrianWaypoints.push_back(e0);
            c.pedestrianWaypoints.push_back((e0 + cc) * 0.5f);
            c.pedestrianWaypoints.push_back((e1 + cc) * 0.5f);
            c.pedestrianWaypoints.push_back(e1);
        }
        c.pedestrianWaypoints.push_back(cc + Vec3{1.0f, 0, 1.0f});
    }

    void squareBlock(int bi) {
        const CityRect in = c.blocks[bi].inner;
        const Vec3 cc = in.center(c.kerbHeight);
        c.walkables.push_back(in);
        const float rx = in.width() * 0.35f, rz = in.depth() * 0.35f;
        // Trees and benches around the middle, lamps at the four corners of the plaza.
        const Vec3 ring[] = {{1, 0, 0},  {0.7071f, 0, 0.7071f},   {0, 0, 1},  {-0.7071f, 0, 0.7071f},
                             {-1, 0, 0}, {-0.7071f, 0, -0.7071f}, {0, 0, -1}, {0.7071f, 0, -0.7071f}};
        for (const Vec3& d : ring) {
            Vec3 p = cc + Vec3{d.x * rx, 0, d.z * rz};
            addFurniture(StreetFurniture::Kind::Tree, p, rng.range(0.0f, 360.0f));
            Vec3 b = cc + Vec3{d.x * rx * 0.6f, 0, d.z * rz * 0.6f};
            addFurniture(StreetFurniture::Kind::Bench, b, yawOf(-d));
            c.pedestrianWaypoints.push_back(cc + Vec3{d.x * rx * 0.8f, 0, d.z * rz * 0.8f});
        }
        for (int k = 0; k < 4; ++k) {
            Vec3 p{k & 1 ? in.maxX - 4.0f : in.minX + 4.0f, c.kerbHeight,
                   k & 2 ? in.maxZ - 4.0f : in.minZ + 4.0f};
            addFurniture(StreetFurniture::Kind::Lamp, p, yawOf(cc - p));
        }
        c.pedestrianWaypoints.push_back(cc + Vec3{0, 0, 3.0f});
    }

    // The four pavement bands of an inner block, with the street beside each.
    void blockBands(int ix, int iz, const CityRect& o) {
        int s = streetBetween(junctionIndex(ix, iz), junctionIndex(ix + 1, iz));
        int n = streetBetween(junctionIndex(ix, iz + 1), junctionIndex(ix + 1, iz + 1));
        int w = streetBetween(junctionIndex(ix, iz), junctionIndex(ix, iz + 1));
        int e = streetBetween(junctionIndex(ix + 1, iz), junctionIndex(ix + 1, iz + 1));
        bands.push_back({{o.minX, 0, o.minZ}, {1, 0, 0}, {0, 0, 1}, o.width(), s});
        bands.push_back({{o.minX, 0, o.maxZ}, {1, 0, 0}, {0, 0, -1}, o.width(), n});
        bands.push_back({{o.minX, 0, o.minZ}, {0, 0, 1}, {1, 0, 0}, o.depth(), w});
        bands.push_back({{o.maxX, 0, o.minZ}, {0, 0, 1}, {-1, 0, 0}, o.depth(), e});
        const float p = c.pavementWidth;
        c.walkables.push_back({o.minX, o.minZ, o.maxX, o.minZ + p});
        c.walkables.push_back({o.minX, o.maxZ - p, o.maxX, o.maxZ});
        c.walkables.push_back({o.minX, o.minZ + p, o.minX + p, o.maxZ - p});
        c.walkables.push_back({o.maxX - p, o.minZ + p, o.maxX, o.maxZ - p});
        // Corner waypoints where the pavements meet at the junctions, on the walkers' line.
        const float m = kWalkerLine;
        for (int k = 0; k < 4; ++k)
            c.pedestrianWaypoints.push_back(
                {k & 1 ? o.maxX - m : o.minX + m, c.kerbHeight, k & 2 ? o.maxZ - m : o.minZ + m});
    }

    // A lot on one side of a block, centred on the band, front at the pavement's inner edge.
    CityRect frontLot(const Band& b, float width, float depth) const {
        Vec3 f0 = b.at(b.length * 0.5f - width * 0.5f, c.pavementWidth + 0.5f, 0);
        Vec3 f1 = b.at(b.length * 0.5f + width * 0.5f, c.pavementWidth + 0.5f + depth, 0);
        return {std::min(f0.x, f1.x), std::min(f0.z, f1.z), std::max(f0.x, f1.x), std::max(f0.z, f1.z)};
    }

    // Bands of block bi beside a street that the loop drives (onLoop) or does not drive.
    std::vector<int> streetBands(int bi, bool onLoop) const {
        std::vector<int> ok;
        for (int k = 0; k < 4; ++k) {
            const int band = bi * 4 + k;
            const int st = bands[band].street;
            if (st >= 0 && (c.streets[st].loopTraversals > 0) == onLoop) ok.push_back(band);
        }
        return ok;
    }

    int pickBand(int bi, bool onLoop) {
        std::vector<int> ok = streetBands(bi, onLoop);
        if (ok.empty()) ok = streetBands(bi, !onLoop);
        return ok.empty() ? bi * 4 : ok[rng.range(0, static_cast<int>(ok.size()))];
    }

    void blocksAndLots() {
        const float p = c.pavementWidth;
        for (int iz = 0; iz + 1 < kLines; ++iz)
            for (int ix = 0; ix + 1 < kLines; ++ix) {
                CityBlock b;
                b.outer = {c.streetX[ix] + h, c.streetZ[iz] + h, c.streetX[ix + 1] - h,
                           c.streetZ[iz + 1] - h};
                b.inner = b.outer.shrunk(p);
                c.blocks.push_back(b);
                blockBands(ix, iz, b.outer);
            }
        const int innerBlocks = static_cast<int>(c.blocks.size());

        // Special blocks: garage, station, park, square, all different.
        std::vector<int> order(innerBlocks);
        for (int i = 0; i < innerBlocks; ++i) order[i] = i;
        rng.shuffle(order);
        // The garage stands on a street the loop does not drive (its ends meet the loop): a car
        // parked even on the other lane of a loop street is within the traffic's side sensors,
        // and the traffic would queue behind the player's car at the very start.
        for (size_t k = 0; k < order.size(); ++k)
            if (!streetBands(order[k], false).empty()) {
                std::swap(order[0], order[k]);
                break;
            }
        const int garageBlock = order[0], stationBlock = order[1], parkIndex = order[2],
                  squareIndex = order[3];
        c.blocks[parkIndex].kind = CityBlock::Kind::Park;
        c.blocks[squareIndex].kind = CityBlock::Kind::Square;

        // Garage: 18 m along the street, 22 m deep, door in the middle of the street side.
        const Band& gb = bands[pickBand(garageBlock, false)];
        CityRect gl = frontLot(gb, 18.0f, 22.0f);
        reserved.push_back(gl);
        addBuilding(gl, 8.0f, garageBlock, CityBuilding::Use::Garage);
        c.garage.building = static_cast<int>(c.buildings.size()) - 1;
        const float doorW = 7.0f, doorH = 5.0f, doorT = 0.3f;
        c.garage.doorSize = {doorW, doorH, doorT};
        c.garage.doorCenter = gb.at(gb.length * 0.5f, p + 0.5f, doorH * 0.5f);
        c.garage.doorYaw = yawOf(-gb.inward);
        c.garage.safeZoneCenter = gl.center(2.0f);
        float wt = c.garage.wallThickness;
        c.garage.safeZoneSize = {gl.width() - 2 * wt - 1.0f, 4.0f, gl.depth() - 2 * wt - 1.0f};
        garageBand = gb;

        // Police station: 26 m along the street, 18 m deep; the arrested player stands outside.
        const Band& sb = bands[pickBand(stationBlock, true)];
        CityRect sl = frontLot(sb, 26.0f, 18.0f);
        reserved.push_back(sl);
        addBuilding(sl, 12.0f, stationBlock, CityBuilding::Use::PoliceStation);
        c.policeStationSpawn = {sb.at(sb.length * 0.5f, p * 0.5f, c.kerbHeight), yawOf(-sb.inward)};
        stationBand = sb;

        for (int bi = 0; bi < innerBlocks; ++bi) {
            switch (c.blocks[bi].kind) {
                case CityBlock::Kind::Park:
                    parkBlock(bi);
                    break;
                case CityBlock::Kind::Square:
                    squareBlock(bi);
                    break;
                default:
                    buildingBlock(bi);
                    break;
            }
        }

        // The row of buildings outside the ring road, with its pavement.
        const float x0 = c.streetX.front() - h, x1 = c.streetX.back() + h;
        const float z0 = c.streetZ.front() - h, z1 = c.streetZ.back() + h;
        const float d = kEdgeLotDepth;
        struct Edge {
            CityRect pave, lots;
            Band band;
            bool alongX;
        };
        const Edge edgesOut[] = {
            {{x0 - p, z0 - p, x1 + p, z0},
             {x0 - p - d, z0 - p - d, x1 + p + d, z0 - p},
             {{x0 - p, 0, z0}, {1, 0, 0}, {0, 0, -1}, x1 - x0 + 2 * p, -1},
             true},
            {{x0 - p, z1, x1 + p, z1 + p},
             {x0 - p - d, z1 + p, x1 + p + d, z1 + p + d},
             {{x0 - p, 0, z1}, {1, 0, 0}, {0, 0, 1}, x1 - x0 + 2 * p, -1},
             true},
            {{x0 - p, z0, x0, z1},
             {x0 - p - d, z0 - p, x0 - p, z1 + p},
             {{x0, 0, z0}, {0, 0, 1}, {-1, 0, 0}, z1 - z0, -1},
             false},
            {{x1, z0, x1 + p, z1},
             {x1 + p, z0 - p, x1 + p + d, z1 + p},
             {{x1, 0, z0}, {0, 0, 1}, {1, 0, 0}, z1 - z0, -1},
             false},
        };
        for (const Edge& e : edgesOut) {
            CityBlock b;
            b.outer = {std::min(e.pave.minX, e.lots.minX), std::min(e.pave.minZ, e.lots.minZ),
                       std::max(e.pave.maxX, e.lots.maxX), std::max(e.pave.maxZ, e.lots.maxZ)};
            b.inner = e.lots;
            b.kind = CityBlock::Kind::Edge;
            c.blocks.push_back(b);
            int bi = static_cast<int>(c.blocks.size()) - 1;
            c.walkables.push_back(e.pave);
            bands.push_back(e.band);
            if (e.alongX)
                lotRow(bi, true, e.lots.minX, e.lots.maxX, e.lots.minZ, e.lots.maxZ, 10.0f, 24.0f);
            else
                lotRow(bi, false, e.lots.minZ, e.lots.maxZ, e.lots.minX, e.lots.maxX, 10.0f, 24.0f);
        }
        c.bounds = {x0 - p - d - 1.0f, z0 - p - d - 1.0f, x1 + p + d + 1.0f, z1 + p + d + 1.0f};
        const CityRect& B = c.bounds;
        c.boundaryWalls = {{B.minX, B.minZ, B.maxX, B.minZ + 1.0f},
                           {B.minX, B.maxZ - 1.0f, B.maxX, B.maxZ},
                           {B.minX, B.minZ + 1.0f, B.minX + 1.0f, B.maxZ - 1.0f},
                           {B.maxX - 1.0f, B.minZ + 1.0f, B.maxX, B.maxZ - 1.0f}};
    }

    Band garageBand{}, stationBand{};

    bool nearSpecialFront(const Vec3& p) const {
        auto near = [&](const Band& b, float halfWidth) {
            Vec3 mid = b.at(b.length * 0.5f, 0, p.y);
            Vec3 d = p - mid;
            float alongOff = std::fabs(Vec3::dot(d, b.along));
            float inOff = Vec3::dot(d, b.inward);
            return alongOff < halfWidth && inOff > -0.5f && inOff < c.pavementWidth + 0.5f;
        };
        return near(garageBand, 7.0f) || near(stationBand, 5.0f);
    }

    // Lamps and trees along the pavement, walkers' waypoints behind them, benches at the back.
    // Nothing solid stands within kFurnitureFromKerb of the kerb: a traffic car's side sensors
    // reach about 4.4 m from its lane centre, and a lamp in that band would make every car brake.
    void pavementFurniture() {
        const float y = c.kerbHeight;
        for (const Band& b : bands) {
            const float start = 7.0f, end = b.length - 7.0f;
            if (end <= start) continue;
            float yawStreet = yawOf(-b.inward);
            for (float s = start + 3.0f; s <= end; s += 30.0f) {
                Vec3 lamp = b.at(s, kFurnitureFromKerb, y);
                if (!nearSpecialFront(lamp)) addFurniture(StreetFurniture::Kind::Lamp, lamp, yawStreet);
                Vec3 tree = b.at(s + 15.0f, kFurnitureFromKerb, y);
                if (s + 15.0f <= end && !nearSpecialFront(tree) && rng.chance(0.7f))
                    addFurniture(StreetFurniture::Kind::Tree, tree, rng.range(0.0f, 360.0f));
            }
            int steps = std::max(1, static_cast<int>(std::nearbyint((end - start) / 25.0f)));
            float gap = (end - start) / static_cast<float>(steps);
            // Benches halfway between two waypoints, on the furniture line out of the walkers' way.
            for (int k = 1; k + 1 < steps; k += 2) {
                Vec3 bench = b.at(start + gap * (static_cast<float>(k) + 0.5f), kFurnitureFromKerb, y);
                if (!nearSpecialFront(bench) && rng.chance(0.6f))
                    addFurniture(StreetFurniture::Kind::Bench, bench, yawStreet);
            }
            // A waypoint level with a piece of furniture moves along a little, so walkers do not brush it.
            auto clear = [&](const Vec3& p) {
                for (const StreetFurniture& f : c.furniture)
                    if ((f.position - p).length() < 1.2f) return false;
                return true;
            };
            for (int k = 1; k < steps; ++k) {
                const float s = start + gap * static_cast<float>(k);
                Vec3 wp = b.at(s, kWalkerLine, y);
                if (!clear(wp)) wp = b.at(s + 1.5f, kWalkerLine, y);
                c.pedestrianWaypoints.push_back(wp);
            }
        }
        // A waypoint of another band (or a corner) next to a piece of furniture steps away from it.
        for (Vec3& p : c.pedestrianWaypoints)
            for (const StreetFurniture& f : c.furniture) {
                Vec3 away = p - f.position;
                away.y = 0.0f;
                const float d = away.length();
                if (d >= 1.2f || d < 1e-4f) continue;
                const Vec3 moved = f.position + away / d * 1.2f + Vec3{0, p.y - f.position.y, 0};
                if (c.onWalkable(moved) && !c.onCarriageway(moved) && c.buildingAt(moved, 0.5f) < 0)
                    p = moved;
            }
    }

    void spawns() {
        // The player's car waits on the lane in front of the garage, the player beside the door.
        const Band& gb = garageBand;
        Vec3 laneDir = gb.along;
        Vec3 kerbMid = gb.at(gb.length * 0.5f + 12.0f, 0, 0);
        // The street centre lies h beyond the kerb; the lane for laneDir is on its right.
        Vec3 centre = kerbMid - gb.inward * h;
        Vec3 lane = centre + rightOf(laneDir) * c.laneOffset;
        // Take the lane on the garage's side of the street.
        if (Vec3::dot(rightOf(laneDir), gb.inward) < 0.0f) {
            laneDir = -laneDir;
            lane = centre + rightOf(laneDir) * c.laneOffset;
        }
        c.playerCarSpawn = {lane, yawOf(laneDir)};
        c.playerFootSpawn = {gb.at(gb.length * 0.5f - 6.0f, c.pavementWidth * 0.5f, c.kerbHeight),
                             yawOf(-gb.inward)};
    }
};

bool segmentHitsBox(const Vec3& a, const Vec3& b, const Vec3& lo, const Vec3& hi) {
    float t0 = 0.0f, t1 = 1.0f;
    const Vec3 d = b - a;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-9f) {
            if (a[k] < lo[k] || a[k] > hi[k]) return false;
            continue;
        }
        float inv = 1.0f / d[k];
        float ta = (lo[k] - a[k]) * inv, tb = (hi[k] - a[k]) * inv;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

CityLayout CityLayout::Generate(uint64_t seed) {
    CityLayout c;
    c.seed = seed;
    Generator g(c, seed);
    g.streetsAndJunctions();
    g.roadLoop();
    g.blocksAndLots();
    g.pavementFurniture();
    g.spawns();
    c.walkerBarriers = loopWalkerBarriers(c, c.walkerSetback, c.walkerBarrierThickness);
    for (const CityRect& r : lotWalkerBarriers(c, kLotBarrierInset, c.walkerBarrierThickness))
        c.walkerBarriers.push_back(r);
    return c;
}

bool CityLayout::onCarriageway(const eng::Vec3& p, float margin) const {
    for (const CityRect& r : carriageways)
        if (r.contains(p, margin)) return true;
    return false;
}

bool CityLayout::onWalkable(const eng::Vec3& p, float margin) const {
    for (const CityRect& r : walkables)
        if (r.contains(p, margin)) return true;
    return false;
}

int CityLayout::buildingAt(const eng::Vec3& p, float margin) const {
    for (size_t i = 0; i < buildings.size(); ++i)
        if (buildings[i].footprint.contains(p, margin)) return static_cast<int>(i);
    return -1;
}

bool CityLayout::segmentBlocked(const eng::Vec3& a, const eng::Vec3& b) const {
    for (const CityBuilding& bl : buildings) {
        const CityRect& f = bl.footprint;
        if (segmentHitsBox(a, b, {f.minX, 0, f.minZ}, {f.maxX, bl.height, f.maxZ})) return true;
    }
    for (const CityRect& w : boundaryWalls)
        if (segmentHitsBox(a, b, {w.minX, 0, w.minZ}, {w.maxX, wallHeight, w.maxZ})) return true;
    return false;
}

}  // namespace taxi
