// Low-poly meshes of the city's props, cars and figures.
#include "game/world/city/ModelKit.h"

#include <algorithm>
#include <cmath>

namespace taxi {

using eng::Color;
using eng::Mesh;
using eng::Quat;
using eng::Vec3;

namespace {

// Assembles props, cars and figures from coloured boxes, cylinders, spheres and quads. A builder
// starts with an empty mesh, appends parts through the add helpers, then names and returns it. Car
// parts fit together because carBody and carGlass both measure from carSize and cabin, so a change
// there moves paint, pillars and panes alike. The far models repeat the near ones' main measures
// with fewer faces. Colour is stored in the vertices, which lets differently painted parts share
// one mesh.
Color shade(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Height of the car's underside above the model's origin. The belt line is stacked on it while
// carSize fixes the roof, so raising it makes the cabin lower.
constexpr float kClearance = 0.28f;
const Color kTyre{0.08f, 0.08f, 0.09f, 1};
const Color kRim{0.72f, 0.74f, 0.76f, 1};
const Color kHeadlamp{1.0f, 0.96f, 0.80f, 1};
const Color kTailLamp{0.65f, 0.04f, 0.04f, 1};

}  // namespace

void ModelKit::addBox(Mesh& mesh, const Vec3& center, const Vec3& size, const Color& c, const Quat& rot) {
    mesh.append(Mesh::box(size, c), eng::Mat4::trs(center, rot, {1, 1, 1}));
}

// Picks the axis with the largest share of n. Ties go to X, then Y: (0.5, 0, 0.5) gives PosX, and
// a zero vector ends up as NegX.
ModelKit::Face ModelKit::faceToward(const Vec3& n) {
    if (std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z)) return n.x > 0 ? PosX : NegX;
    if (std::fabs(n.y) >= std::fabs(n.z)) return n.y > 0 ? PosY : NegY;
    return n.z > 0 ? PosZ : NegZ;
}

// The corners must follow the outline in order, in either direction. Each quad gets four vertices
// of its own, so neighbouring faces keep hard edges and separate colours.
void ModelKit::addQuad(Mesh& mesh, const Vec3 (&p)[4], const Vec3& n, const Color& c,
                       const eng::Vec2 (&uv)[4]) {
    // Taken before the corners are pushed, so that the indices point at this quad and not at
    // geometry already in the mesh.
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    for (int i = 0; i < 4; ++i) {
        mesh.positions.push_back(p[i]);
        mesh.normals.push_back(n);
        mesh.colors.push_back(c);
        mesh.uvs.push_back(uv[i]);
    }
    // Front faces wind so that cross(b - a, c - a) points out.
    const bool along = Vec3::dot(Vec3::cross(p[1] - p[0], p[2] - p[0]), n) >= 0.0f;
    // Swapping b and d turns the triangles 0-1-2 and 0-2-3 into 0-3-2 and 0-2-1, which reverses
    // the winding without touching the vertices.
    const uint32_t b = along ? 1 : 3, d = along ? 3 : 1;
    mesh.indices.insert(mesh.indices.end(), {base, base + b, base + 2, base, base + 2, base + d});
}

void ModelKit::addOpenBox(Mesh& mesh, const Vec3& center, const Vec3& size, const Color& c, unsigned faces) {
    const Vec3 h = size * 0.5f;
    // The order is that of the mask bits: bit 0 is +X, bit 1 is -X, and so on to bit 5 for -Z.
    // Reordering this table would open the wrong sides.
    static const Vec3 kAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        if (!(faces & (1u << f))) continue;
        const Vec3& n = kAxes[f];
        // u must not be parallel to n, or the cross product below would be zero and the face would
        // collapse.
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 v = Vec3::cross(n, u);
        // For size (2, 4, 6) the +X face has its middle 1 out from the centre, hu = (0, 2, 0) and
        // hv = (0, 0, 3), which makes a quad 4 by 6.
        const Vec3 mid = center + Vec3::scale(n, h), hu = Vec3::scale(u, h), hv = Vec3::scale(v, h);
        addQuad(mesh, {mid - hu - hv, mid + hu - hv, mid + hu + hv, mid - hu + hv}, n, c);
    }
}

