// The city's scene objects from its layout.
#include "game/world/city/CityBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SurfaceTexture.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"
#include "game/road/Path.h"
#include "game/world/city/BuildingModel.h"
#include "game/world/city/FacadePattern.h"
#include "game/world/city/ModelKit.h"

namespace taxi {

using eng::Color;
using eng::Mesh;
using eng::MeshPtr;
using eng::Quat;
using eng::SceneObject;
using eng::Vec3;

namespace {

const Color kAsphalt{0.23f, 0.23f, 0.25f, 1};
const Color kJunctionAsphalt{0.25f, 0.25f, 0.27f, 1};
const Color kMarking{0.92f, 0.92f, 0.88f, 1};
const Color kPavement{0.56f, 0.54f, 0.51f, 1};
const Color kKerb{0.68f, 0.67f, 0.64f, 1};
const Color kGrass{0.36f, 0.56f, 0.27f, 1};
const Color kPath{0.76f, 0.70f, 0.58f, 1};
const Color kPlaza{0.78f, 0.74f, 0.68f, 1};
const Color kPlazaTile{0.70f, 0.62f, 0.55f, 1};
const Color kCourtyard{0.33f, 0.47f, 0.26f, 1};
const Color kOutside{0.45f, 0.55f, 0.33f, 1};
const Color kWall{0.72f, 0.70f, 0.66f, 1};

// Beyond this the city draws simpler models (times the quality's detail distance scale): no
// facade relief a few pixels deep, trees and lamps with fewer faces, no benches. One distance, so
// that all the near-only pieces of a chunk make one batch and the stand-ins another.
constexpr float kDetailDistance = 120.0f;

// Long road faces are laid in pieces no longer than this, so that a stretch out of view or out of a
// brake light's reach costs nothing.
constexpr float kRoadPiece = 16.0f;

// Road paint lies flat this high over the asphalt.
constexpr float kPaintTop = 0.022f;

// Each colour channel is multiplied by k and held to 1 at the top, while alpha passes through.
// Only the upper end is clamped, so k must not be negative. The calls here darken with 0.8 to 0.9:
// shade(kPlaza, 0.9f) turns red 0.78 into 0.702.
Color shade(const Color& c, float k) {
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}

struct Builder {
    eng::Scene& scene;
    // Scene and layout are held by reference and not owned. The steps each capture the layout's
    // shared pointer beside the Builder to keep this reference valid; the scene has to outlive the
    // steps by the caller's care.
    const CityLayout& L;
    CityObjects out;
    // One material instance for everything that brings no material of its own; the colours come
    // from the mesh's vertices, so parts of different colours need no further materials.
    eng::MaterialPtr mat = ModelKit::vertexColored();
    // Taken at construction and subtracted from the count in the last step. The result therefore
    // covers everything added to the scene in between, so other code that creates objects between
    // the steps would be counted too.
    size_t objectsBefore = 0;
    SceneObject* buildingsParent = nullptr;

    Builder(eng::Scene& s, const CityLayout& layout) : scene(s), L(layout) {
        objectsBefore = s.objects().size();
    }

    // Position and rotation are local to the parent. The group parents such as "Streets" and
    // "Furniture" are left at the origin, so layout coordinates can be passed straight in; under a
    // parent that was moved, such as the garage, its centre must be subtracted first.
    SceneObject* make(const std::string& name, SceneObject* parent, const Vec3& pos = {},
                      const Quat& rot = Quat::identity()) {
        SceneObject* o = scene.createObject(name, parent);
        o->setLocalPosition(pos);
        o->setLocalRotation(rot);
        return o;
    }

    // Takes over the mesh and wraps it in a shared pointer. The renderer comes back so that the
    // caller can set a draw distance on it.
    eng::MeshRenderer* draw(SceneObject* o, Mesh mesh) { return draw(o, eng::makeMesh(std::move(mesh))); }
    // The overload for meshes that several objects share, such as the lamps. With no material
    // given it falls back to mat. Every renderer made here counts as static, so an object that
    // will move must not go through it; the garage door adds its renderer itself.
    eng::MeshRenderer* draw(SceneObject* o, const MeshPtr& mesh, const eng::MaterialPtr& material = nullptr) {
        ++out.staticRenderers;
        return o->addComponent<eng::MeshRenderer>(mesh, material ? material : mat, true);
    }
    // A model near the camera and its simpler stand-in beyond `distance`.
    void drawNearAndFar(SceneObject* o, const MeshPtr& nearMesh, const MeshPtr& farMesh, float distance) {
        // Both renderers sit on the same object and get the same distance, so one takes over just
        // where the other stops. Different values would leave a gap or draw both at once.
        draw(o, nearMesh)->maxDistance = distance;
        draw(o, farMesh)->minDistance = distance;
    }

    // The window pattern of every facade: one texture, kept by the city's root.
    eng::MaterialPtr facadeMaterial;
    void drawFacades(SceneObject* o, Mesh mesh) {
        // Made with the first facade rather than in the constructor, because the texture component
        // goes on out.root, which exists only once the first step has run. Later buildings reuse
        // the material.
        if (!facadeMaterial) {
            const std::vector<uint8_t> px = FacadePattern::pixels();
            facadeMaterial = eng::makeMaterial(Color::white(), "Facades");
            facadeMaterial->texture = out.root->addComponent<eng::SurfaceTexture>()->create(
                FacadePattern::kWidth, FacadePattern::kHeight, px.data());
            facadeMaterial->decalTexture = true;
        }
        draw(o, eng::makeMesh(std::move(mesh)), facadeMaterial);
    }

