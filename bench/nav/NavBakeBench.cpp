// Prints how long a 500 x 500 m city takes to bake, and the cost of samples, paths and crowd steps.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Random.h"
#include "engine/nav/BakedNavMesh.h"
#include "engine/nav/NavCrowd.h"

using namespace eng;

namespace {

// Blocks of 60 m with 10 m roads, 3 m kerbed pavements and a few buildings per block.
NavGeometry testCity(float size) {
    NavGeometry g;
    // Centred half a metre down and 1 m thick, so the road surface lies at y = 0 and the blocks
    // and buildings stand on it.
    g.addBox({0, -0.5f, 0}, {size, 1, size}, Quat::identity(), NavAreas::Road);
    const float block = 60, road = 10, pave = 3;
    const float half = size * 0.5f;
    int buildings = 0;
    // A block goes in only if it fits whole. With size 500 the origins run from -240 to 180 in
    // steps of 70 (180 + 60 = 240 <= 250), so 7 per axis, 49 blocks and 196 buildings.
    for (float bx = -half + road; bx + block <= half; bx += block + road) {
        for (float bz = -half + road; bz + block <= half; bz += block + road) {
            Vec3 c{bx + block * 0.5f, 0.075f, bz + block * 0.5f};
            g.addBox(c, {block, 0.15f, block}, Quat::identity(), NavAreas::Walkable);
            // 2 x 2 buildings inside the pavement ring.
            float inner = block - 2 * pave;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    // inner is 54 m, so each building is 25 m wide. That leaves a 2 m alley
                    // between neighbours and 4 m from wall to kerb.
                    float w = inner * 0.5f - 2;
                    Vec3 bc{bx + pave + inner * (0.25f + 0.5f * i), 10,
                            bz + pave + inner * (0.25f + 0.5f * j)};
                    g.addBox(bc, {w, 20, w}, Quat::identity(), NavAreas::NotWalkable);
                    ++buildings;
                }
        }
    }
    std::printf("test city: %.0f x %.0f m, %d triangles, %d buildings\n", size, size, g.triangleCount(),
                buildings);
    return g;
}

double seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

int main() {
    NavGeometry city = testCity(500);
    std::unique_ptr<BakedNavMesh> mesh;
    // 0 stands for all cores. The second mesh replaces the first and serves the queries below;
    // freeing the first falls inside the second timing.
    for (int threads : {1, 0}) {
        NavBakeSettings s;
        s.workerThreads = threads;
        NavBakeStats st;
        auto t0 = std::chrono::steady_clock::now();
        mesh = BakedNavMesh::bake(city, s, &st);
        double t = seconds(t0);
        std::printf("bake (%s): %.3f s, %dx%d tiles, %d with polygons, %d polygons, %d failed\n",
                    threads == 1 ? "1 thread" : "all cores", t, st.tilesX, st.tilesZ, st.tilesWithPolygons,
                    st.polygons, st.failedTiles);
    }
    if (!mesh) return 1;

    // The fixed seed repeats the same sequence of points from run to run. They keep 10 m inside
    // the city's edge.
    Random rng(7);
    auto randomPoint = [&] { return Vec3{rng.range(-240.0f, 240.0f), 0.2f, rng.range(-240.0f, 240.0f)}; };
    const int samples = 20000;
    auto t0 = std::chrono::steady_clock::now();
    int found = 0;
    NavHit hit;
    for (int i = 0; i < samples; ++i)
        found += mesh->samplePosition(randomPoint(), 10.0f, NavAreas::bit(NavAreas::Walkable), hit);
    std::printf("samplePosition (10 m, Walkable): %.2f us each, %d/%d found\n", seconds(t0) * 1e6 / samples,
                found, samples);

    const int paths = 500;
    t0 = std::chrono::steady_clock::now();
    // Indexed by the status value, so complete, partial and invalid must stay 0, 1 and 2 in the
    // enum.
    int byStatus[3] = {0, 0, 0};
    NavPath path;
    for (int i = 0; i < paths; ++i) {
        // Start and end on the mesh (random points may fall inside buildings).
        NavHit a, b;
        // A building's centre is 12.5 m from its walls, so 20 m reaches out of it. Both snaps are
        // timed along with the path search.
        mesh->samplePosition(randomPoint(), 20, kAllNavAreas, a);
        mesh->samplePosition(randomPoint(), 20, kAllNavAreas, b);
        ++byStatus[static_cast<int>(mesh->calculatePath(a.position, b.position, kAllNavAreas, path))];
    }
    std::printf("calculatePath across the city: %.1f us each, %d complete, %d partial, %d invalid\n",
                seconds(t0) * 1e6 / paths, byStatus[0], byStatus[1], byStatus[2]);

    NavCrowd crowd(*mesh);
    std::vector<int> ids;
    for (int i = 0; i < 60; ++i) {
        NavHit h;
        // A point deep in a building can miss within 10 m, so the crowd may be smaller than 60;
        // the printout gives the real count.
        if (mesh->samplePosition(randomPoint(), 10, kAllNavAreas, h))
            ids.push_back(crowd.add(h.position, {}));
    }
    for (int id : ids) crowd.setDestination(id, randomPoint());
    // 10 simulated seconds. The figure is for one step of the whole crowd, not per agent.
    const int steps = 500;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) crowd.update(0.02f);
    std::printf("crowd step, %zu agents: %.1f us\n", ids.size(), seconds(t0) * 1e6 / steps);
    return 0;
}