// In this order the corners wind downward, against the up normal; addQuad turns them over.
void ModelKit::addFlat(Mesh& mesh, const Vec3& center, float sizeX, float sizeZ, const Color& c) {
    const float x = sizeX * 0.5f, z = sizeZ * 0.5f;
    addQuad(
        mesh,
        {center + Vec3{-x, 0, -z}, center + Vec3{x, 0, -z}, center + Vec3{x, 0, z}, center + Vec3{-x, 0, z}},
        Vec3::up(), c);
}

// Cuts the rectangle along its longer side into equal pieces no longer than the given length. A
// length of 10 with pieces of 4 gives 3 pieces of about 3.33, centred at -3.33, 0 and 3.33.
void ModelKit::addFlatStrip(Mesh& mesh, const Vec3& center, float sizeX, float sizeZ, float piece,
                            const Color& c) {
    const bool alongX = sizeX >= sizeZ;
    const float length = alongX ? sizeX : sizeZ;
    // The lower limit on piece prevents a division by zero, and a strip of no length still counts
    // as one piece.
    const int n = std::max(1, static_cast<int>(std::ceil(length / std::max(piece, 0.01f))));
    const float step = length / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float at = -length * 0.5f + (static_cast<float>(i) + 0.5f) * step;
        if (alongX)
            addFlat(mesh, center + Vec3{at, 0, 0}, step, sizeZ, c);
        else
            addFlat(mesh, center + Vec3{0, 0, at}, sizeX, step, c);
    }
}

// The axis is Y until rot turns it, and center is the middle of the height: a post standing on the
// ground needs a y of half its height.
void ModelKit::addCylinder(Mesh& mesh, const Vec3& center, float radius, float height, const Color& c,
                           int segments, const Quat& rot) {
    mesh.append(Mesh::cylinder(radius, height, segments, c), eng::Mat4::trs(center, rot, {1, 1, 1}));
}

// The scale works about the sphere's own centre, so it flattens or stretches the ball without
// moving it.
void ModelKit::addSphere(Mesh& mesh, const Vec3& center, float radius, const Color& c, int segments,
                         int rings, const Vec3& scale) {
    mesh.append(Mesh::sphere(radius, segments, rings, c), eng::Mat4::trs(center, Quat::identity(), scale));
}

// The origin is at the foot of the pole and the arm reaches toward +Z, so the placing yaw decides
// which way the lamp leans.
Mesh ModelKit::streetLamp() {
    Mesh m;
    const Color pole{0.28f, 0.30f, 0.32f, 1};
    addCylinder(m, {0, 0.15f, 0}, 0.16f, 0.3f, shade(pole, 0.8f), 8);
    addCylinder(m, {0, 2.6f, 0}, 0.07f, 5.2f, pole, 8);
    addBox(m, {0, 5.15f, 0.55f}, {0.08f, 0.08f, 1.1f}, pole);
    addBox(m, {0, 5.05f, 1.05f}, {0.34f, 0.14f, 0.5f}, shade(pole, 0.7f));
    // The light panel hangs flush under the head, whose underside is at 5.05 - 0.07 = 4.98.
    addBox(m, {0, 4.96f, 1.05f}, {0.26f, 0.04f, 0.4f}, Color{1.0f, 0.93f, 0.70f, 1});
    m.name = "StreetLamp";
    return m;
}

namespace {

// The near and far tree models share their colours, so a tree does not change hue at the switch.
constexpr Color kBark{0.36f, 0.25f, 0.16f, 1};

Color leafColour(int variant) {
    static const Color kLeaves[] = {
        {0.24f, 0.50f, 0.20f, 1}, {0.30f, 0.56f, 0.22f, 1}, {0.20f, 0.42f, 0.22f, 1}};
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 2
    // instead of an index before the array.
    return kLeaves[((variant % 3) + 3) % 3];
}

}  // namespace

