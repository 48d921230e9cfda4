// Low-poly models built from primitives: the meshes of the street furniture, cars, wheels and
// figures. Colours are baked into the vertices so that one white material serves them all and
// static ones merge into a few batches.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace taxi {

class ModelKit {
public:
    // Appends a box of the given size centred at center (turned by rot) to mesh.
    static void addBox(eng::Mesh& mesh, const eng::Vec3& center, const eng::Vec3& size, const eng::Color& c,
                       const eng::Quat& rot = eng::Quat::identity());
    // Faces of an axis-aligned box, one bit each.
    enum Face : unsigned { PosX = 1, NegX = 2, PosY = 4, NegY = 8, PosZ = 16, NegZ = 32, AllFaces = 63 };
    // The face whose outward normal is the axis direction n.
    static Face faceToward(const eng::Vec3& n);
    // Appends only the given faces of an axis-aligned box: the ones that can be seen (a ledge on a
    // wall has no back, a slab on the ground no bottom).
    static void addOpenBox(eng::Mesh& mesh, const eng::Vec3& center, const eng::Vec3& size,
                           const eng::Color& c, unsigned faces);
    // Appends the quad a-b-c-d (in order around its edge) facing along n, with texture coordinates.
    static void addQuad(eng::Mesh& mesh, const eng::Vec3 (&corners)[4], const eng::Vec3& n,
                        const eng::Color& c, const eng::Vec2 (&uv)[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // A flat mark on the ground (road paint, tiles): one upward quad, sizeX by sizeZ.
    static void addFlat(eng::Mesh& mesh, const eng::Vec3& center, float sizeX, float sizeZ,
                        const eng::Color& c);
    // The same flat as quads no longer than piece along its long side: the renderer culls and lights
    // a long road a stretch at a time.
    static void addFlatStrip(eng::Mesh& mesh, const eng::Vec3& center, float sizeX, float sizeZ, float piece,
                             const eng::Color& c);
    static void addCylinder(eng::Mesh& mesh, const eng::Vec3& center, float radius, float height,
                            const eng::Color& c, int segments = 10,
                            const eng::Quat& rot = eng::Quat::identity());
    static void addSphere(eng::Mesh& mesh, const eng::Vec3& center, float radius, const eng::Color& c,
                          int segments = 10, int rings = 7, const eng::Vec3& scale = {1, 1, 1});

    // Street furniture, origin on the ground at the foot; lamps and benches face +Z.
    static eng::Mesh streetLamp();
    static eng::Mesh tree(int variant);
    // Stand-ins for the distance: the same outline in a fraction of the triangles.
    static eng::Mesh farTree(int variant);
    static eng::Mesh farStreetLamp();
    static eng::Mesh bench();

    // A wheel along the X axis (the axle), centred on the hub.
    static eng::Mesh wheel(float radius, float width);

    enum class CarShape { Sedan, Hatchback, Van, Pickup, Sport };
    struct CarLook {
        CarShape shape = CarShape::Sedan;
        eng::Color paint{0.8f, 0.1f, 0.1f, 1};
        eng::Color trim{0.12f, 0.12f, 0.13f, 1};
        bool taxiSign = false;
        bool stripe = false;  // a contrasting band along the sides (police, sport)
        eng::Color stripeColor{1, 1, 1, 1};
    };
    // The body without wheels and without lamps: origin on the ground under the car's centre,
    // length along +Z. Sizes: length, width and height of the shape.
    static eng::Mesh carBody(const CarLook& look);
    static eng::Vec3 carSize(CarShape shape);
    // Wheel centres from the car's centre: x to either side, z to either axle.
    static eng::Vec2 wheelOffset(CarShape shape);
    // The see-through part of the cabin (draw with a transparent material).
    static eng::Mesh carGlass(const CarLook& look);
    // Where the cabin sits: top of the lower body, cabin height, length and centre along Z.
    struct Cabin {
        float lowerTop = 0.9f, height = 0.55f, length = 2.0f, z = 0.0f;
        float seatZ = 0.0f;  // the front seats' hip point along Z
        float seatY = 0.0f;  // feet height of a seated figure (the "DrivingPosition" anchor)
    };
    static Cabin cabin(CarShape shape);

    // Figure parts, each with its pivot at the origin: the torso hangs above the hips, the head
    // sits on the neck, arms hang from the shoulder, legs from the hip.
    static eng::Mesh figureTorso(const eng::Color& shirt);
    static eng::Mesh figureHead(const eng::Color& skin, const eng::Color& hair);
    static eng::Mesh figureArm(const eng::Color& sleeve, const eng::Color& skin);
    static eng::Mesh figureLeg(const eng::Color& trousers, const eng::Color& shoes);

    // The one material for vertex-coloured opaque geometry.
    static eng::MaterialPtr vertexColored();
};

}  // namespace taxi
