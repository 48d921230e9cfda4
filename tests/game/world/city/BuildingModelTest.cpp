// A building's model against its window picture: the facade quads show sills, glass and pillars
// at the heights and places where the relief stands them; the relief and shell build no face
// that looks into the wall or the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/world/city/BuildingModel.h"
#include "game/world/city/FacadePattern.h"

namespace taxi {
namespace {

using eng::Vec2;
using eng::Vec3;

CityBuilding building(float width, float depth, float height) {
    CityBuilding b;
    b.footprint = {-width * 0.5f, -depth * 0.5f, width * 0.5f, depth * 0.5f};
    b.height = height;
    b.color = {0.7f, 0.6f, 0.5f, 1};
    return b;
}

// The picture at (u, v); u wraps, as the texture does.
struct Texel {
    int r, g, b, a;
};
Texel sample(const std::vector<uint8_t>& px, float u, float v) {
    const int x = std::clamp(static_cast<int>((u - std::floor(u)) * FacadePattern::kWidth), 0,
                             FacadePattern::kWidth - 1);
    const int y = std::clamp(static_cast<int>(v * FacadePattern::kHeight), 0, FacadePattern::kHeight - 1);
    const uint8_t* p = &px[(static_cast<size_t>(y) * FacadePattern::kWidth + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// One facade quad: its corners' heights and texture coordinates, read back from the mesh.
struct Band {
    float y0, y1;  // bottom and top
    float v0, v1;  // v at the bottom and at the top
    float uMax;    // columns across
    float vAt(float y) const { return v0 + (v1 - v0) * (y - y0) / (y1 - y0); }
};
std::vector<Band> bandsOfFace(const eng::Mesh& m, const Vec3& n) {
    std::vector<Band> out;
    for (size_t q = 0; q + 3 < m.positions.size(); q += 4) {
        if (Vec3::dot(m.normals[q], n) < 0.99f) continue;
        Band b{1e9f, -1e9f, 0, 0, 0};
        for (size_t i = q; i < q + 4; ++i) {
            if (m.positions[i].y < b.y0) b.y0 = m.positions[i].y, b.v0 = m.uvs[i].y;
            if (m.positions[i].y > b.y1) b.y1 = m.positions[i].y, b.v1 = m.uvs[i].y;
            b.uMax = std::max(b.uMax, m.uvs[i].x);
        }
        out.push_back(b);
    }
    std::sort(out.begin(), out.end(), [](const Band& a, const Band& b) { return a.y0 < b.y0; });
    return out;
}

TEST(BuildingModel, FacadePictureMatchesTheReliefAndFloorsOnEveryFace) {
    const std::vector<uint8_t> px = FacadePattern::pixels();
    for (bool shops : {false, true}) {
        eng::Random rnd(5);
        const BuildingModel m = BuildingModel::build(building(14, 11, 24), rnd, shops);
        for (const Vec3& n : {Vec3{0, 0, 1}, Vec3{0, 0, -1}, Vec3{1, 0, 0}, Vec3{-1, 0, 0}}) {
            const std::vector<Band> bands = bandsOfFace(m.facades, n);
            // 24 m: the ground floor and (24 - 3.8 - 0.6) / 3.2 = 6 upper floors; shops have no
            // window band on the ground floor (their shop window is part of the shell).
            ASSERT_EQ(bands.size(), shops ? 6u : 7u) << "shops " << shops;
            for (const Band& b : bands) {
                const bool ground = b.y0 < FacadePattern::kGroundFloorTop;
                EXPECT_NEAR(b.uMax, std::nearbyint(b.uMax), 1e-6f);  // whole columns: pillars at both ends
                const float glass =
                    ground ? (FacadePattern::kGroundGlassBottom + FacadePattern::kGroundGlassTop) * 0.5f
                           : b.y0 + (FacadePattern::kSillTop + FacadePattern::kGlassTop) * 0.5f;
                const Texel pane = sample(px, 0.3f, b.vAt(glass)), pillar = sample(px, 0.0f, b.vAt(glass));
                EXPECT_EQ(pane.a, 0) << "glass at " << glass;  // the glass's own colour, bluish
                EXPECT_GT(pane.b, pane.r);
                EXPECT_EQ(pillar.a, 255) << "pillar at " << glass;  // the wall's colour in full
                EXPECT_EQ(pillar.r + pillar.g + pillar.b, 0);
                if (!ground) {
                    const float sill = b.y0 + (FacadePattern::kSillBottom + FacadePattern::kSillTop) * 0.5f;
                    EXPECT_NEAR(sample(px, 0.3f, b.vAt(sill)).a, 0.85f * 255, 1.0f) << "sill at " << sill;
                }
            }
        }
        // Pillars and sills stand out of the wall: none of their faces looks back into it, and
        // nothing of the shell faces the ground under the building.
        for (size_t i = 0; i < m.relief.positions.size(); ++i) {
            const Vec3& p = m.relief.positions[i];
            const Vec3& nrm = m.relief.normals[i];
            const Vec3 out = std::fabs(p.x) > 6.9f ? Vec3{p.x > 0 ? 1.0f : -1.0f, 0, 0}
                                                   : Vec3{0, 0, p.z > 0 ? 1.0f : -1.0f};
            EXPECT_GT(Vec3::dot(nrm, out), -0.5f) << "relief face toward the wall at " << p.x << "," << p.z;
        }
        for (size_t i = 0; i < m.shell.positions.size(); ++i)
            if (m.shell.normals[i].y < -0.99f && m.shell.positions[i].y < 0.01f)
                FAIL() << "a face under the building";
    }
}

// How many triangles of m facing n lie in the plane through p (within 3 cm) and cover p.
int layersAt(const eng::Mesh& m, const Vec3& p, const Vec3& n) {
    const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{-n.z, 0, n.x};
    const Vec3 v = Vec3::cross(n, u);
    auto flat = [&](const Vec3& q) { return Vec2{Vec3::dot(q, u), Vec3::dot(q, v)}; };
    auto side = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    const Vec2 q = flat(p);
    int layers = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3& a = m.positions[m.indices[t]];
        const Vec3& b = m.positions[m.indices[t + 1]];
        const Vec3& c = m.positions[m.indices[t + 2]];
        const Vec3 normal = Vec3::cross(b - a, c - a).normalized();
        if (Vec3::dot(normal, n) < 0.99f || std::fabs(Vec3::dot(a - p, n)) > 0.03f) continue;
        const float s1 = side(flat(a), flat(b), q), s2 = side(flat(b), flat(c), q),
                    s3 = side(flat(c), flat(a), q);
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) ++layers;
    }
    return layers;
}

TEST(BuildingModel, OutsideIsBuiltOnceWhereverItIsSeenAndNotUnderTheFacadesOrTheRoof) {
    // 14 × 11 m, 24 m high: on the +Z face the facade quads cover x within ±(14 - 1.2) / 2 from
    // 0.6 m (3.8 m for shops, whose ground floor is the shell's) to 3.8 + 6 × 3.2 = 23 m.
    for (bool shops : {false, true}) {
        eng::Random rnd(5);
        const BuildingModel m = BuildingModel::build(building(14, 11, 24), rnd, shops);
        const float bottom = shops ? 3.8f : 0.6f, top = 23.0f, edge = 6.4f;
        for (float x = -6.93f; x <= 6.9f; x += 0.5f)
            for (float y = 0.13f; y < 24.0f; y += 0.5f) {
                const int wall = layersAt(m.shell, {x, y, 5.5f}, {0, 0, 1});
                const int facade = layersAt(m.facades, {x, y, 5.52f}, {0, 0, 1});
                const bool wellInside = std::fabs(x) < edge - 0.3f && y > bottom + 0.3f && y < top - 0.3f;
                const bool outside = std::fabs(x) > edge || y < bottom || y > top;
                if (wellInside) {
                    EXPECT_EQ(wall, 0) << "wall under the facade at " << x << "," << y;
                }
                if (outside) {
                    EXPECT_EQ(wall, 1) << "wall at " << x << "," << y << " shops " << shops;
                }
                EXPECT_EQ(facade, outside ? 0 : 1) << "facade at " << x << "," << y;
            }
        // From above: the roof slab inside the parapet, the cornice's top round it, nothing under
        // either (the body's own top is hidden by them).
        for (float x = -7.13f; x <= 7.1f; x += 0.5f)
            for (float z = -5.63f; z <= 5.6f; z += 0.5f) {
                const bool onRoof = std::fabs(x) < 6.6f - 0.3f && std::fabs(z) < 5.1f - 0.3f;
                const bool onCornice = std::fabs(x) > 6.6f || std::fabs(z) > 5.1f;
                const int atTop = layersAt(m.shell, {x, 24.0f, z}, {0, 1, 0});
                const int roof = layersAt(m.shell, {x, 24.05f, z}, {0, 1, 0});
                if (onRoof) {
                    EXPECT_EQ(atTop, 0) << "under the roof at " << x << "," << z;
                }
                if (onRoof) {
                    EXPECT_EQ(roof, 1) << "roof at " << x << "," << z;
                }
                if (onCornice) {
                    EXPECT_EQ(atTop, 1) << "cornice top at " << x << "," << z;
                }
            }
    }
}

}  // namespace
}  // namespace taxi