    // Centre and size are in the object's local space. The count includes triggers, since the safe
    // zone is made through here as well and only then switched to a trigger.
    eng::BoxCollider* collider(SceneObject* o, const Vec3& center, const Vec3& size) {
        auto* c = o->addComponent<eng::BoxCollider>();
        c->setCenter(center);
        c->setSize(size);
        ++out.colliders;
        return c;
    }

    // Splits the rectangle along the diagonal a to c. In both triangles the cross product of the
    // edges from the first corner, in the order listed, points up; keep that order when changing
    // the corners, or the two halves would face opposite ways.
    static std::vector<Vec3> rectTriangles(const CityRect& r, float y) {
        Vec3 a{r.minX, y, r.minZ}, b{r.maxX, y, r.minZ}, c{r.maxX, y, r.maxZ}, d{r.minX, y, r.maxZ};
        return {a, c, b, a, d, c};
    }

    // --- ground, streets ---
    void ground() {
        SceneObject* g = make("Ground", out.root, {L.bounds.center().x, 0, L.bounds.center().z});
        g->layer = GameLayers::Ground;
        // The visible plane reaches 600 past the bounds on each side, close to the 620 at which
        // applyDaylight ends the fog, so its rim is hard to see from inside the city. The collider
        // below reaches only 100 past them.
        const float w = L.bounds.width() + 1200.0f, d = L.bounds.depth() + 1200.0f;
        Mesh m = Mesh::plane(w, d, 1, kOutside);
        // The plane is sunk below the asphalt, which lies at height 0. At the same height the two
        // surfaces would flicker through each other.
        for (Vec3& p : m.positions) p.y = -0.04f;
        m.markChanged();
        draw(g, std::move(m));
        // The box is 1 high and centred at -0.5, so its top is at 0: the height of the roads, not
        // of the sunken plane. Streets and junctions add no colliders of their own and rely on
        // this one.
        collider(g, {0, -0.5f, 0}, {L.bounds.width() + 200.0f, 1.0f, L.bounds.depth() + 200.0f});
    }

    // Lays dashes along dir, which must be a unit vector along X or Z. The run starts half a gap
    // in, and a dash that would not fit whole is left out, so a length that is too short gives
    // none. With length 92.8, dash 3 and gap 3 they start at 1.5, 7.5 and so on to 85.5: fifteen
    // dashes. The height of from is ignored.
    void dashes(Mesh& m, const Vec3& from, const Vec3& dir, float length, float offset, float dash, float gap,
                float width) {
        Vec3 side = Vec3::cross(Vec3::up(), dir);
        bool alongX = std::fabs(dir.x) > 0.5f;
        for (float s = gap * 0.5f; s + dash <= length; s += dash + gap) {
            Vec3 c = from + dir * (s + dash * 0.5f) + side * offset;
            c.y = kPaintTop;
            ModelKit::addFlat(m, c, alongX ? dash : width, alongX ? width : dash, kMarking);
        }
    }

    void streets() {
        SceneObject* parent = make("Streets", out.root);
        // The paint is placed from the layout's common width, while the asphalt takes each
        // street's own rectangle. The two agree only if every carriageway is this wide across its
        // direction.
        const float h = L.carriagewayWidth * 0.5f;
        for (size_t i = 0; i < L.streets.size(); ++i) {
            const CityStreet& s = L.streets[i];
            const CityRect& r = s.carriageway;
            SceneObject* o = make("Street (" + std::to_string(i) + ")", parent, r.center(0));
            Mesh m;
            ModelKit::addFlatStrip(m, {}, r.width(), r.depth(), kRoadPiece, kAsphalt);
            const Vec3 dir = s.alongX ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
            // Each crossing lies from 0.5 to 2.7 from its end of the street: centred 1.6 in and
            // 2.2 long. The centre line's run begins at 3.6, and half a gap later, at 5.1, comes
            // its first dash.
            const float len = s.alongX ? r.width() : r.depth();
            // Dashed centre line (clear of the crossings), solid edge lines, and zebra crossings at both
            // ends.
            dashes(m, dir * (-len * 0.5f + 3.6f), dir, len - 7.2f, 0.0f, 3.0f, 3.0f, 0.15f);
            for (float side : {-1.0f, 1.0f}) {
                Vec3 c = Vec3::cross(Vec3::up(), dir) * (side * (h - 0.35f));
                c.y = kPaintTop;
                ModelKit::addFlatStrip(m, c, s.alongX ? len - 1.0f : 0.12f, s.alongX ? 0.12f : len - 1.0f,
                                       kRoadPiece, kMarking);
            }
            for (float end : {-1.0f, 1.0f}) {
                const float along = end * (len * 0.5f - 1.6f);
                // Six stripes are counted from one edge, whatever the width. The first is centred
                // 0.9 in and the last 7.15 in, so they sit in the middle when the carriageway is
                // 8.05 wide; a much different width needs another count or spacing.
                for (int k = 0; k < 6; ++k) {
                    float across = -h + 0.9f + static_cast<float>(k) * 1.25f;
                    Vec3 c = dir * along + Vec3::cross(Vec3::up(), dir) * across;
                    c.y = kPaintTop + 0.001f;
                    ModelKit::addFlat(m, c, s.alongX ? 2.2f : 0.6f, s.alongX ? 0.6f : 2.2f, kMarking);
                }
            }
            draw(o, std::move(m));
        }
        for (size_t i = 0; i < L.junctions.size(); ++i) {
            const CityRect& r = L.junctions[i].area;
            SceneObject* o = make("Junction (" + std::to_string(i) + ")", parent, r.center(0));
            draw(o, Mesh::plane(r.width(), r.depth(), 1, kJunctionAsphalt));
        }
    }

