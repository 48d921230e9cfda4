// Road and SimpleRoadDrawer ribbons: vertices, texture coordinates, triangles, normals, bounds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "game/road/Road.h"
#include "game/road/SimpleRoadDrawer.h"

namespace taxi {
namespace {

using eng::Vec2;
using eng::Vec3;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks the flat ribbons that two road builders make from a list of centre points, against
// coordinates worked out by hand. The static BuildMesh functions are tested directly, since they
// need no scene, and the last test goes through components in a World, where BuildRoad reports
// success and fills the mesh member. Vectors compared here may differ by 1e-4 per axis, and the
// label and index in the message tell which vertex was off.
void expectNear(const Vec3& a, const Vec3& b, const char* what, int i) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what << " " << i;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what << " " << i;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what << " " << i;
}

TEST(RoadMesh, ThreePointsWithLiftAndShoulders) {
    std::vector<RoadPoint> pts{RoadPoint({0, 0, 0}), RoadPoint({0, 0, 10}), RoadPoint({0, 0, 20})};
    // Lifts vertices 4 to 7 only. A slope of 0.5 over 10 leaves a normal's y near 0.9988, so the
    // 0.99 limit below still holds.
    pts[1].heightOffset = 0.5f;
    // Widths are taken per point: half of 6 puts the road edges at x 3 and -3, and the shoulder of
    // 1 ends at 4 and -4. The untouched points give 4 and 6.
    pts[2].width = 6;
    pts[2].shoulderWidth = 1;
    RoadMeshData m = Road::BuildMesh(pts);

    const Vec3 expected[] = {
        {4, 0, 0},     {-4, 0, 0},     {6, 0, 0},  {-6, 0, 0},  {4, 0.5f, 10}, {-4, 0.5f, 10},
        {6, 0.5f, 10}, {-6, 0.5f, 10}, {3, 0, 20}, {-3, 0, 20}, {4, 0, 20},    {-4, 0, 20},
    };
    ASSERT_EQ(m.positions.size(), 12u);
    for (int i = 0; i < 12; ++i) expectNear(m.positions[i], expected[i], "vertex", i);
    EXPECT_THAT(m.uvs,
                ElementsAre(Vec2(0, 0), Vec2(1, 0), Vec2(0, 0), Vec2(1, 0), Vec2(0, 2.5f), Vec2(1, 2.5f),
                            Vec2(0, 2.5f), Vec2(1, 2.5f), Vec2(0, 5), Vec2(1, 5), Vec2(0, 5), Vec2(1, 5)));
    // Triangles (b, b+4, b+1), (b+1, b+4, b+5), (b+2, b+6, b+3), (b+3, b+6, b+7) per segment, each
    // wound to face up under the renderer's clockwise-front rule.
    EXPECT_THAT(m.indices, ElementsAreArray<uint32_t>({0, 1, 4, 1, 5, 4, 2, 3, 6,  3, 7,  6,  //
                                                       4, 5, 8, 5, 9, 8, 6, 7, 10, 7, 11, 10}));
    ASSERT_EQ(m.normals.size(), 12u);
    for (const Vec3& n : m.normals) {
        EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
        EXPECT_GT(n.y, 0.99f);  // facing up, the side a driver sees
    }
    // Every triangle faces up by the renderer's rule, (b - a) x (c - a).
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
                   &c = m.positions[m.indices[t + 2]];
        // For triangle 0, 1, 4 the sides are (-8, 0, 0) and (0, 0.5, 10), whose cross product has
        // y = 80. Swapping two indices would make it -80.
        EXPECT_GT(Vec3::cross(b - a, c - a).y, 0.0f) << "triangle " << t / 3;
    }
    expectNear(m.boundsMin, {-6, 0, 0}, "min", 0);
    expectNear(m.boundsMax, {6, 0.5f, 20}, "max", 0);
}

