// Mesh builders: valid, closed shapes face outward; appending and PNG round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/render/Mesh.h"
#include "engine/render/PngWriter.h"

namespace eng {
namespace {

// Every triangle of a convex shape centred on the origin must face away from the centre, and its
// stored normals must agree with the winding.
void expectOutward(const Mesh& m, const char* what) {
    std::string why;
    // Checked first, as the loop below looks up positions through the indices without a range
    // check. An ASSERT leaves only this helper, so the caller goes on to its next shape.
    ASSERT_TRUE(m.valid(&why)) << what << ": " << why;
    ASSERT_GT(m.triangleCount(), 0) << what;
    // Bad triangles are counted rather than reported one by one, so a broken shape gives one
    // message of each kind.
    int bad = 0, badNormals = 0;
    for (int t = 0; t < m.triangleCount(); ++t) {
        const Vec3& a = m.positions[m.indices[t * 3]];
        const Vec3& b = m.positions[m.indices[t * 3 + 1]];
        const Vec3& c = m.positions[m.indices[t * 3 + 2]];
        Vec3 n = Vec3::cross(b - a, c - a);
        // The length is twice the triangle's area. A triangle squeezed to a line or a point has no
        // direction to test.
        if (n.length() < 1e-9f) continue;
        Vec3 centroid = (a + b + c) / 3.0f;
        // The origin is inside the shape, so the centroid itself points outward: on the top of a
        // box 3 high it lies at y = 1.5, and n must have a positive y. Zero, a face seen edge-on
        // from the centre, counts as bad too.
        if (Vec3::dot(n, centroid) <= 0) ++bad;
        // The normal of the triangle's first corner stands for all three.
        if (Vec3::dot(n, m.normals[m.indices[t * 3]]) <= 0) ++badNormals;
    }
    EXPECT_EQ(bad, 0) << what << ": triangles facing inward";
    EXPECT_EQ(badNormals, 0) << what << ": normals against the winding";
}

TEST(MeshBuilders, ClosedPrimitivesFaceOutward) {
    expectOutward(Mesh::box({2, 3, 4}), "box");
    expectOutward(Mesh::cylinder(0.5f, 2.0f, 12), "cylinder");
    expectOutward(Mesh::sphere(1.0f, 10, 8), "sphere");
    expectOutward(Mesh::capsule(0.5f, 2.0f, 10, 6), "capsule");
    // The height counts the round ends, so 0.5 is less than the two radii of 0.5 need, and no
    // straight part is left.
    expectOutward(Mesh::capsule(0.5f, 0.5f, 10, 6), "short capsule (a sphere)");
}

TEST(MeshBuilders, SizesAndBounds) {
    struct Case {
        const char* name;
        Mesh mesh;
        Vec3 min, max;
    };
    Case cases[] = {
        {"box", Mesh::box({2, 3, 4}), {-1, -1.5f, -2}, {1, 1.5f, 2}},
        {"cylinder", Mesh::cylinder(0.5f, 2.0f, 16), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", Mesh::capsule(0.5f, 3.0f, 16, 8), {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
        {"plane", Mesh::plane(10, 6, 3), {-5, 0, -3}, {5, 0, 3}},
    };
    for (const Case& c : cases) {
        const Bounds& b = c.mesh.bounds();
        for (int i = 0; i < 3; ++i) {
            // The round shapes reach the full radius on both x and z only if vertices lie on those
            // axes, which their 16 steps around allow.
            EXPECT_NEAR(b.min[i], c.min[i], 1e-4f) << c.name << " axis " << i;
            EXPECT_NEAR(b.max[i], c.max[i], 1e-4f) << c.name << " axis " << i;
        }
    }
    Mesh p = Mesh::plane(10, 10, 3);
    // Three steps each way make 9 squares of two triangles.
    EXPECT_EQ(p.triangleCount(), 18);
    for (const Vec3& n : p.normals) EXPECT_EQ(n, Vec3(0, 1, 0));
    // The plane faces up: its triangles are clockwise seen from above.
    const Vec3 &a = p.positions[p.indices[0]], &b = p.positions[p.indices[1]], &c = p.positions[p.indices[2]];
    EXPECT_GT(Vec3::cross(b - a, c - a).y, 0);
}

TEST(MeshBuilders, TrianglesFromVertexListsFlatAndSmooth) {
    std::vector<Vec3> v = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
    // The list holds three triples. The last one names vertex 7 of four, and the whole triangle
    // goes, not just that index.
    std::vector<uint32_t> idx = {0, 1, 2, 2, 1, 3, 7, 0, 1 /* bad index: dropped */};
    Mesh flat = Mesh::fromTriangles(v, idx, true);
    EXPECT_TRUE(flat.valid());
    EXPECT_EQ(flat.triangleCount(), 2);
    // Flat shading gives each of the two triangles three vertices of its own, so that normals are
    // not shared; the smooth mesh below keeps the four given.
    EXPECT_EQ(flat.vertexCount(), 6);
    for (const Vec3& n : flat.normals) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    Mesh smooth = Mesh::fromTriangles(v, idx, false);
    EXPECT_TRUE(smooth.valid());
    EXPECT_EQ(smooth.vertexCount(), 4);
    Mesh soup = Mesh::fromTriangleList({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {5, 5, 5}});
    // Four points make one triangle, and the point left over is ignored.
    EXPECT_EQ(soup.triangleCount(), 1);
}

TEST(MeshValidity, ReportsBrokenArrays) {
    Mesh m = Mesh::box();
    // Three indices are added, so the count still divides by three and the range is the one thing
    // wrong.
    m.indices.push_back(999);
    m.indices.push_back(0);
    m.indices.push_back(1);
    std::string why;
    EXPECT_FALSE(m.valid(&why));
    EXPECT_EQ(why, "an index points past the vertices");
    Mesh n = Mesh::box();
    // One colour fewer than there are positions.
    n.colors.pop_back();
    EXPECT_FALSE(n.valid(&why));
    Mesh q = Mesh::box();
    q.positions[0].x = NAN;
    EXPECT_FALSE(q.valid(&why));
}

// Validity is remembered between frames: a change announced with markChanged, or one that alters
// an array's length, is checked again.
TEST(MeshValidity, CheckedAgainAfterAChange) {
    Mesh m = Mesh::box();
    std::string why;
    ASSERT_TRUE(m.valid());
    m.indices[0] = 999;
    // Writing over an element leaves the array's length as it was, so without this call the
    // remembered result would stand.
    m.markChanged();
    EXPECT_FALSE(m.valid(&why));
    EXPECT_EQ(why, "an index points past the vertices");
    m.indices[0] = 0;
    m.markChanged();
    EXPECT_TRUE(m.valid());
    m.uvs.assign(3, Vec2{});  // the wrong length, without markChanged
    EXPECT_FALSE(m.valid(&why));
    EXPECT_EQ(why, "texture coordinates do not match the positions");
    // Texture coordinates are optional: an empty array is valid, while one of the wrong length is
    // not.
    m.uvs.clear();
    EXPECT_TRUE(m.valid());
    Mesh copy = m;
    copy.positions.pop_back();  // the copy checks its own arrays
    EXPECT_FALSE(copy.valid());
    EXPECT_TRUE(m.valid());
}

TEST(MeshAppend, MovesTurnsTintsAndKeepsMirroredFacesOutward) {
    Mesh target;
    Mesh box = Mesh::box();
    // A quarter turn about Y maps the cube onto itself, so the centre stays at the offset of 10.
    target.append(box, Mat4::trs({10, 0, 0}, Quat::euler(0, 90, 0), {1, 1, 1}), Color{1, 0, 0, 1});
    EXPECT_NEAR(target.bounds().center().x, 10.0f, 1e-5f);
    EXPECT_EQ(target.colors[0], Color(1, 0, 0, 1));
    // A mirrored copy must still face outward (winding flipped with the determinant).
    Mesh mirrored;
    // A scale of (-2, 1, 1) has determinant -2, and the negative sign turns the winding inside out
    // unless two corners of each triangle are swapped.
    mirrored.append(box, Mat4::trs({0, 0, 0}, Quat::identity(), {-2, 1, 1}));
    expectOutward(mirrored, "mirrored box");
    uint64_t id = target.id();
    uint32_t v = target.version();
    target.append(box, Mat4::translation({0, 5, 0}));
    EXPECT_EQ(target.id(), id);
    // The id names the mesh and stays through changes, while the version grows, so a holder of the
    // id can tell that the contents differ.
    EXPECT_GT(target.version(), v);
    // The second cube is centred at y = 5 and reaches half a unit above that.
    EXPECT_NEAR(target.bounds().max.y, 5.5f, 1e-5f);
}

TEST(MeshIds, CopiesGetTheirOwnAndDeathsAreReported) {
    // Empties the list of ids left by meshes that died in earlier tests.
    takeDestroyedMeshIds();
    uint64_t id;
    {
        Mesh a = Mesh::box();
        Mesh b = a;
        EXPECT_NE(a.id(), b.id());
        // Read inside the block, since the mesh is gone after it.
        id = a.id();
    }
    auto dead = takeDestroyedMeshIds();
    // The list is searched, not compared whole, because the copy died in the same block and is
    // reported too.
    EXPECT_NE(std::find(dead.begin(), dead.end(), id), dead.end());
}

TEST(Png, RoundTripAndRejectsDamage) {
    const int w = 7, h = 5;
    std::vector<uint8_t> px(w * h * 4);
    // The cast keeps the low eight bits, so the values wrap: i = 8 gives 296 ^ 1 = 297, stored as
    // 41. The shifted term keeps the pattern from simply repeating.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 37) ^ (i >> 3));
    std::vector<uint8_t> file = encodePng(w, h, px.data());
    int rw = 0, rh = 0;
    std::vector<uint8_t> back;
    std::string err;
    ASSERT_TRUE(decodePng(file, rw, rh, back, &err)) << err;
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(back, px);
    file[40] ^= 0xFF;  // inside the compressed data: the checksum no longer matches
    EXPECT_FALSE(decodePng(file, rw, rh, back, &err));
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", w, h, px.data(), &err));
    EXPECT_FALSE(err.empty());
}

}  // namespace
}  // namespace eng