// Parity chooses the shape and the remainder by three the leaf colour, so variants 0 to 5 are all
// different and 6 repeats 0.
Mesh ModelKit::tree(int variant) {
    Mesh m;
    const Color bark = kBark, leaf = leafColour(variant);
    if (variant % 2 == 0) {
        // Broad leaf tree: trunk and two round crowns.
        addCylinder(m, {0, 1.3f, 0}, 0.17f, 2.6f, bark, 7);
        // Flattened to 1.53 above and below its centre, the crown starts at 1.87 and hides the
        // trunk's top at 2.6.
        addSphere(m, {0, 3.4f, 0}, 1.7f, leaf, 9, 6, {1, 0.9f, 1});
        addSphere(m, {0.5f, 4.3f, -0.3f}, 1.1f, shade(leaf, 1.12f), 8, 5);
    } else {
        // Conifer: trunk and stacked cones made of tapering cylinders.
        addCylinder(m, {0, 1.0f, 0}, 0.15f, 2.0f, bark, 7);
        // The tiers span 1.8 to 3.0, 2.85 to 3.95 and 3.8 to 4.8; the overlap of 0.15 keeps gaps
        // from showing between them.
        addCylinder(m, {0, 2.4f, 0}, 1.3f, 1.2f, leaf, 8);
        addCylinder(m, {0, 3.4f, 0}, 0.95f, 1.1f, shade(leaf, 1.08f), 8);
        addCylinder(m, {0, 4.3f, 0}, 0.55f, 1.0f, shade(leaf, 1.16f), 8);
    }
    m.name = "Tree";
    return m;
}

// Uses the same parity test, crown centres and radii as tree. Change both together, or the outline
// jumps when one replaces the other.
Mesh ModelKit::farTree(int variant) {
    Mesh m;
    const Color bark = kBark, leaf = leafColour(variant);
    if (variant % 2 == 0) {
        // The trunk's ends are left out: the top is inside the crown and the bottom stands on the
        // ground.
        addOpenBox(m, {0, 1.3f, 0}, {0.3f, 2.6f, 0.3f}, bark, AllFaces & ~(PosY | NegY));
        addSphere(m, {0, 3.4f, 0}, 1.7f, leaf, 6, 4, {1, 0.9f, 1});
        addSphere(m, {0.5f, 4.3f, -0.3f}, 1.1f, shade(leaf, 1.12f), 4, 3);
    } else {
        addOpenBox(m, {0, 1.0f, 0}, {0.28f, 2.0f, 0.28f}, bark, AllFaces & ~(PosY | NegY));
        addCylinder(m, {0, 2.4f, 0}, 1.3f, 1.2f, leaf, 4);
        addCylinder(m, {0, 3.4f, 0}, 0.95f, 1.1f, shade(leaf, 1.08f), 4);
        addCylinder(m, {0, 4.3f, 0}, 0.55f, 1.0f, shade(leaf, 1.16f), 4);
    }
    m.name = "FarTree";
    return m;
}

Mesh ModelKit::farStreetLamp() {
    Mesh m;
    const Color pole{0.28f, 0.30f, 0.32f, 1};
    // Without the undersides each box has five faces, so the whole lamp comes to 30 triangles.
    const unsigned sides = AllFaces & ~NegY;
    addOpenBox(m, {0, 2.6f, 0}, {0.14f, 5.2f, 0.14f}, pole, sides);
    addOpenBox(m, {0, 5.15f, 0.55f}, {0.08f, 0.08f, 1.1f}, pole, sides);
    addOpenBox(m, {0, 5.05f, 1.05f}, {0.34f, 0.14f, 0.5f}, shade(pole, 0.7f), sides);
    m.name = "FarStreetLamp";
    return m;
}

// The back rest is on the -Z side, so a sitter looks toward +Z.
Mesh ModelKit::bench() {
    Mesh m;
    const Color wood{0.55f, 0.36f, 0.20f, 1};
    const Color iron{0.18f, 0.18f, 0.20f, 1};
    addBox(m, {0, 0.45f, 0}, {1.7f, 0.07f, 0.45f}, wood);
    addBox(m, {0, 0.78f, -0.2f}, {1.7f, 0.32f, 0.06f}, wood);
    for (float x : {-0.75f, 0.75f}) {
        addBox(m, {x, 0.22f, 0}, {0.07f, 0.45f, 0.42f}, iron);
        addBox(m, {x, 0.62f, -0.21f}, {0.07f, 0.4f, 0.05f}, iron);
    }
    m.name = "Bench";
    return m;
}