    // --- blocks: slabs, kerbs, parks, square ---
    void blocks() {
        SceneObject* parent = make("Blocks", out.root);
        const float k = L.kerbHeight;
        for (size_t i = 0; i < L.blocks.size(); ++i) {
            const CityBlock& b = L.blocks[i];
            // The object stands at the centre of the outer rectangle, so everything below is
            // relative to that point.
            SceneObject* o = make("Block (" + std::to_string(i) + ")", parent, b.outer.center(0));
            o->layer = GameLayers::Ground;
            Mesh m;
            const Vec3 oc = b.outer.center(0);
            // The slab up to the kerb, with a lighter kerb edge around it.
            ModelKit::addBox(m, {0, k * 0.5f, 0}, {b.outer.width(), k, b.outer.depth()}, kPavement);
            // The kerb boxes start at 0 like the slab but end at k + 0.01. That extra hundredth
            // keeps their tops from lying in the plane of the pavement, where the two colours
            // would flicker.
            const float kw = 0.25f;
            ModelKit::addBox(m, {0, k * 0.5f + 0.005f, b.outer.depth() * 0.5f - kw * 0.5f},
                             {b.outer.width(), k + 0.01f, kw}, kKerb);
            ModelKit::addBox(m, {0, k * 0.5f + 0.005f, -b.outer.depth() * 0.5f + kw * 0.5f},
                             {b.outer.width(), k + 0.01f, kw}, kKerb);
            ModelKit::addBox(m, {b.outer.width() * 0.5f - kw * 0.5f, k * 0.5f + 0.005f, 0},
                             {kw, k + 0.01f, b.outer.depth()}, kKerb);
            ModelKit::addBox(m, {-b.outer.width() * 0.5f + kw * 0.5f, k * 0.5f + 0.005f, 0},
                             {kw, k + 0.01f, b.outer.depth()}, kKerb);
            // The inner rectangle need not be centred in the outer one; ic is its offset, and all
            // that lies inside the kerb and pavement is placed from it.
            const Vec3 ic = b.inner.center(0) - oc;
            switch (b.kind) {
                case CityBlock::Kind::Park: {
                    // The lawn fills k to k + 0.04. The paths have the same thickness but sit 0.01
                    // higher, so they show above the grass instead of sharing its surface.
                    ModelKit::addBox(m, {ic.x, k + 0.02f, ic.z}, {b.inner.width(), 0.04f, b.inner.depth()},
                                     kGrass);
                    // Two cross paths.
                    ModelKit::addBox(m, {ic.x, k + 0.03f, ic.z}, {b.inner.width(), 0.04f, 3.0f}, kPath);
                    ModelKit::addBox(m, {ic.x, k + 0.03f, ic.z}, {3.0f, 0.04f, b.inner.depth()}, kPath);
                    ModelKit::addCylinder(m, {ic.x, k + 0.25f, ic.z}, 3.2f, 0.5f, shade(kPlaza, 0.9f),
                                          16);  // fountain rim
                    // As tall as the rim but narrower and 0.05 higher, so its top comes out above
                    // the rim's. At equal height the two tops would coincide.
                    ModelKit::addCylinder(m, {ic.x, k + 0.3f, ic.z}, 2.8f, 0.5f,
                                          Color{0.35f, 0.55f, 0.75f, 1}, 16);
                    ModelKit::addCylinder(m, {ic.x, k + 1.0f, ic.z}, 0.35f, 2.0f, shade(kPlaza, 0.85f), 10);
                    break;
                }
                case CityBlock::Kind::Square: {
                    ModelKit::addBox(m, {ic.x, k + 0.02f, ic.z}, {b.inner.width(), 0.04f, b.inner.depth()},
                                     kPlaza);
                    // A chequered pattern of darker tiles and a monument in the middle.
                    const float tile = 6.0f;
                    // Only whole tiles are laid, starting at the minimum corner. A width of 40
                    // gives six tiles covering 36, and the last 4 on the maximum side stay plain.
                    // The tiles lie at k + 0.05, just over the plaza's top at k + 0.04.
                    int nx = static_cast<int>(b.inner.width() / tile),
                        nz = static_cast<int>(b.inner.depth() / tile);
                    for (int ix = 0; ix < nx; ++ix)
                        for (int iz = 0; iz < nz; ++iz)
                            if ((ix + iz) % 2 == 0)
                                ModelKit::addFlat(
                                    m,
                                    {ic.x - b.inner.width() * 0.5f + (ix + 0.5f) * tile, k + 0.05f,
                                     ic.z - b.inner.depth() * 0.5f + (iz + 0.5f) * tile},
                                    tile, tile, kPlazaTile);
                    // The monument is stacked by height over the kerb: the base fills 0 to 1, the
                    // shaft 1 to 7, and the ball's centre is at 7.6. Changing one height means
                    // moving the parts above it.
                    ModelKit::addBox(m, {ic.x, k + 0.5f, ic.z}, {4.0f, 1.0f, 4.0f}, shade(kPlaza, 0.8f));
                    ModelKit::addBox(m, {ic.x, k + 4.0f, ic.z}, {1.2f, 6.0f, 1.2f},
                                     Color{0.85f, 0.83f, 0.78f, 1});
                    ModelKit::addSphere(m, {ic.x, k + 7.6f, ic.z}, 0.9f, Color{0.75f, 0.62f, 0.30f, 1});
                    break;
                }
                case CityBlock::Kind::Buildings:
                    // The top of this sheet is at k + 0.02, which is why furniture() lifts the
                    // courtyard trees by 0.02.
                    ModelKit::addBox(m, {ic.x, k + 0.01f, ic.z}, {b.inner.width(), 0.02f, b.inner.depth()},
                                     kCourtyard);
                    break;
                // An edge block keeps just the slab and its kerb.
                case CityBlock::Kind::Edge:
                    break;
            }
            draw(o, std::move(m));
            // The collider is the slab alone, with its top at k. The thin lawns, paths and tiles
            // and the standing ornaments are part of the mesh only.
            collider(o, {0, k * 0.5f, 0}, {b.outer.width(), k, b.outer.depth()});
        }
    }