TEST(RoadMesh, TangentsAtEndsCornersAndDegeneratePoints) {
    std::vector<RoadPoint> one{RoadPoint({3, 0, 3})};
    // A lone point has no neighbour to aim at, so its tangent falls back to +Z, and no ribbon can
    // be built from it.
    EXPECT_EQ(Road::GetTangent(one, 0), Vec3(0, 0, 1));
    EXPECT_TRUE(Road::BuildMesh(one).empty());
    EXPECT_TRUE(Road::BuildMesh({}).empty());

    std::vector<RoadPoint> bend{RoadPoint({0, 0, 0}), RoadPoint({0, 0, 10}), RoadPoint({10, 0, 10})};
    expectNear(Road::GetTangent(bend, 0), {0, 0, 1}, "first", 0);
    // The corner takes the direction from point 0 to point 2, (10, 0, 10), which halves the turn
    // between the legs.
    expectNear(Road::GetTangent(bend, 1), Vec3(1, 0, 1).normalized(), "middle", 1);
    expectNear(Road::GetTangent(bend, 2), {1, 0, 0}, "last", 2);
    // Four vertices per point put the last point's road edges at indices 8 and 9.
    RoadMeshData m = Road::BuildMesh(bend);
    // At the last point the road runs along +X, so its right side is -Z.
    expectNear(m.positions[8], {10, 0, 6}, "last right", 8);
    expectNear(m.positions[9], {10, 0, 14}, "last left", 9);

    // Coinciding neighbours give a zero tangent: the edge vertices collapse onto the point.
    std::vector<RoadPoint> dup{RoadPoint({1, 0, 1}), RoadPoint({1, 0, 1}), RoadPoint({1, 0, 5})};
    EXPECT_EQ(Road::GetTangent(dup, 0), Vec3(0, 0, 0));
    RoadMeshData d = Road::BuildMesh(dup);
    EXPECT_EQ(d.positions[0], Vec3(1, 0, 1));
    EXPECT_EQ(d.positions[3], Vec3(1, 0, 1));
    // Triangles between the coinciding points have no area, so normalizing their normals must not
    // divide by zero and spread NaN.
    for (const Vec3& n : d.normals) EXPECT_TRUE(n.isFinite());
}

TEST(SimpleRoadMesh, TwoPointsAlongX) {
    std::vector<Vec3> pts{{0, 0, 0}, {10, 0, 0}};
    // Width 8 and tiling 5, without shoulders: two vertices per point, right side first, 4 to
    // either side of the line.
    RoadMeshData m = SimpleRoadDrawer::BuildMesh(pts, 8, 5);
    ASSERT_EQ(m.positions.size(), 4u);
    expectNear(m.positions[0], {0, 0, -4}, "v", 0);
    expectNear(m.positions[1], {0, 0, 4}, "v", 1);
    expectNear(m.positions[2], {10, 0, -4}, "v", 2);
    expectNear(m.positions[3], {10, 0, 4}, "v", 3);
    EXPECT_THAT(m.uvs, ElementsAre(Vec2(0, 0), Vec2(1, 0), Vec2(0, 5), Vec2(1, 5)));
    EXPECT_THAT(m.indices, ElementsAre(0u, 1u, 2u, 1u, 3u, 2u));
    for (const Vec3& n : m.normals) expectNear(n, {0, 1, 0}, "normal", 0);

    std::vector<Vec3> four{{0, 0, 0}, {0, 0, 5}, {0, 0, 10}, {0, 0, 15}};
    RoadMeshData w = SimpleRoadDrawer::BuildMesh(four, 3, 6);
    EXPECT_EQ(w.indices.size(), 18u);
    EXPECT_FLOAT_EQ(w.uvs[2].y, 2.0f);  // textureTiling * 1 / 3
    // Vertex 7 is the left side of the fourth point, half of width 3 away.
    expectNear(w.positions[7], {-1.5f, 0, 15}, "v", 7);
}

TEST(RoadComponents, BuildRoadNeedsEnoughPoints) {
    eng::World world;
    auto* o = world.createObject("Road");
    auto* road = o->addComponent<Road>();
    EXPECT_FALSE(road->BuildRoad());
    road->points = {RoadPoint({0, 0, 0}), RoadPoint({0, 0, 8})};
    EXPECT_TRUE(road->BuildRoad());
    // Two points with four vertices each.
    EXPECT_EQ(road->mesh.positions.size(), 8u);

    auto* simple = o->addComponent<SimpleRoadDrawer>();
    simple->controlPoints = {{0, 0, 0}};
    // One control point makes no segment, so the build fails and leaves the mesh empty. A second
    // point is enough for two triangles.
    EXPECT_FALSE(simple->BuildRoad());
    EXPECT_TRUE(simple->mesh.empty());
    simple->controlPoints.push_back({0, 0, 4});
    EXPECT_TRUE(simple->BuildRoad());
    EXPECT_EQ(simple->mesh.indices.size(), 6u);
}

}  // namespace
}  // namespace taxi