// Centred on the origin, so that turning it about X rolls it in place.
Mesh ModelKit::wheel(float radius, float width) {
    Mesh m;
    Quat axle = Quat::euler(0, 0, 90);  // the cylinder's axis (Y) along X
    addCylinder(m, {0, 0, 0}, radius, width, kTyre, 12, axle);
    // Slightly wider than the tyre, so the rim's discs stand clear of the tyre's and do not
    // flicker in the same plane. A width of 0.2 leaves 0.004 on each side.
    addCylinder(m, {0, 0, 0}, radius * 0.58f, width * 1.04f, kRim, 10, axle);
    // A spoke so the rolling shows.
    addBox(m, {0, 0, 0}, {width * 1.08f, radius * 0.9f, radius * 0.16f}, shade(kRim, 0.7f));
    m.name = "Wheel";
    return m;
}

// Width, height and length along X, Y and Z, with the height counted from the ground. Sedan leaves
// the switch for the final return, which also serves as the default.
Vec3 ModelKit::carSize(CarShape shape) {
    switch (shape) {
        case CarShape::Hatchback:
            return {1.75f, 1.5f, 3.9f};
        case CarShape::Van:
            return {1.9f, 2.1f, 4.8f};
        case CarShape::Pickup:
            return {1.9f, 1.7f, 5.0f};
        case CarShape::Sport:
            return {1.85f, 1.2f, 4.4f};
        case CarShape::Sedan:
            break;
    }
    return {1.8f, 1.45f, 4.4f};
}

// Distance of a wheel's centre from the car's middle, sideways and lengthwise; the signs give the
// four corners. A sedan gets 0.76 and 1.38.
eng::Vec2 ModelKit::wheelOffset(CarShape shape) {
    const Vec3 s = carSize(shape);
    return {s.x * 0.5f - 0.14f, s.z * 0.5f - 0.82f};
}

