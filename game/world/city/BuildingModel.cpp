// A building's shell, textured facades and near-only relief.
#include "game/world/city/BuildingModel.h"

#include <algorithm>
#include <cmath>

#include "game/world/city/FacadePattern.h"
#include "game/world/city/ModelKit.h"

namespace taxi {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

namespace {

const Color kRoof{0.42f, 0.41f, 0.40f, 1};

Color shade(const Color& c, float k) {
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}

constexpr float kFacadeOut = 0.02f;  // the facade quads stand this far out of the wall
constexpr float kReliefOut = 0.16f;  // pillars and sills stand this far out of the wall
// Surfaces under a facade or the roof are left out this far inside its edges, so that no crack
// shows past an edge at a grazing angle.
constexpr float kHiddenMargin = 0.25f;

// A rectangle lo..hi in the plane origin + u·x + v·y, facing n, with the hole holeLo..holeHi left
// out (where something in front always covers it): up to four quads.
void addFrame(eng::Mesh& m, const Vec3& origin, const Vec3& u, const Vec3& v, const Vec3& n, Vec2 lo, Vec2 hi,
              Vec2 holeLo, Vec2 holeHi, const Color& c) {
    auto quad = [&](Vec2 a, Vec2 b) {
        if (b.x - a.x <= 1e-4f || b.y - a.y <= 1e-4f) return;
        auto at = [&](float x, float y) { return origin + u * x + v * y; };
        ModelKit::addQuad(m, {at(a.x, a.y), at(b.x, a.y), at(b.x, b.y), at(a.x, b.y)}, n, c);
    };
    holeLo = {std::max(holeLo.x, lo.x), std::max(holeLo.y, lo.y)};
    holeHi = {std::min(holeHi.x, hi.x), std::min(holeHi.y, hi.y)};
    if (holeLo.x >= holeHi.x || holeLo.y >= holeHi.y) {
        quad(lo, hi);
        return;
    }
    quad(lo, {holeLo.x, hi.y});
    quad({holeHi.x, lo.y}, hi);
    quad({holeLo.x, lo.y}, {holeHi.x, holeLo.y});
    quad({holeLo.x, holeHi.y}, {holeHi.x, hi.y});
}

}  // namespace

void BuildingModel::face(const Vec3& n, float half, float width, float height, const Color& body,
                         const Color& wall, int tint, eng::Random& rnd, bool shopFront) {
    const bool alongZ = std::fabs(n.x) > 0.5f;  // the side runs along Z
    auto sized = [&](float along, float h, float depth) {
        return alongZ ? Vec3{depth, h, along} : Vec3{along, h, depth};
    };
    const Vec3 t = alongZ ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    const Vec3 face = n * half;
    const float inner = width - 1.2f;
    // The body's wall, but for where the facade quads cover it.
    auto wallAround = [&](Vec2 coverLo, Vec2 coverHi) {
        const Vec2 margin{kHiddenMargin, kHiddenMargin};
        addFrame(shell, face, t, Vec3::up(), n, {-width * 0.5f, 0}, {width * 0.5f, height}, coverLo + margin,
                 coverHi - margin, body);
    };
    if (inner < 2.0f) {
        wallAround({}, {});
        return;
    }
    const unsigned noBack = ModelKit::AllFaces & ~ModelKit::faceToward(-n);
    // What a street-level camera sees of the relief: the front and sides of a pillar, the front
    // and underside of a sill. Where the rest would show (from above), the picture behind has them.
    const unsigned along = alongZ ? (ModelKit::PosZ | ModelKit::NegZ) : (ModelKit::PosX | ModelKit::NegX);
    const unsigned pillarFaces = ModelKit::faceToward(n) | along;
    const unsigned sillFaces = ModelKit::faceToward(n) | ModelKit::NegY;
    if (shopFront) {
        // A shop window under an awning with a valance.
        const Vec3 glassAt = face + n * 0.05f + Vec3{0, 1.55f, 0};
        const Vec3 a = t * (inner * 0.5f), up{0, 1.2f, 0};
        ModelKit::addQuad(shell, {glassAt - a - up, glassAt + a - up, glassAt + a + up, glassAt - a + up}, n,
                          shade(FacadePattern::glass(tint), 1.15f));
        static const Color kAwnings[] = {{0.70f, 0.18f, 0.15f, 1},
                                         {0.15f, 0.45f, 0.30f, 1},
                                         {0.20f, 0.35f, 0.65f, 1},
                                         {0.85f, 0.62f, 0.18f, 1},
                                         {0.50f, 0.25f, 0.45f, 1}};
        const Color aw = kAwnings[rnd.range(0, 5)];
        ModelKit::addOpenBox(shell, face + n * 0.65f + Vec3{0, 3.05f, 0}, sized(inner, 0.12f, 1.3f), aw,
                             noBack);
        ModelKit::addOpenBox(shell, face + n * 1.28f + Vec3{0, 2.85f, 0}, sized(inner, 0.5f, 0.08f), aw,
                             ModelKit::AllFaces);
    }
    const int floors =
        static_cast<int>((height - FacadePattern::kGroundFloorTop - 0.6f) / FacadePattern::kFloorHeight);
    const int cols = std::max(1, static_cast<int>(std::nearbyint(inner / FacadePattern::kColumnWidth)));
    const float step = inner / static_cast<float>(cols);
    // A band of window cells from y0 to y1 across the face, cols cells wide.
    auto band = [&](float y0, float y1, bool ground) {
        const Vec3 at = face + n * kFacadeOut, a = t * (inner * 0.5f);
        const Vec2 v = FacadePattern::rowV(tint, ground);
        const float u = static_cast<float>(cols);
        ModelKit::addQuad(facades,
                          {at - a + Vec3{0, y0, 0}, at + a + Vec3{0, y0, 0}, at + a + Vec3{0, y1, 0},
                           at - a + Vec3{0, y1, 0}},
                          n, wall, {Vec2{0, v.y}, Vec2{u, v.y}, Vec2{u, v.x}, Vec2{0, v.x}});
    };
    const bool groundBand = !shopFront && height > 3.0f;
    if (groundBand) band(FacadePattern::kGroundCellBottom, FacadePattern::kGroundFloorTop, true);
    const float coverBottom = groundBand ? FacadePattern::kGroundCellBottom : FacadePattern::kGroundFloorTop;
    const float coverTop = FacadePattern::kGroundFloorTop +
                           static_cast<float>(std::max(floors, 0)) * FacadePattern::kFloorHeight;
    if (groundBand || floors > 0)
        wallAround({-inner * 0.5f, coverBottom}, {inner * 0.5f, coverTop});
    else
        wallAround({}, {});
    // Relief pieces reach from the facade quads to kReliefOut.
    const float depth = kReliefOut - kFacadeOut, mid = (kReliefOut + kFacadeOut) * 0.5f;
    for (int f = 0; f < floors; ++f) {
        const float y = FacadePattern::kGroundFloorTop + static_cast<float>(f) * FacadePattern::kFloorHeight;
        band(y, y + FacadePattern::kFloorHeight, false);
        const float sillH = FacadePattern::kSillTop - FacadePattern::kSillBottom;
        ModelKit::addOpenBox(relief,
                             face + n * mid + Vec3{0, y + FacadePattern::kSillBottom + sillH * 0.5f, 0},
                             sized(inner + 0.2f, sillH, depth), shade(wall, 0.85f), sillFaces);
    }
    if (floors > 0) {
        const float top =
            FacadePattern::kGroundFloorTop + static_cast<float>(floors) * FacadePattern::kFloorHeight;
        const float bottom =
            shopFront ? FacadePattern::kGroundFloorTop - 0.5f : FacadePattern::kGroundPillarFoot;
        const float pillar = FacadePattern::kPillarShare * step;
        for (int c = 0; c <= cols; ++c) {
            const float a = -inner * 0.5f + static_cast<float>(c) * step;
            ModelKit::addOpenBox(relief, face + n * mid + t * a + Vec3{0, (top + bottom) * 0.5f, 0},
                                 sized(pillar, top - bottom, depth), wall, pillarFaces);
        }
    }
}

BuildingModel BuildingModel::build(const CityBuilding& b, eng::Random& rnd, bool shops) {
    BuildingModel m;
    const float w = b.footprint.width(), d = b.footprint.depth(), h = b.height;
    // The body: its walls come with the faces; its top is under the cornice and the roof.
    const int tint = rnd.range(0, FacadePattern::kTints);
    const Color wall = shade(b.color, 1.06f);
    m.face({0, 0, 1}, d * 0.5f, w, h, b.color, wall, tint, rnd, shops);
    m.face({0, 0, -1}, d * 0.5f, w, h, b.color, wall, tint, rnd, shops);
    m.face({1, 0, 0}, w * 0.5f, d, h, b.color, wall, tint, rnd, shops);
    m.face({-1, 0, 0}, w * 0.5f, d, h, b.color, wall, tint, rnd, shops);
    // One cornice round the top, standing out of every face; its top is a ring round the roof.
    const Color cornice = shade(wall, 0.8f);
    ModelKit::addOpenBox(m.shell, {0, h - 0.2f, 0}, {w + 0.4f, 0.4f, d + 0.4f}, cornice,
                         ModelKit::AllFaces & ~ModelKit::PosY);
    const Vec2 margin{kHiddenMargin, kHiddenMargin};
    addFrame(m.shell, {0, h, 0}, {1, 0, 0}, {0, 0, 1}, Vec3::up(), {-(w + 0.4f) * 0.5f, -(d + 0.4f) * 0.5f},
             {(w + 0.4f) * 0.5f, (d + 0.4f) * 0.5f}, Vec2{-(w - 0.8f) * 0.5f, -(d - 0.8f) * 0.5f} + margin,
             Vec2{(w - 0.8f) * 0.5f, (d - 0.8f) * 0.5f} - margin, cornice);
    // Roof: a darker slab inside the parapet and a unit or two on top.
    ModelKit::addOpenBox(m.shell, {0, h + 0.02f, 0}, {w - 0.8f, 0.06f, d - 0.8f}, kRoof,
                         ModelKit::AllFaces & ~ModelKit::NegY);
    const int units = rnd.range(0, 3);
    for (int u = 0; u < units; ++u) {
        const float ux = rnd.range(-w * 0.3f, w * 0.3f), uz = rnd.range(-d * 0.3f, d * 0.3f);
        if (rnd.chance(0.5f))
            ModelKit::addOpenBox(m.shell, {ux, h + 0.6f, uz}, {2.0f, 1.2f, 1.5f},
                                 Color{0.62f, 0.63f, 0.65f, 1}, ModelKit::AllFaces & ~ModelKit::NegY);
        else
            ModelKit::addCylinder(m.shell, {ux, h + 1.0f, uz}, 0.9f, 2.0f, Color{0.55f, 0.45f, 0.38f, 1}, 10);
    }
    m.shell.name = "Building";
    m.facades.name = "Facades";
    m.relief.name = "FacadeRelief";
    return m;
}

}  // namespace taxi
