// Baking and querying navigation meshes from raw triangles.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/nav/BakedNavMesh.h"
#include "engine/nav/NavCrowd.h"

namespace eng {
namespace {

// A 40 x 40 m walkable plane with a 6 m wide road strip along z at x = -3..3.
NavGeometry planeWithRoad(bool raisedPavement = false) {
    NavGeometry g;
    // Centred at -0.5 and 1 m high, so the walking surface is at y = 0.
    g.addBox({0, -0.5f, 0}, {40, 1, 40}, Quat::identity(), NavAreas::Walkable);
    if (raisedPavement) {
        // Kerbed pavements either side instead of a painted strip.
        g.addBox({-11.5f, 0.075f, 0}, {17, 0.15f, 40}, Quat::identity(), NavAreas::Walkable);
        // Each pavement is 17 m wide, so this one runs from x = 3 to 20 with its top at y = 0.15,
        // a kerb above the road's top at y = 0.
        g.addBox({11.5f, 0.075f, 0}, {17, 0.15f, 40}, Quat::identity(), NavAreas::Walkable);
        g.addBox({0, -0.01f, 0}, {6, 0.02f, 40}, Quat::identity(), NavAreas::Road);
    } else {
        // A box without height puts the road in the same plane as the ground below it.
        g.addBox({0, 0.0f, 0}, {6, 0.0f, 40}, Quat::identity(), NavAreas::Road);
    }
    return g;
}

class BakedNavMeshTest : public ::testing::Test {
protected:
    // The area table is shared by the whole process, so each test starts from the default names.
    void SetUp() override { NavAreas::resetToDefaults(); }
};

TEST_F(BakedNavMeshTest, RoadStripKeepsItsAreaAndWalkableMaskFindsPavement) {
    // Both ways of building the road have to give the same answers.
    for (bool kerb : {false, true}) {
        SCOPED_TRACE(kerb ? "kerbed" : "flat strip");
        NavBakeStats stats;
        auto mesh = BakedNavMesh::bake(planeWithRoad(kerb), NavBakeSettings{}, &stats);
        ASSERT_TRUE(mesh);
        EXPECT_GT(stats.polygons, 0);
        EXPECT_EQ(stats.failedTiles, 0);

        NavHit hit;
        ASSERT_TRUE(mesh->samplePosition({1, 0.5f, 0}, 1.0f, kAllNavAreas, hit));
        // mask holds the bit of the area that was hit, area its index.
        EXPECT_EQ(hit.mask, NavAreas::bit(NavAreas::Road));
        EXPECT_EQ(hit.area, NavAreas::Road);

        // The road under the point is excluded by the mask, so the search has to go 2 m sideways.
        ASSERT_TRUE(mesh->samplePosition({1, 0, 0}, 10.0f, NavAreas::maskOf("Walkable"), hit));
        EXPECT_EQ(hit.area, NavAreas::Walkable);
        // Nearest pavement is past the road edge at x = 3.
        EXPECT_NEAR(hit.position.x, 3.0f, 0.4f);
        EXPECT_NEAR(hit.position.z, 0.0f, 0.3f);

        // Too far from any pavement within 1 m.
        EXPECT_FALSE(mesh->samplePosition({0, 0, 0}, 1.0f, NavAreas::bit(NavAreas::Walkable), hit));
        // hit still held the previous result; a miss must reset it so that a stale position is not
        // taken for an answer.
        EXPECT_FALSE(hit.hit);
    }
}

TEST_F(BakedNavMeshTest, ObstaclesCarveTheMeshAndPathsGoAround) {
    NavGeometry g;
    g.addBox({0, -0.5f, 0}, {40, 1, 40}, Quat::identity(), NavAreas::Walkable);
    // A wall across the middle with a gap at x > 14.
    g.addBox({-3, 5, 0}, {34, 10, 2}, Quat::identity(), NavAreas::NotWalkable);
    // A turned building on a kerbed plot: no floor inside it, none on its roof.
    g.addBox({-10, 0.075f, 12}, {14, 0.15f, 14}, Quat::identity(), NavAreas::Walkable);
    // Turned by 30 degrees, its footprint does not line up with the axes, so carving by a plain
    // bounding box would remove too much of the plot.
    g.addBox({-10, 4, 12}, {10, 8, 10}, Quat::euler(0, 30, 0), NavAreas::NotWalkable);
    auto mesh = BakedNavMesh::bake(g, NavBakeSettings{});
    ASSERT_TRUE(mesh);
    NavHit hit;
    EXPECT_FALSE(mesh->samplePosition({0, 10, 0}, 0.5f, kAllNavAreas, hit)) << "no polygons on a wall top";
    // The walls are 5 m from this centre point, so a 3 m search cannot reach the plot outside; a
    // hit would have to be floor left within the building.
    EXPECT_FALSE(mesh->samplePosition({-10, 0.2f, 12}, 3.0f, kAllNavAreas, hit))
        << "no floor inside a building";
    EXPECT_FALSE(mesh->samplePosition({-10, 8, 12}, 1.0f, kAllNavAreas, hit)) << "no polygons on a roof";
    ASSERT_TRUE(mesh->samplePosition({-10, 0.2f, 18.5f}, 1.0f, kAllNavAreas, hit))
        << "the plot around it stays";
    EXPECT_NEAR(hit.position.y, 0.15f, 0.12f);
    NavPath path;
    ASSERT_EQ(mesh->calculatePath({0, 0, -10}, {0, 0, 10}, kAllNavAreas, path), NavPathStatus::Complete);
    // The shortest way round the wall end at x = 14 is two legs of about 17.2 m, 34.4 m together.
    // A path through the wall would be only 20 m.
    EXPECT_GT(path.length(), 2 * std::sqrt(14.f * 14.f + 10.f * 10.f) - 1.0f);
    EXPECT_NEAR(path.corners.back().z, 10.0f, 0.1f);

    // Road-only mask cannot leave the start at all.
    EXPECT_EQ(mesh->calculatePath({0, 0, -10}, {0, 0, 10}, NavAreas::bit(NavAreas::Road), path),
              NavPathStatus::Invalid);
}

TEST_F(BakedNavMeshTest, EmptyAndUnknownInputIsLoggedNotFatal) {
    LogCapture cap;
    EXPECT_EQ(BakedNavMesh::bake(NavGeometry{}, NavBakeSettings{}), nullptr);
    EXPECT_TRUE(cap.containsPrefix("NavMesh: nothing to bake"));

    NavGeometry wallsOnly;
    // This input has triangles, so it passes the check for empty geometry and fails later, with a
    // message of its own.
    wallsOnly.addBox({0, 5, 0}, {10, 10, 10}, Quat::identity(), NavAreas::NotWalkable);
    EXPECT_EQ(BakedNavMesh::bake(wallsOnly, NavBakeSettings{}), nullptr);
    EXPECT_TRUE(cap.contains("NavMesh: the bake found no walkable surface"));

    EXPECT_EQ(NavAreas::indexOf("Lava"), -1);
    // An unknown name gives an empty mask, which matches no area, instead of a bit made from index
    // -1.
    EXPECT_EQ(NavAreas::maskOf("Lava"), 0u);
    EXPECT_TRUE(cap.contains("NavAreas: unknown area 'Lava'"));
}

TEST_F(BakedNavMeshTest, CrowdAgentReachesItsDestination) {
    auto mesh = BakedNavMesh::bake(planeWithRoad(), NavBakeSettings{});
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh);
    NavAgentParams p;
    p.stoppingDistance = 0.5f;
    int id = crowd.add({-10, 0, -15}, p);
    ASSERT_TRUE(crowd.onMesh(id));
    ASSERT_TRUE(crowd.setDestination(id, {10, 0, 15}));
    // setDestination only files the request; the path is worked out by a later update.
    EXPECT_TRUE(crowd.pathPending(id));
    int steps = 0;
    // The path is checked as well as the distance, so a distance read without a path cannot end
    // the loop. 1000 steps of 0.02 s are 20 s for about 36 m.
    while (steps < 1000 && !(crowd.hasPath(id) && crowd.remainingDistance(id) <= 0.5f)) {
        crowd.update(0.02f);
        ++steps;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_TRUE(crowd.arrived(id));
    EXPECT_LT(Vec3::distance(crowd.position(id), {10, 0, 15}), 0.6f);
    EXPECT_FALSE(crowd.pathPending(id));

    // An agent outside the mesh still gets an id, but refuses destinations until warp puts it on
    // the surface.
    int off = crowd.add({100, 0, 100}, p);
    EXPECT_FALSE(crowd.onMesh(off));
    EXPECT_FALSE(crowd.setDestination(off, {0, 0, 0}));
    EXPECT_TRUE(crowd.warp(off, {5, 0, 5}));
    EXPECT_TRUE(crowd.onMesh(off));
}

}  // namespace
}  // namespace eng