// The front is +Z and y = 0 is the ground. Boxes overlap freely, and details are made slightly
// wider than the paint so that they show on both sides from a single box.
Mesh ModelKit::carBody(const CarLook& look) {
    Mesh m;
    const Vec3 s = carSize(look.shape);
    const float W = s.x, H = s.y, L = s.z;
    const Cabin cab0 = cabin(look.shape);
    const float clearance = kClearance;
    const float lowerTop = cab0.lowerTop;
    const float lowerH = lowerTop - clearance;
    const Color paint = look.paint;
    const Color dark = shade(paint, 0.78f);

    // Lower body in five pieces along the car: overhangs and middle full height, raised over the
    // wheels so that the wheels show in their arches. A darker sill between the arches.
    const eng::Vec2 wo = wheelOffset(look.shape);
    // The arch's top stays at least 0.08 under the belt line: 0.72 on a sedan, but 0.70 on the
    // lower sport car.
    const float arch = 0.46f, archTop = std::min(kClearance + 0.44f, lowerTop - 0.08f);
    // Cuts from back to front; a sedan gives -2.1, -1.84, -0.92, 0.92, 1.84 and 2.1. Pieces 1 and
    // 3 therefore lie over the wheels, which the tests on k rely on.
    const float zs[6] = {-L * 0.5f + 0.1f, -wo.y - arch, -wo.y + arch,
                         wo.y - arch,      wo.y + arch,  L * 0.5f - 0.1f};
    for (int k = 0; k < 5; ++k) {
        const float z0 = zs[k], z1 = zs[k + 1];
        // Drops a piece that comes out empty or reversed, as an overhang would if the arches grew
        // past the ends.
        if (z1 - z0 < 0.01f) continue;
        const float bottom = (k == 1 || k == 3) ? archTop : clearance;
        addBox(m, {0, (bottom + lowerTop) * 0.5f, (z0 + z1) * 0.5f}, {W, lowerTop - bottom, z1 - z0}, paint);
        if (k == 1 || k == 3)  // the arch's dark inside
            addBox(m, {0, archTop - 0.02f, (z0 + z1) * 0.5f}, {W - 0.5f, 0.04f, z1 - z0}, look.trim);
    }
    addBox(m, {0, clearance + 0.06f, 0}, {W + 0.02f, 0.12f, zs[3] - zs[2]}, look.trim);
    addBox(m, {0, clearance + 0.12f, L * 0.5f - 0.08f}, {W - 0.04f, 0.24f, 0.18f}, look.trim);
    addBox(m, {0, clearance + 0.12f, -L * 0.5f + 0.08f}, {W - 0.04f, 0.24f, 0.18f}, look.trim);
    if (look.stripe)
        addBox(m, {0, clearance + lowerH * 0.55f, 0}, {W + 0.02f, 0.16f, L - 0.6f}, look.stripeColor);

    const Cabin cab = cabin(look.shape);
    const float cabinLen = cab.length, cabinZ = cab.z, cabinH = cab.height;
    // Cabin frame: roof and pillars around the glass, seats and dashboard inside.
    addBox(m, {0, lowerTop + cabinH - 0.04f, cabinZ}, {W - 0.14f, 0.08f, cabinLen}, paint);
    const float px = W * 0.5f - 0.1f;
    for (float x : {-px, px}) {
        for (float z : {cabinZ + cabinLen * 0.5f - 0.06f, cabinZ - cabinLen * 0.5f + 0.06f})
            addBox(m, {x, lowerTop + cabinH * 0.5f, z}, {0.1f, cabinH, 0.12f}, dark);
        // Long cabins get a middle pillar. The pickup's, at 1.7, is the shortest and just
        // qualifies.
        if (cabinLen > 1.6f) addBox(m, {x, lowerTop + cabinH * 0.5f, cabinZ}, {0.08f, cabinH, 0.1f}, dark);
    }
    // Seat backs show above the belt line; the driver sits on the left.
    const Color seat{0.20f, 0.18f, 0.17f, 1};
    const float backTop = lowerTop + 0.35f;
    for (float x : {-0.4f, 0.4f}) {
        addBox(m, {x, 0.5f, cab.seatZ}, {0.5f, 0.14f, 0.5f}, seat);
        // The back rises from the cushion to 0.35 over the belt line: on a sedan from 0.5 to 1.25.
        addBox(m, {x, (0.5f + backTop) * 0.5f, cab.seatZ - 0.3f}, {0.5f, backTop - 0.5f, 0.14f}, seat);
    }
    addBox(m, {0, lowerTop + 0.06f, cabinZ + cabinLen * 0.5f - 0.25f}, {W - 0.3f, 0.14f, 0.35f},
           look.trim);  // dashboard
    // Shares x = -0.4 with the driver's seat and is placed from seatZ, so it follows the seat when
    // the cabin moves.
    addCylinder(m, {-0.4f, lowerTop + 0.12f, cab.seatZ + 0.55f}, 0.18f, 0.04f, look.trim, 10,
                Quat::euler(60, 0, 0));  // steering wheel
    // Bonnet line and boot.
    addBox(m, {0, lowerTop + 0.01f, cabinZ + cabinLen * 0.5f + 0.6f}, {W - 0.3f, 0.03f, 0.9f}, dark);

    if (look.shape == CarShape::Pickup) {
        // The open bed behind the cabin.
        const float bedFront = cabinZ - cabinLen * 0.5f - 0.1f, bedBack = -L * 0.5f + 0.15f;
        // With the pickup's measures the bed runs from -0.6 back to -2.35, so it is 1.75 long and
        // centred at -1.475.
        const float bedLen = bedFront - bedBack, bedZ = (bedFront + bedBack) * 0.5f;
        addBox(m, {0, lowerTop + 0.02f, bedZ}, {W - 0.3f, 0.04f, bedLen}, look.trim);
        for (float x : {-(W * 0.5f - 0.06f), W * 0.5f - 0.06f})
            addBox(m, {x, lowerTop + 0.22f, bedZ}, {0.1f, 0.44f, bedLen}, paint);
        addBox(m, {0, lowerTop + 0.22f, bedBack}, {W - 0.1f, 0.44f, 0.1f}, paint);
    }
    if (look.taxiSign) {
        // Stands on the roof, so a car with a sign is 0.2 taller than carSize says.
        addBox(m, {0, H + 0.1f, cabinZ}, {0.7f, 0.2f, 0.3f}, Color{1.0f, 0.95f, 0.75f, 1});
        addBox(m, {0, H + 0.1f, cabinZ}, {0.74f, 0.06f, 0.34f}, Color{0.1f, 0.1f, 0.1f, 1});
        // Chequered band along the doors.
        for (int i = 0; i < 8; ++i) {
            // The spacing equals the squares' length, so they join into one band from -1.35 to
            // 1.05.
            float z = -1.2f + i * 0.3f;
            Color sq = (i % 2 == 0) ? Color{0.08f, 0.08f, 0.08f, 1} : Color{0.95f, 0.95f, 0.95f, 1};
            addBox(m, {0, clearance + lowerH * 0.62f, z}, {W + 0.02f, 0.12f, 0.3f}, sq);
        }
    }
    // Lamps.
    for (float x : {-(W * 0.5f - 0.3f), W * 0.5f - 0.3f}) {
        addBox(m, {x, clearance + lowerH * 0.7f, L * 0.5f - 0.1f}, {0.38f, 0.16f, 0.06f}, kHeadlamp);
        addBox(m, {x, clearance + lowerH * 0.7f, -L * 0.5f + 0.1f}, {0.34f, 0.14f, 0.06f}, kTailLamp);
    }
    // Number plates.
    addBox(m, {0, clearance + 0.3f, L * 0.5f + 0.02f}, {0.5f, 0.12f, 0.02f}, Color{0.95f, 0.95f, 0.92f, 1});
    // The plates reach 0.03 beyond the length given by carSize at both ends.
    addBox(m, {0, clearance + 0.3f, -L * 0.5f - 0.02f}, {0.5f, 0.12f, 0.02f}, Color{0.95f, 0.95f, 0.92f, 1});
    m.name = "CarBody";
    return m;
}