    // --- buildings ---
    // The buildings from..to (indices of the layout's list) under one "Buildings" parent; each
    // building draws from its own random source, so the pieces may be built in any slices.
    void buildings(size_t from, size_t to) {
        // Each slice is a separate step, so whichever runs first creates the parent and the others
        // find it. It is created even when the slice is empty.
        if (!buildingsParent) buildingsParent = make("Buildings", out.root);
        SceneObject* parent = buildingsParent;
        // The range is half open: to itself is not built. The min lets a caller pass an end past
        // the list.
        for (size_t i = from; i < std::min(to, L.buildings.size()); ++i) {
            const CityBuilding& b = L.buildings[i];
            // The garage gets its own object under the root, not under "Buildings", and uses no
            // random numbers.
            if (b.use == CityBuilding::Use::Garage) {
                garage(b);
                continue;
            }
            // i is the index in the whole list, not in the slice, so the slicing has no effect on
            // looks. Reordering the layout's list would change them.
            eng::Random rnd(L.seed * 7919u + i);
            const bool station = b.use == CityBuilding::Use::PoliceStation;
            SceneObject* o = make(station ? "PoliceStation" : "Building (" + std::to_string(i) + ")", parent,
                                  b.footprint.center(0));
            // The shop draw comes before anything build() takes from rnd. It happens only for
            // buildings under 30 high that are not the station, because && stops early; moving
            // chance() to the front would use up a number for the others too and change their
            // looks.
            BuildingModel model =
                BuildingModel::build(b, rnd, !station && b.height < 30.0f && rnd.chance(0.6f));
            if (station) {
                out.policeStation = o;
                // This has to come before the shell is moved into its renderer, since the details
                // are added to the same mesh.
                policeDetails(model.shell, b);
            }
            // Three renderers rather than one: the facades need their own material and the relief
            // its own draw distance.
            draw(o, std::move(model.shell));
            drawFacades(o, std::move(model.facades));
            draw(o, std::move(model.relief))->maxDistance = kDetailDistance;
            collider(o, {0, b.height * 0.5f, 0}, {b.footprint.width(), b.height, b.footprint.depth()});
            // Navigation gets its own copy of the collider's box, so a change of the building's
            // shape has to be made in both.
            auto* nav = o->addComponent<eng::NavSource>();
            nav->setBox({0, b.height * 0.5f, 0}, {b.footprint.width(), b.height, b.footprint.depth()});
            nav->notWalkable = true;
        }
    }

    // The side of a footprint nearest a point: outward normal and distance of the face from the centre.
    static void nearestSide(const CityRect& r, const Vec3& p, Vec3& n, float& half, float& width) {
        // Offsets are measured in half extents, so that 1 means level with the face whatever the
        // footprint's shape. For one 40 by 10 and a point 15 along X and 8 along Z, dx is 0.75 and
        // dz 1.6: the Z side wins although the X offset is larger, giving half 5 and width 40. A
        // tie goes to Z, and the 0.01 floor prevents a division by zero.
        Vec3 c = r.center(0);
        float dx = (p.x - c.x) / std::max(r.width() * 0.5f, 0.01f),
              dz = (p.z - c.z) / std::max(r.depth() * 0.5f, 0.01f);
        if (std::fabs(dx) > std::fabs(dz)) {
            n = {dx > 0 ? 1.0f : -1.0f, 0, 0};
            half = r.width() * 0.5f;
            width = r.depth();
        } else {
            n = {0, 0, dz > 0 ? 1.0f : -1.0f};
            half = r.depth() * 0.5f;
            width = r.width();
        }
    }

    void policeDetails(Mesh& m, const CityBuilding& b) {
        const Color blue{0.12f, 0.22f, 0.55f, 1};
        const float w = b.footprint.width(), d = b.footprint.depth();
        // The bands are boxes right through the building, of which just the outer 0.1 on each side
        // shows. The white one is a little wider and lies over the blue, from 3.69 to 3.81.
        ModelKit::addBox(m, {0, 3.4f, 0}, {w + 0.2f, 0.5f, d + 0.2f}, blue);
        ModelKit::addBox(m, {0, 3.75f, 0}, {w + 0.22f, 0.12f, d + 0.22f}, Color{0.95f, 0.95f, 0.95f, 1});
        Vec3 n;
        float half, width;
        // The front is the side facing the station's spawn point, so moving that point can move
        // the sign and canopy to another face.
        nearestSide(b.footprint, L.policeStationSpawn.position, n, half, width);
        const bool alongZ = std::fabs(n.x) > 0.5f;
        // Lets the parts be given as along the face, up, and out of it. On an X side, sized(8,
        // 1.4, 0.3) becomes {0.3, 1.4, 8}; on a Z side the values keep their order.
        auto sized = [&](float along, float h, float depth) {
            return alongZ ? Vec3{depth, h, along} : Vec3{along, h, depth};
        };
        // Sign board and a canopy over the entrance, a blue lamp on each side.
        ModelKit::addBox(m, n * (half + 0.3f) + Vec3{0, 5.0f, 0}, sized(8.0f, 1.4f, 0.3f), blue);
        // The board ends 0.45 in front of the face and this strip reaches 0.485, so it stands out
        // instead of being buried in the board.
        ModelKit::addBox(m, n * (half + 0.46f) + Vec3{0, 5.0f, 0}, sized(6.5f, 0.5f, 0.05f),
                         Color{0.95f, 0.95f, 0.95f, 1});
        // Centred 1.2 out and 2.4 deep, so its back edge meets the wall exactly.
        ModelKit::addBox(m, n * (half + 1.2f) + Vec3{0, 3.1f, 0}, sized(6.0f, 0.2f, 2.4f),
                         Color{0.85f, 0.85f, 0.85f, 1});
    }