// Splits the car's height at the belt line and places the cabin lengthwise; the switch changes
// only length and z. A sedan gets a belt line at 0.9, a height of 0.55 and a length of about 2.11.
// seatY lowers the sitter where the roof is too low: -0.1 in a sedan, 0 in a van.
ModelKit::Cabin ModelKit::cabin(CarShape shape) {
    const Vec3 s = carSize(shape);
    Cabin c;
    c.lowerTop = kClearance + (shape == CarShape::Sport ? 0.5f : 0.62f);
    c.height = s.y - c.lowerTop;
    c.length = s.z * 0.48f;
    c.z = -0.15f;
    switch (shape) {
        case CarShape::Hatchback:
            c.length = s.z * 0.58f;
            c.z = -0.35f;
            break;
        case CarShape::Van:
            c.length = s.z * 0.78f;
            c.z = -0.3f;
            break;
        case CarShape::Pickup:
            c.length = s.z * 0.34f;
            c.z = 0.35f;
            break;
        case CarShape::Sport:
            c.length = s.z * 0.42f;
            c.z = -0.25f;
            break;
        case CarShape::Sedan:
            break;
    }
    // The seat keeps 0.95 behind the cabin's front edge whatever the cabin's length, which leaves
    // the same room for dashboard and steering wheel.
    c.seatZ = c.z + c.length * 0.5f - 0.95f;
    // A seated figure is 1.49 m from its feet to the top of its head; keep it under the roof.
    c.seatY = std::min(0.0f, s.y - 0.06f - 1.49f);
    return c;
}