    // Everything is built around the footprint's centre on the ground. The layout gives the door
    // and the safe zone in world coordinates, so that centre is subtracted from them. The door is
    // a separate object because it moves; the rest is one mesh.
    void garage(const CityBuilding& b) {
        const GarageSite& g = L.garage;
        SceneObject* o = make("Garage", out.root, b.footprint.center(0));
        out.garage = o;
        const float w = b.footprint.width(), d = b.footprint.depth(), h = b.height, t = g.wallThickness;
        Vec3 n;
        float half, width;
        nearestSide(b.footprint, g.doorCenter, n, half, width);
        const Color body{0.30f, 0.33f, 0.38f, 1};
        const Color accent{0.95f, 0.55f, 0.12f, 1};
        Mesh m;
        // Floor, roof and the three closed walls.
        ModelKit::addBox(m, {0, 0.04f, 0}, {w - 2 * t, 0.08f, d - 2 * t}, Color{0.55f, 0.55f, 0.56f, 1});
        ModelKit::addBox(m, {0, h - 0.2f, 0}, {w, 0.4f, d}, shade(body, 0.9f));
        SceneObject* walls = make("Walls", o);
        // Adds the same box to the mesh and to the colliders, so what is seen and what blocks
        // cannot drift apart. The bands and the sign call addBox directly and stay without
        // colliders.
        auto wall = [&](const Vec3& c, const Vec3& s) {
            ModelKit::addBox(m, c, s, body);
            collider(walls, c, s);
        };
        const bool frontAlongZ = std::fabs(n.x) > 0.5f;
        const Vec3 doorLocal = g.doorCenter - b.footprint.center(0);
        for (const Vec3& side : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
            const bool alongZ = std::fabs(side.x) > 0.5f;
            const float sh = alongZ ? w * 0.5f : d * 0.5f;  // distance of the face
            const float len = alongZ ? d : w;
            // Moved in by half the thickness, which puts the wall's outer face exactly on the
            // footprint's edge.
            const Vec3 c = side * (sh - t * 0.5f) + Vec3{0, h * 0.5f, 0};
            auto sized = [&](float along, float hh) {
                return alongZ ? Vec3{t, hh, along} : Vec3{along, hh, t};
            };
            // The normals are unit axes, so the product is 1 for the door's side and 0 or -1 for
            // the others: exactly one pass of the loop takes this branch.
            if (Vec3::dot(side, n) > 0.5f) {
                // Front: two piers beside the door opening and a lintel over it.
                const float doorAt = frontAlongZ ? doorLocal.z : doorLocal.x;
                const float dw = g.doorSize.x, dh = g.doorSize.y;
                const Vec3 ta = alongZ ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
                // What is left of the wall on either side of the opening. With a wall 12 long and
                // a door 4 wide centred at 1, the left pier is (1 - 2) + 6 = 5 and the right 6 - 3
                // = 3, which with the door makes 12 again. A pier of 0.05 or less is dropped, so a
                // door at the corner leaves no sliver or negative box.
                float leftLen = (doorAt - dw * 0.5f) + len * 0.5f,
                      rightLen = len * 0.5f - (doorAt + dw * 0.5f);
                if (leftLen > 0.05f) wall(c + ta * (-len * 0.5f + leftLen * 0.5f), sized(leftLen, h));
                if (rightLen > 0.05f) wall(c + ta * (len * 0.5f - rightLen * 0.5f), sized(rightLen, h));
                // Fills the opening's width from the door's top to the roof: with h 5 and dh 3.5
                // it is 1.5 high and centred at 4.25. The wall must be higher than the door.
                wall(side * (sh - t * 0.5f) + ta * doorAt + Vec3{0, dh + (h - dh) * 0.5f, 0},
                     sized(dw, h - dh));
                // The orange band and the sign over the door.
                ModelKit::addBox(m, side * (sh + 0.05f) + ta * doorAt + Vec3{0, dh + 0.9f, 0},
                                 sized(dw + 2.0f, 1.1f), accent);
                // As thick as the band but 0.07 further out, so it shows in front of it.
                ModelKit::addBox(m, side * (sh + 0.12f) + ta * doorAt + Vec3{0, dh + 0.9f, 0},
                                 sized(dw + 0.6f, 0.4f), Color{0.12f, 0.12f, 0.14f, 1});
            } else {
                wall(c, sized(len, h));
                ModelKit::addBox(m, side * (sh + 0.02f) + Vec3{0, h - 1.4f, 0}, sized(len - 1.0f, 0.6f),
                                 accent);
            }
        }
        // Roof collider, so nothing falls in from above.
        collider(walls, {0, h - 0.2f, 0}, {w, 0.4f, d});
        draw(o, std::move(m));
        // For navigation the garage is one solid block, with the doorway and the inside included,
        // although the colliders leave the inside open.
        auto* nav = walls->addComponent<eng::NavSource>();
        nav->setBox({0, h * 0.5f, 0}, {w, h, d});
        nav->notWalkable = true;

        // The sliding door: a kinematic body so that it pushes what it meets while it moves.
        SceneObject* door = make("GarageDoor", o, doorLocal, Quat::euler(0, g.doorYaw, 0));
        Mesh dm;
        // The panel is centred on its object, while the opening is measured up from the ground.
        // The door fills it only if doorCenter lies at half the door's height.
        ModelKit::addBox(dm, {0, 0, 0}, g.doorSize, Color{0.78f, 0.78f, 0.80f, 1});
        // Eight ribs, each in the middle of an equal share of the height: a door 3.2 high has them
        // from -1.4 to 1.4 in steps of 0.4. They are on the local +Z face, so doorYaw decides
        // which way they look.
        for (int k = 0; k < 8; ++k) {
            float y = -g.doorSize.y * 0.5f + (static_cast<float>(k) + 0.5f) * g.doorSize.y / 8.0f;
            ModelKit::addBox(dm, {0, y, g.doorSize.z * 0.5f + 0.01f}, {g.doorSize.x - 0.1f, 0.08f, 0.03f},
                             Color{0.60f, 0.60f, 0.63f, 1});
        }
        // Not through draw(), whose renderers are counted as static: this one moves with the door.
        door->addComponent<eng::MeshRenderer>(eng::makeMesh(std::move(dm)), mat);
        auto* rb = door->addComponent<eng::RigidBody>();
        rb->setKinematic(true);
        rb->setUseGravity(false);
        collider(door, {}, g.doorSize);
        out.garageDoor = door;

        // The safe zone inside.
        SceneObject* zone = make("GarageSafeZone", o, g.safeZoneCenter - b.footprint.center(0));
        // As a trigger the box reports what enters it without stopping it, so the car can drive
        // in.
        collider(zone, {}, g.safeZoneSize)->setTrigger(true);
        zone->layer = eng::Layers::IgnoreRaycast;
        out.garageSafeZone = zone;
    }

    // --- furniture ---
    void furniture() {
        SceneObject* parent = make("Furniture", out.root);
        // Each model is made once and shared by every object that shows it.
        MeshPtr lamp = eng::makeMesh(ModelKit::streetLamp());
        MeshPtr farLamp = eng::makeMesh(ModelKit::farStreetLamp());
        MeshPtr bench = eng::makeMesh(ModelKit::bench());
        // Near and far trees are paired by index. Both must be picked with the same number, or a
        // tree would change its kind at the switch distance.
        MeshPtr trees[4], farTrees[4];
        for (int v = 0; v < 4; ++v) {
            trees[v] = eng::makeMesh(ModelKit::tree(v));
            farTrees[v] = eng::makeMesh(ModelKit::farTree(v));
        }
        // Counts the trees placed, across all courtyards and then the street, and so runs through
        // the four kinds in turn.
        int n = 0;
        // Courtyards behind the building rows: lawns with a few trees (out of reach, so no colliders).
        for (size_t bi = 0; bi < L.blocks.size(); ++bi) {
            const CityBlock& b = L.blocks[bi];
            if (b.kind != CityBlock::Kind::Buildings) continue;
            // A source for each block, so the trees in one courtyard do not depend on how many
            // numbers another used.
            eng::Random rnd(L.seed * 31u + bi);
            const CityRect in = b.inner.shrunk(3.0f);
            // Tested before any position is drawn: a small yard may have shrunk to nothing or to a
            // negative size, which would give range() reversed limits.
            if (in.width() < 6.0f || in.depth() < 6.0f) continue;
            SceneObject* yard =
                make("Courtyard (" + std::to_string(bi) + ")", parent, in.center(L.kerbHeight));
            Mesh lawn, farLawn;
            // These are 24 tries, not 24 trees. A spot too near a building is skipped without
            // another try, so a crowded yard gets fewer.
            for (int k = 0; k < 24; ++k) {
                // Values in braces are evaluated from left to right, so X is always drawn before Z
                // and a seed gives the same spots.
                Vec3 c{rnd.range(in.minX, in.maxX), 0, rnd.range(in.minZ, in.maxZ)};
                if (L.buildingAt(c, 3.0f) >= 0) continue;
                // From world coordinates to the yard object's. That object stands at kerb height,
                // and the 0.02 puts the trees on top of the courtyard sheet from blocks().
                const eng::Mat4 at = eng::Mat4::translation(c - in.center(0) + Vec3{0, 0.02f, 0});
                lawn.append(*trees[n % 4], at);
                farLawn.append(*farTrees[n % 4], at);
                ++n;
            }
            // If every try was rejected, the yard remains as an object with nothing to draw.
            if (lawn.vertexCount() > 0)
                drawNearAndFar(yard, eng::makeMesh(std::move(lawn)), eng::makeMesh(std::move(farLawn)),
                               kDetailDistance);
        }
        for (const StreetFurniture& f : L.furniture) {
            Quat rot = Quat::euler(0, f.yaw, 0);
            switch (f.kind) {
                case StreetFurniture::Kind::Lamp: {
                    SceneObject* o = make("StreetLamp", parent, f.position, rot);
                    drawNearAndFar(o, lamp, farLamp, kDetailDistance);
                    collider(o, {0, 2.6f, 0}, {0.25f, 5.2f, 0.25f});
                    break;
                }
                case StreetFurniture::Kind::Tree: {
                    SceneObject* o = make("Tree", parent, f.position, rot);
                    drawNearAndFar(o, trees[n % 4], farTrees[n % 4], kDetailDistance);
                    ++n;
                    // Covers a narrow column up to 2.6, so the rest of the crown does not block
                    // anything.
                    collider(o, {0, 1.3f, 0}, {0.4f, 2.6f, 0.4f});
                    break;
                }
                case StreetFurniture::Kind::Bench: {
                    SceneObject* o = make("Bench", parent, f.position, rot);
                    // There is no far model for benches; beyond this distance they are not drawn.
                    draw(o, bench)->maxDistance = kDetailDistance;
                    collider(o, {0, 0.5f, -0.05f}, {1.7f, 1.0f, 0.5f});
                    break;
                }
            }
        }
    }

    void walls() {
        SceneObject* parent = make("BoundaryWalls", out.root);
        for (size_t i = 0; i < L.boundaryWalls.size(); ++i) {
            const CityRect& r = L.boundaryWalls[i];
            SceneObject* o = make("Wall (" + std::to_string(i) + ")", parent, r.center(0));
            Mesh m;
            ModelKit::addBox(m, {0, L.wallHeight * 0.5f, 0}, {r.width(), L.wallHeight, r.depth()}, kWall);
            // The coping rests on the wall's top and overhangs it by 0.15 all round. The collider
            // and the navigation box below keep to the wall itself.
            ModelKit::addBox(m, {0, L.wallHeight + 0.1f, 0}, {r.width() + 0.3f, 0.2f, r.depth() + 0.3f},
                             shade(kWall, 0.8f));
            draw(o, std::move(m));
            collider(o, {0, L.wallHeight * 0.5f, 0}, {r.width(), L.wallHeight, r.depth()});
            auto* nav = o->addComponent<eng::NavSource>();
            nav->setBox({0, L.wallHeight * 0.5f, 0}, {r.width(), L.wallHeight, r.depth()});
            nav->notWalkable = true;
        }
    }

    // --- waypoints, navigation, spawns, sun ---
    void waypoints() {
        SceneObject* root = make("RoadWaypoints", out.root);
        root->addComponent<Path>();
        // The waypoints are created in the layout's order and named from their index, so order and
        // name both lead back to the layout's entry.
        for (size_t i = 0; i < L.roadWaypoints.size(); ++i) {
            const RoadWaypoint& w = L.roadWaypoints[i];
            make(CityLayout::roadWaypointName(static_cast<int>(i)), root, w.position,
                 Quat::euler(0, w.yaw, 0));
        }
        out.waypointRoot = root;
        SceneObject* peds = make("PedestrianWaypoints", out.root);
        for (size_t i = 0; i < L.pedestrianWaypoints.size(); ++i) {
            SceneObject* o =
                make(CityLayout::pedestrianWaypointName(static_cast<int>(i)), peds, L.pedestrianWaypoints[i]);
            // Pedestrian points are marked by this tag and carry no direction; road points have a
            // yaw and a Path on their parent instead.
            o->tag = "waypoint";
        }
        out.pedestrianWaypoints = peds;
    }

    void navigation() {
        SceneObject* nav = make("Navigation", out.root);
        // The triangles are in world coordinates. They can be used as they are because the
        // navigation objects are left at the origin.
        std::vector<Vec3> road, walk;
        for (const CityRect& r : L.carriageways) {
            auto t = rectTriangles(r, 0.0f);
            road.insert(road.end(), t.begin(), t.end());
        }
        for (const CityRect& r : L.walkables) {
            auto t = rectTriangles(r, L.kerbHeight);
            walk.insert(walk.end(), t.begin(), t.end());
        }
        // The area is set for a whole source, so roads and walkways need one each. The roads lie
        // at 0 and the walkways at kerb height.
        auto* roadSrc = make("NavRoad", nav)->addComponent<eng::NavSource>();
        roadSrc->area = "Road";
        roadSrc->setTriangles(std::move(road));
        auto* walkSrc = make("NavWalkable", nav)->addComponent<eng::NavSource>();
        walkSrc->area = "Walkable";
        walkSrc->setTriangles(std::move(walk));
    }