// Kept apart from the body because its alpha of 0.45 needs blending, while the paint is opaque.
Mesh ModelKit::carGlass(const CarLook& look) {
    Mesh m;
    const Vec3 s = carSize(look.shape);
    const Cabin c = cabin(look.shape);
    const Color glass{0.30f, 0.40f, 0.50f, 0.45f};
    // On a sedan the panes run from 0.93 to 1.38, so their top edge is tucked 0.01 into the roof,
    // whose underside is at 1.37.
    const float y = c.lowerTop + c.height * 0.5f - 0.02f, h = c.height - 0.1f;
    for (float x : {-(s.x * 0.5f - 0.1f), s.x * 0.5f - 0.1f})
        addBox(m, {x, y, c.z}, {0.04f, h, c.length - 0.14f}, glass);
    // The inset of 0.06 puts the front and rear panes in line with the corner pillars.
    addBox(m, {0, y, c.z + c.length * 0.5f - 0.06f}, {s.x - 0.28f, h, 0.04f}, glass);
    addBox(m, {0, y, c.z - c.length * 0.5f + 0.06f}, {s.x - 0.28f, h, 0.04f}, glass);
    m.name = "CarGlass";
    return m;
}

Mesh ModelKit::figureTorso(const Color& shirt) {
    Mesh m;
    addBox(m, {0, 0.34f, 0}, {0.42f, 0.58f, 0.24f}, shirt);
    // Narrower than the shirt, so only the part below the shirt's edge shows, from 0.05 down to
    // -0.01.
    addBox(m, {0, 0.06f, 0}, {0.38f, 0.14f, 0.22f}, shade(shirt, 0.6f));            // belt line
    addCylinder(m, {0, 0.66f, 0}, 0.06f, 0.08f, Color{0.86f, 0.68f, 0.55f, 1}, 6);  // neck
    m.name = "Torso";
    return m;
}

// The origin is at the base of the head and the face looks toward +Z.
Mesh ModelKit::figureHead(const Color& skin, const Color& hair) {
    Mesh m;
    addSphere(m, {0, 0.12f, 0}, 0.13f, skin, 10, 7, {1, 1.12f, 1});
    // A slightly larger but flatter ball, set higher and further back, so it covers the crown and
    // leaves the face free.
    addSphere(m, {0, 0.19f, -0.02f}, 0.135f, hair, 10, 4, {1.02f, 0.7f, 1.04f});
    addBox(m, {0.045f, 0.13f, 0.12f}, {0.03f, 0.03f, 0.02f}, Color{0.1f, 0.1f, 0.1f, 1});
    addBox(m, {-0.045f, 0.13f, 0.12f}, {0.03f, 0.03f, 0.02f}, Color{0.1f, 0.1f, 0.1f, 1});
    m.name = "Head";
    return m;
}

// The origin is the shoulder and the arm hangs along -Y, so rotating the mesh swings it from the
// joint. Sleeve and forearm overlap by 0.02 to hide the seam.
Mesh ModelKit::figureArm(const Color& sleeve, const Color& skin) {
    Mesh m;
    addBox(m, {0, -0.15f, 0}, {0.11f, 0.32f, 0.12f}, sleeve);
    addBox(m, {0, -0.42f, 0}, {0.09f, 0.26f, 0.1f}, skin);
    addSphere(m, {0, -0.58f, 0}, 0.055f, skin, 6, 4);
    m.name = "Arm";
    return m;
}

// Hangs from the hip at the origin. The sole is at -0.95, so the hip must be that high for a
// straight leg to stand on the ground, and the shoe points toward +Z.
Mesh ModelKit::figureLeg(const Color& trousers, const Color& shoes) {
    Mesh m;
    addBox(m, {0, -0.43f, 0}, {0.15f, 0.86f, 0.17f}, trousers);
    addBox(m, {0, -0.9f, 0.04f}, {0.14f, 0.1f, 0.26f}, shoes);
    m.name = "Leg";
    return m;
}

eng::MaterialPtr ModelKit::vertexColored() {
    // Created on the first call and shared from then on, so changing it affects everything drawn
    // with it.
    static eng::MaterialPtr m = eng::makeMaterial(Color::white(), "VertexColor");
    return m;
}

}  // namespace taxi