    void spawns() {
        out.policeStationSpawn = make("PoliceStationSpawn", out.root, L.policeStationSpawn.position,
                                      Quat::euler(0, L.policeStationSpawn.yaw, 0));
        // The car's point alone is raised, by 0.05 over the layout's position, so the car starts
        // just clear of the road.
        out.playerCarSpawn = make("PlayerCarSpawn", out.root, L.playerCarSpawn.position + Vec3{0, 0.05f, 0},
                                  Quat::euler(0, L.playerCarSpawn.yaw, 0));
        out.playerFootSpawn = make("PlayerFootSpawn", out.root, L.playerFootSpawn.position,
                                   Quat::euler(0, L.playerFootSpawn.yaw, 0));
    }

    void sun() {
        // A directional light shines by its rotation alone; the height of 100 does not affect the
        // lighting.
        SceneObject* s = make("Sun", out.root, {0, 100, 0}, Quat::euler(52, -38, 0));
        auto* l = s->addComponent<eng::Light>(eng::LightType::Directional);
        l->color = {1.0f, 0.95f, 0.84f, 1};
        l->intensity = 1.05f;
        out.sun = s;
    }
};

}  // namespace

// Returns the work as closures and builds nothing yet. They must run once each, in order: the
// first creates the root, the middle ones add buildings, furniture and walls, and the last bakes
// navigation and fills result, which is untouched until then. The closures share the Builder and
// keep it alive.
std::vector<std::function<void()>> CityBuilder::buildSteps(eng::Scene& scene,
                                                           std::shared_ptr<const CityLayout> layout,
                                                           const Options& options,
                                                           std::shared_ptr<CityObjects> result) {
    auto b = std::make_shared<Builder>(scene, *layout);
    std::vector<std::function<void()>> steps;
    steps.push_back([b, layout] {
        // Must come first: the other methods hang their objects under out.root.
        b->out.root = b->scene.createObject("City");
        b->ground();
        b->streets();
        b->blocks();
    });
    // The buildings are the heaviest piece: a slice of them a step.
    const size_t n = layout->buildings.size();
    // Whole-number division puts each slice's end on the next one's start, so no building is
    // missed or built twice. Ten buildings in four slices give 0-2, 2-5, 5-7 and 7-10; with fewer
    // buildings than slices some are empty.
    for (size_t k = 0; k < kBuildingSlices; ++k)
        steps.push_back(
            [b, layout, n, k] { b->buildings(n * k / kBuildingSlices, n * (k + 1) / kBuildingSlices); });
    steps.push_back([b, layout] {
        b->furniture();
        b->walls();
    });
    // The options are copied into the step, because the reference passed in may be gone by the
    // time it runs.
    steps.push_back([b, layout, options, result] {
        b->waypoints();
        b->navigation();
        b->spawns();
        if (options.sun) {
            b->sun();
            applyDaylight(b->scene.world());
        }
        b->out.objects = static_cast<int>(b->scene.objects().size() - b->objectsBefore);
        if (options.bakeNavigation) {
            // Baking waits until the end because buildings, garage, boundary walls and
            // navigation() all add sources it has to find. A failure is logged and reported in
            // navBaked, and the city is still handed over.
            b->out.navBaked = b->scene.world().system<eng::NavMesh>().bake();
            if (!b->out.navBaked) eng::log::error("CityBuilder: the navigation mesh did not bake");
        }
        *result = b->out;
    });
    return steps;
}

CityObjects CityBuilder::build(eng::Scene& scene, const CityLayout& layout, const Options& options) {
    auto result = std::make_shared<CityObjects>();
    // The layout is the caller's and outlives the call.
    std::shared_ptr<const CityLayout> borrowed(&layout, [](const CityLayout*) {});
    // Runs the same steps one after another, so the city is the same as one built step by step;
    // the result is complete once the last has run.
    for (auto& step : buildSteps(scene, borrowed, options, result)) step();
    return *result;
}

eng::Color CityBuilder::skyColor() { return {0.34f, 0.56f, 0.86f, 1}; }

// Changes the render settings of the whole world, not of one scene, and overwrites what was set
// before. The last build step calls it only when the options ask for the sun.
void CityBuilder::applyDaylight(eng::World& world) {
    eng::RenderSettings& s = world.system<eng::RenderSystem>().settings;
    s.skyAmbient = {0.60f, 0.68f, 0.82f, 1};
    s.groundAmbient = {0.36f, 0.33f, 0.28f, 1};
    s.ambientIntensity = 0.85f;
    s.fog = true;
    s.fogColor = {0.74f, 0.82f, 0.92f, 1};
    // The same number as kDetailDistance: at a detail scale of 1 the simpler models take over just
    // where the fog begins, which softens the change. Keep the two in mind together.
    s.fogStart = 120.0f;
    s.fogEnd = 620.0f;
    // Bigger chunks: fewer, larger static batches; the city is small enough to cull coarsely.
    s.staticChunkSize = 64.0f;
}

}  // namespace taxi
