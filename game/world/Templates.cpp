// The template objects: cars and figures made of primitives.
#include "game/world/Templates.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/FigureClips.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Wheel.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/common/GameLayers.h"
#include "game/common/InstallContext.h"

namespace taxi {

using eng::Color;
using eng::Mesh;
using eng::Quat;
using eng::SceneObject;
using eng::Vec3;
using Shape = ModelKit::CarShape;

namespace {

// Makes the game's cars and people out of primitive meshes and marks each finished object as a
// template. The spec tables feed two paths: buildCar turns a spec into body, wheels and anchors,
// and handling turns the same spec into driving figures. The garage, traffic and police makers
// extend what buildCar returns; the makers of people do the same with buildFigure. addTemplates
// runs them all and stores the results in the InstallContext, each car beside its handling. Parts
// are identified by name and tag, so renaming one can break code that looks it up.
constexpr float kWheelRadius = 0.34f;

eng::MaterialPtr glassMaterial() {
    // Made on the first call and shared by all cars, so changing this material changes the glass
    // of each of them.
    static eng::MaterialPtr m = [] {
        auto g = eng::makeMaterial(Color::white(), "CarGlass");
        g->transparent = true;
        return g;
    }();
    return m;
}

// Unlike the glass, this is a new material on each call, so one lamp or marker can change its
// emission without lighting the others.
eng::MaterialPtr glowMaterial(const Color& c, const Color& emission) {
    auto m = eng::makeMaterial(c, "Glow");
    m->emission = emission;
    return m;
}

// Position and rotation are local to the parent, so offsets can be written in the car's or the
// figure's own space.
SceneObject* child(eng::Scene& s, SceneObject* parent, const std::string& name, const Vec3& pos,
                   const Quat& rot = Quat::identity()) {
    SceneObject* o = s.createObject(name, parent);
    o->setLocalPosition(pos);
    o->setLocalRotation(rot);
    return o;
}

// Reaches only the children that exist at the time of the call; parts attached afterwards keep
// their own layer.
void setLayerDeep(SceneObject* o, int layer) {
    o->layer = layer;
    for (SceneObject* c : o->children()) setLayerDeep(c, layer);
}

// The arrow that points to a passenger's destination: flat, bright, above the roof.
Mesh arrowMesh() {
    Mesh m;
    const Color c{1.0f, 0.85f, 0.1f, 1};
    // The shaft runs from z = -0.8 to 0.1, where the head begins; the head's tip is at 0.9, so the
    // arrow points along +Z.
    ModelKit::addBox(m, {0, 0, -0.35f}, {0.35f, 0.12f, 0.9f}, c);
    std::vector<Vec3> head = {{-0.6f, 0.06f, 0.1f},  {0.6f, 0.06f, 0.1f},  {0, 0.06f, 0.9f},
                              {-0.6f, -0.06f, 0.1f}, {0.6f, -0.06f, 0.1f}, {0, -0.06f, 0.9f}};
    // Points 0 to 2 are the head's top face and 3 to 5 its underside. The first two triangles are
    // these faces, wound in opposite directions so that both look outwards; the other six close
    // the three sides in pairs.
    std::vector<uint32_t> idx = {0, 2, 1, 3, 4, 5, 0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 2, 0, 3, 2, 3, 5};
    m.append(Mesh::fromTriangles(head, idx, true, c), eng::Mat4::identity());
    return m;
}

// The driver's door: a panel hinged at its front edge that swings open and shut once when played.
SceneObject* door(eng::Scene& s, SceneObject* car, const Templates::CarSpec& carSpec) {
    const Vec3 size = ModelKit::carSize(carSpec.look.shape);
    const ModelKit::Cabin cab = ModelKit::cabin(carSpec.look.shape);
    // The hinge lies 0.55 in front of the seat. It is the door object's origin, so turning the
    // object swings the panel about its front edge.
    const float hingeZ = cab.seatZ + 0.55f;
    SceneObject* d = child(s, car, "door", {-size.x * 0.5f - 0.02f, 0, hingeZ});
    Mesh m;
    // The panel reaches from the sill at 0.42 up to the top of the lower body. The door object
    // sits at height 0, so these heights are measured from the car's origin.
    const float h = cab.lowerTop - 0.42f;
    ModelKit::addBox(m, {-0.02f, 0.42f + h * 0.5f, -0.55f}, {0.04f, h, 1.05f}, carSpec.look.paint);
    ModelKit::addBox(m, {-0.05f, cab.lowerTop - 0.12f, -0.9f}, {0.04f, 0.05f, 0.2f},
                     Color{0.75f, 0.75f, 0.75f, 1});
    d->addComponent<eng::MeshRenderer>(eng::makeMesh(std::move(m)), ModelKit::vertexColored());
    auto* a = d->addComponent<eng::Animator>();
    a->addState(
        {"Swing", eng::makeClip("DoorSwing", 1.2f, false, [](eng::ClipPose& p, const eng::ClipContext& c) {
             // The half sine wave opens the door and shuts it again in one play: 0 degrees at the
             // start, -65 at 0.6 s, 0 at 1.2 s.
             float t = c.normalizedTime;
             // From the end on, the pose is left untouched, which means shut. The play call below
             // starts at normalized time 1 and relies on this.
             if (t >= 1.0f) return;
             // The name must match the door object's own, or the clip turns nothing.
             p.rotate("door", Vec3{0, -65.0f * std::sin(t * eng::kPi), 0});
         })});
    a->play("Swing", 0, 1.0f);  // shut until the car's entry plays it again
    return d;
}

}  // namespace

// ------------------------------------------------------------------ specs

const std::vector<Templates::CarSpec>& Templates::garageCarSpecs() {
    // Built on the first call and kept for the run, so the returned reference stays valid. A car's
    // place in the list is its index in the menu and in the templates, so reordering the list
    // changes which car an index means.
    static const std::vector<CarSpec> specs = [] {
        std::vector<CarSpec> v;
        CarSpec pride;
        pride.name = "Pride";
        pride.description = "پراید سفید، ارزان و همیشه آماده";
        pride.look = {Shape::Hatchback, {0.93f, 0.93f, 0.90f, 1}, {0.12f, 0.12f, 0.13f, 1}, false, false, {}};
        pride.mass = 950;
        pride.acceleration = 850;
        pride.maxSpeed = 40;
        pride.steeringAngle = 32;
        pride.brakeForce = 700;
        pride.driveType = DriveType::FrontWheelDrive;
        v.push_back(pride);

        // No drive type is set here, so this car takes CarSpec's default, while the other two name
        // theirs.
        CarSpec samand;
        samand.name = "Samand Taxi";
        samand.description = "تاکسی زرد شهر، راحت و مطمئن";
        samand.look = {Shape::Sedan, {0.98f, 0.78f, 0.10f, 1}, {0.12f, 0.12f, 0.13f, 1}, true, false, {}};
        samand.mass = 1250;
        samand.acceleration = 1200;
        samand.maxSpeed = 50;
        samand.steeringAngle = 30;
        samand.brakeForce = 1050;
        samand.coinPrice = 2500;
        samand.requiredLevel = 2;
        v.push_back(samand);

        CarSpec toofan;
        toofan.name = "Toofan GT";
        toofan.description =
            "اسپرت چهارچرخ محرک برای راننده‌های حرفه‌ای";
        toofan.look = {Shape::Sport, {0.10f, 0.32f, 0.72f, 1}, {0.08f, 0.08f, 0.09f, 1}, false,
                       true,         {0.95f, 0.95f, 0.95f, 1}};
        toofan.mass = 1350;
        toofan.acceleration = 1900;
        toofan.maxSpeed = 62;
        toofan.steeringAngle = 28;
        toofan.brakeForce = 1400;
        toofan.driveType = DriveType::AllWheelDrive;
        toofan.coinPrice = 9000;
        toofan.requiredLevel = 5;
        v.push_back(toofan);
        return v;
    }();
    return specs;
}

const std::vector<Templates::CarSpec>& Templates::trafficCarSpecs() {
    static const std::vector<CarSpec> specs = [] {
        struct Row {
            const char* name;
            Shape shape;
            Color paint;
            float mass;
        };
        const Row rows[] = {
            {"TrafficSedanRed", Shape::Sedan, {0.72f, 0.10f, 0.10f, 1}, 1250},
            {"TrafficSedanSilver", Shape::Sedan, {0.70f, 0.72f, 0.75f, 1}, 1250},
            {"TrafficHatchGreen", Shape::Hatchback, {0.18f, 0.52f, 0.30f, 1}, 1000},
            {"TrafficVanWhite", Shape::Van, {0.92f, 0.92f, 0.90f, 1}, 1800},
            {"TrafficPickupBlue", Shape::Pickup, {0.20f, 0.35f, 0.62f, 1}, 1700},
            {"TrafficTaxiYellow", Shape::Sedan, {0.98f, 0.80f, 0.12f, 1}, 1250},
        };
        std::vector<CarSpec> v;
        for (const Row& r : rows) {
            // The rows give only name, look and mass; engine, steering and brakes stay at
            // CarSpec's defaults.
            CarSpec s;
            s.name = r.name;
            s.look.shape = r.shape;
            s.look.paint = r.paint;
            // The roof sign follows from the name: "TrafficTaxiYellow" contains "Taxi" and gets
            // one. The search heeds case, so renaming a row can add or remove its sign.
            s.look.taxiSign = std::string(r.name).find("Taxi") != std::string::npos;
            s.mass = r.mass;
            v.push_back(s);
        }
        return v;
    }();
    return specs;
}

// Returned by value and built afresh on each call, so the body and the handling made from two
// calls agree. The brake force of 4500 is more than three times that of the strongest garage car,
// 1400.
Templates::CarSpec Templates::policeCarSpec() {
    CarSpec s;
    s.name = "PoliceCar";
    s.look = {Shape::Sedan, {0.95f, 0.95f, 0.95f, 1}, {0.1f, 0.1f, 0.12f, 1}, false,
              true,         {0.10f, 0.28f, 0.62f, 1}};
    s.mass = 1400;
    s.acceleration = 1800;
    s.maxSpeed = 60;
    s.brakeForce = 4500;
    return s;
}

// ------------------------------------------------------------------ cars

CarHandling Templates::handling(const CarSpec& carSpec) {
    const Vec3 size = ModelKit::carSize(carSpec.look.shape);
    CarHandling d;
    d.driveType = carSpec.driveType;
    d.acceleration = carSpec.acceleration;
    d.maxSpeed = carSpec.maxSpeed;
    d.steeringAngle = carSpec.steeringAngle;
    d.brakeForce = carSpec.brakeForce;
    // The brake lights sit 0.3 in from each flank and 0.1 behind the tail, so the body does not
    // hide them. For a body 1.8 wide and 4.4 long the left one is at x = -(0.9 - 0.3) = -0.6, z =
    // -2.2 - 0.1 = -2.3.
    d.brakeLightLeft = {-(size.x * 0.5f - 0.3f), 0.7f, -size.z * 0.5f - 0.1f};
    d.brakeLightRight = {size.x * 0.5f - 0.3f, 0.7f, -size.z * 0.5f - 0.1f};
    return d;
}

// Returns a car whose origin is at ground level. It is not yet marked as a template, so that the
// callers can first add their own parts, such as the arrow or the light bar.
SceneObject* Templates::buildCar(eng::Scene& s, const CarSpec& carSpec, SceneObject* parent) {
    const Vec3 size = ModelKit::carSize(carSpec.look.shape);
    const ModelKit::Cabin cab = ModelKit::cabin(carSpec.look.shape);
    SceneObject* car = s.createObject(carSpec.name, parent);
    car->tag = "Car";

    auto* rb = car->addComponent<eng::RigidBody>();
    rb->setMass(carSpec.mass);
    rb->setDrag(0.05f);
    rb->setAngularDrag(0.3f);
    rb->setInterpolation(true);
    auto* body = car->addComponent<eng::BoxCollider>();
    // The box starts 0.3 above the ground, so the wheels carry the car and not its floor. A body
    // 1.5 high gets a box 1.2 high centred at 0.9, which covers 0.3 to 1.5.
    body->setCenter({0, 0.3f + (size.y - 0.3f) * 0.5f, 0});
    body->setSize({size.x, size.y - 0.3f, size.z - 0.1f});

    SceneObject* model = child(s, car, "Model", {});
    model->addComponent<eng::MeshRenderer>(eng::makeMesh(ModelKit::carBody(carSpec.look)),
                                           ModelKit::vertexColored());
    SceneObject* glass = child(s, car, "Glass", {});
    glass->addComponent<eng::MeshRenderer>(eng::makeMesh(ModelKit::carGlass(carSpec.look)), glassMaterial());

    // Wheels: the suspension top sits a travel plus radius above the ground, minus the static sag.
    const float travel = 0.3f, sag = 0.1f;
    // Each wheel carries a quarter of the weight, and its spring is chosen to give way by just the
    // sag under it. For 950 kg that is 950 * 9.81 / 4 / 0.1, about 23300. Heavier cars get stiffer
    // springs and so stand equally high.
    const float springRate = carSpec.mass * 9.81f / 4.0f / sag;
    const eng::Vec2 wo = ModelKit::wheelOffset(carSpec.look.shape);
    const float wx = wo.x, wz = wo.y;
    // This gives 0.34 + 0.3 - 0.1 = 0.54. At rest the wheel hangs 0.3 - 0.1 = 0.2 below that, so
    // its centre is at 0.34, one radius above the ground.
    const float topY = kWheelRadius + travel - sag;
    // One mesh serves all four wheels of the car.
    eng::MeshPtr wheelMesh = eng::makeMesh(ModelKit::wheel(kWheelRadius, 0.24f));
    struct W {
        const char* name;
        float x, z;
    };
    const W wheels[4] = {
        {"WheelFL", -wx, wz}, {"WheelFR", wx, wz}, {"WheelRL", -wx, -wz}, {"WheelRR", wx, -wz}};
    for (int i = 0; i < 4; ++i) {
        SceneObject* wo = child(s, car, wheels[i].name, {wheels[i].x, topY, wheels[i].z});
        auto* w = wo->addComponent<eng::Wheel>();
        w->radius = kWheelRadius;
        w->mass = 20.0f;
        w->suspensionDistance = travel;
        w->spring = springRate;
        // The damping follows the spring, so cars of different mass settle in a similar manner;
        // for the 950 kg car it is about 2800.
        w->damper = springRate * 0.12f;
        w->forwardFriction = 1.1f;
        w->sidewaysFriction = 1.2f;
        // The visible wheel is a sibling of the physical one, not its child, and starts at the
        // resting height. The name ties the two together: "WheelFL" and "WheelFL_Model".
        child(s, car, std::string(wheels[i].name) + "_Model", {wheels[i].x, kWheelRadius, wheels[i].z})
            ->addComponent<eng::MeshRenderer>(wheelMesh, ModelKit::vertexColored());
    }

    // Anchors on the driver's (left) side.
    child(s, car, "DrivingPosition", {-0.4f, cab.seatY, cab.seatZ});
    // The distances from the flank differ: 0.9 to enter, 1.1 to exit and 1.4 for the NPC, whose
    // spot also lies 0.8 further back, so that the two who change places do not stand on one
    // point.
    child(s, car, "EnterPosition", {-size.x * 0.5f - 0.9f, 0.05f, cab.seatZ});
    child(s, car, "ExitPosition", {-size.x * 0.5f - 1.1f, 0.1f, cab.seatZ}, Quat::euler(0, -90, 0));
    child(s, car, "EnterPositionNPC", {-size.x * 0.5f - 1.4f, 0.05f, cab.seatZ - 0.8f},
          Quat::euler(0, -90, 0));
    door(s, car, carSpec);
    return car;
}

SceneObject* Templates::garageCar(eng::Scene& s, int index) {
    const auto& specs = garageCarSpecs();
    // The remainder keeps the sign in C++, so a count is added and the remainder taken again. With
    // three cars, -1 becomes -1 + 3 = 2, the last one, and 3 becomes 0.
    const CarSpec& carSpec = specs[static_cast<size_t>(
        ((index % static_cast<int>(specs.size())) + static_cast<int>(specs.size())) %
        static_cast<int>(specs.size()))];
    SceneObject* car = buildCar(s, carSpec);
    const float h = ModelKit::carSize(carSpec.look.shape).y;
    SceneObject* arrow = child(s, car, "ArrowIndicator", {0, h + 0.9f, 0});
    auto glow = glowMaterial({1.0f, 0.85f, 0.1f, 1}, {0.9f, 0.7f, 0.05f, 1});
    glow->unlit = true;
    arrow->addComponent<eng::MeshRenderer>(eng::makeMesh(arrowMesh()), glow);
    // Hidden from the start, as the arrow has a meaning only while there is a destination to point
    // to.
    arrow->setActive(false);
    // Marking is the last act of each maker here, once the parts are complete.
    car->markAsTemplate();
    return car;
}

SceneObject* Templates::trafficCar(eng::Scene& s, int index) {
    const auto& specs = trafficCarSpecs();
    const int n = static_cast<int>(specs.size());
    // The same wrap as in garageCar: with six specs, -1 gives 5 and 6 gives 0.
    SceneObject* car = buildCar(s, specs[static_cast<size_t>(((index % n) + n) % n)]);
    car->markAsTemplate();
    return car;
}

SceneObject* Templates::policeCar(eng::Scene& s) {
    const CarSpec carSpec = policeCarSpec();
    SceneObject* car = buildCar(s, carSpec);
    const Vec3 size = ModelKit::carSize(carSpec.look.shape);
    const ModelKit::Cabin cab = ModelKit::cabin(carSpec.look.shape);
    SceneObject* bar = child(s, car, "LightBar", {0, size.y + 0.08f, cab.z});
    Mesh base;
    ModelKit::addBox(base, {0, 0, 0}, {1.2f, 0.08f, 0.3f}, Color{0.12f, 0.12f, 0.14f, 1});
    bar->addComponent<eng::MeshRenderer>(eng::makeMesh(std::move(base)), ModelKit::vertexColored());
    eng::MeshPtr lamp = eng::makeMesh(Mesh::box({0.5f, 0.14f, 0.26f}));
    struct L {
        const char* name;
        const char* light;
        float x;
        Color c;
    };
    // Each row makes a pair on the bar: a visible lamp and a point light of the same colour a
    // little above it, under names of their own so that the two can be switched separately.
    for (const L& l : {L{"BlueLight", "BlueLamp", -0.3f, Color{0.15f, 0.3f, 1.0f, 1}},
                       L{"RedLight", "RedLamp", 0.3f, Color{1.0f, 0.12f, 0.12f, 1}}}) {
        SceneObject* o = child(s, bar, l.name, {l.x, 0.1f, 0});
        // Black emission leaves the lamp dark at first. Each lamp has a material of its own, so
        // blue and red can flash in turn.
        o->addComponent<eng::MeshRenderer>(lamp, glowMaterial(l.c, Color::black()));
        SceneObject* lo = child(s, bar, l.light, {l.x, 0.35f, 0});
        auto* pl = lo->addComponent<eng::Light>(eng::LightType::Point);
        pl->color = l.c;
        pl->range = 18.0f;
        pl->intensity = 6.0f;
        // Off like the lamps, so a police car starts without flashing.
        pl->setEnabled(false);
    }
    // "POLICE" band on the bonnet is the stripe; a push bar at the front.
    Mesh push;
    // The bar's offset is in the mesh itself, so its object stays at the car's origin. It stands
    // clear of the nose, from 0.08 to 0.16 in front of it.
    ModelKit::addBox(push, {0, 0.55f, size.z * 0.5f + 0.12f}, {1.2f, 0.4f, 0.08f},
                     Color{0.1f, 0.1f, 0.1f, 1});
    child(s, car, "PushBar", {})
        ->addComponent<eng::MeshRenderer>(eng::makeMesh(std::move(push)), ModelKit::vertexColored());
    // This must follow the last part, because the light bar and the push bar would otherwise miss
    // the layer.
    setLayerDeep(car, GameLayers::Police);
    car->markAsTemplate();
    return car;
}

// ------------------------------------------------------------------ figures

Templates::FigureLook Templates::figureLook(int variant) {
    static const Color kShirts[] = {{0.75f, 0.2f, 0.2f, 1},  {0.2f, 0.45f, 0.75f, 1}, {0.9f, 0.85f, 0.75f, 1},
                                    {0.3f, 0.55f, 0.3f, 1},  {0.55f, 0.3f, 0.6f, 1},  {0.95f, 0.65f, 0.2f, 1},
                                    {0.25f, 0.25f, 0.28f, 1}};
    static const Color kTrousers[] = {
        {0.15f, 0.18f, 0.3f, 1}, {0.3f, 0.28f, 0.25f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.45f, 0.4f, 0.32f, 1}};
    static const Color kSkins[] = {
        {0.90f, 0.74f, 0.62f, 1}, {0.80f, 0.62f, 0.48f, 1}, {0.62f, 0.45f, 0.33f, 1}};
    static const Color kHair[] = {
        {0.1f, 0.08f, 0.06f, 1}, {0.35f, 0.22f, 0.12f, 1}, {0.55f, 0.55f, 0.55f, 1}};
    // Negative variants are folded over: -3 looks like 3.
    int v = variant < 0 ? -variant : variant;
    FigureLook f;
    // The divisors make the four colours change at different rates, so neighbouring variants
    // differ and looks repeat late. Variant 7 has the first shirt again, like variant 0, but
    // trousers 3, skin 2 and hair 1. The shoes stay at FigureLook's default.
    f.shirt = kShirts[v % 7];
    f.trousers = kTrousers[(v / 2) % 4];
    f.skin = kSkins[(v / 3) % 3];
    f.hair = kHair[(v / 5) % 3];
    return f;
}

void Templates::setUpNpcAnimator(eng::Animator& a, bool seated) {
    using eng::AnimCondition;
    using eng::AnimConditionMode;
    // The transitions below compare "speed" in lower case; setting "Speed" alone moves no state.
    a.addFloat("speed");
    a.addFloat("Speed");
    a.addBool("Walk");
    a.addTrigger("Run");
    a.addBool("driving", seated);
    eng::AnimLayer base("Base");
    // No transition leads to "Dead", so it has to be played by name.
    base.states = {{"Idle", eng::FigureClips::idle()},
                   {"Walking", eng::FigureClips::walk()},
                   {"Running", eng::FigureClips::run()},
                   {"Driving", eng::FigureClips::drive()},
                   {"Dead", eng::FigureClips::die()}};
    // A seated figure starts in the driving pose at once instead of blending into it from
    // standing.
    base.defaultState = seated ? "Driving" : "Idle";
    // The speed limits for starting and stopping lie apart, so a figure near a limit does not
    // flicker between clips. Running starts above 2.6 and ends below 2.2: at 2.4 a walker keeps
    // walking and a runner keeps running. To become idle, Walk must be off and the speed below
    // 0.1, so a figure told to walk keeps stepping even when it is held up.
    base.transitions = {
        {"", "Driving", {AnimCondition("driving", AnimConditionMode::If)}, 0.2f},
        {"Driving", "Walking", {AnimCondition("driving", AnimConditionMode::IfNot)}, 0.2f},
        {"Idle", "Walking", {AnimCondition("Walk", AnimConditionMode::If)}, 0.2f},
        {"Idle", "Walking", {AnimCondition("speed", AnimConditionMode::Greater, 0.15f)}, 0.2f},
        {"Walking", "Running", {AnimCondition("Run", AnimConditionMode::If)}, 0.2f},
        {"Walking", "Running", {AnimCondition("speed", AnimConditionMode::Greater, 2.6f)}, 0.2f},
        {"Running",
         "Walking",
         {AnimCondition("speed", AnimConditionMode::Less, 2.2f),
          AnimCondition("speed", AnimConditionMode::Greater, 0.15f)},
         0.25f},
        {"Walking",
         "Idle",
         {AnimCondition("Walk", AnimConditionMode::IfNot),
          AnimCondition("speed", AnimConditionMode::Less, 0.1f)},
         0.25f},
        {"Running",
         "Idle",
         {AnimCondition("Walk", AnimConditionMode::IfNot),
          AnimCondition("speed", AnimConditionMode::Less, 0.1f)},
         0.25f},
    };
    a.addLayer(std::move(base));
}

void Templates::setUpPlayerAnimator(eng::Animator& a) {
    using eng::AnimCondition;
    using eng::AnimConditionMode;
    a.addFloat("Speed");
    a.addFloat("Horizontal");
    a.addFloat("Vertical");
    a.addBool("IsAiming");
    a.addBool("driving");
    a.addBool("isMotorcycle");
    eng::AnimLayer base("Base");
    // No transition enters the two driving states: they are played by name, and the names must
    // match exactly, dot and bar included. Clearing "driving" is what leads out of them, back to
    // Idle.
    base.states = {{"Idle", eng::FigureClips::idle()},
                   {"Move", eng::FigureClips::walk(), 1.0f},
                   {"Run", eng::FigureClips::run()},
                   {"Driving.Armature|driving", eng::FigureClips::drive()},
                   {"Driving.SitMotorcycle_Driving", eng::FigureClips::sit()}};
    base.defaultState = "Idle";
    // Here too the limits lie apart: Move starts above 0.05 and ends below 0.04, Run starts above
    // 0.75 and ends below 0.7.
    base.transitions = {
        {"Idle", "Move", {AnimCondition("Speed", AnimConditionMode::Greater, 0.05f)}, 0.15f},
        {"Move", "Idle", {AnimCondition("Speed", AnimConditionMode::Less, 0.04f)}, 0.2f},
        {"Move", "Run", {AnimCondition("Speed", AnimConditionMode::Greater, 0.75f)}, 0.2f},
        {"Run", "Move", {AnimCondition("Speed", AnimConditionMode::Less, 0.7f)}, 0.2f},
        {"Driving.Armature|driving", "Idle", {AnimCondition("driving", AnimConditionMode::IfNot)}, 0.15f},
        {"Driving.SitMotorcycle_Driving",
         "Idle",
         {AnimCondition("driving", AnimConditionMode::IfNot)},
         0.15f},
    };
    a.addLayer(std::move(base));
    // The aiming layer starts with weight 0, so its pose does not show until the weight is raised.
    eng::AnimLayer aim("AimingLayer", 0.0f);
    aim.states = {{"Aim", eng::FigureClips::aim()}};
    a.addLayer(std::move(aim));
}

SceneObject* Templates::buildFigure(eng::Scene& s, const std::string& name, FigureKind kind,
                                    const FigureLook& look, SceneObject* parent) {
    // The root stands at the feet and carries no mesh. The body hangs 0.95 above it and holds the
    // head and limbs, so moving the root moves the whole figure.
    SceneObject* root = s.createObject(name, parent);
    const bool npc = kind != FigureKind::Player;
    SceneObject* body = child(s, root, "Body", {0, 0.95f, 0});
    body->addComponent<eng::MeshRenderer>(eng::makeMesh(ModelKit::figureTorso(look.shirt)),
                                          ModelKit::vertexColored());
    SceneObject* head = child(s, body, "Head", {0, 0.70f, 0});
    head->addComponent<eng::MeshRenderer>(eng::makeMesh(ModelKit::figureHead(look.skin, look.hair)),
                                          ModelKit::vertexColored());
    // Left and right share one mesh for the arms and one for the legs.
    eng::MeshPtr arm = eng::makeMesh(ModelKit::figureArm(look.shirt, look.skin));
    eng::MeshPtr leg = eng::makeMesh(ModelKit::figureLeg(look.trousers, look.shoes));
    child(s, body, "ArmL", {-0.27f, 0.6f, 0})
        ->addComponent<eng::MeshRenderer>(arm, ModelKit::vertexColored());
    child(s, body, "ArmR", {0.27f, 0.6f, 0})->addComponent<eng::MeshRenderer>(arm, ModelKit::vertexColored());
    child(s, body, "LegL", {-0.11f, 0, 0})->addComponent<eng::MeshRenderer>(leg, ModelKit::vertexColored());
    child(s, body, "LegR", {0.11f, 0, 0})->addComponent<eng::MeshRenderer>(leg, ModelKit::vertexColored());
    // The animator sits on "Body", not on the root, so code that holds the root has to look for it
    // among the children.
    auto* anim = body->addComponent<eng::Animator>();
    if (npc) {
        setUpNpcAnimator(*anim, kind == FigureKind::Driver);
        // Hit volumes the shooter recognises.
        body->tag = "npc";
        auto* bc = body->addComponent<eng::BoxCollider>();
        bc->setCenter({0, -0.15f, 0});
        // The box reaches from the feet to 0.95 - 0.15 + 0.8 = 1.6. The head's sphere, centred at
        // 0.95 + 0.7 + 0.12 = 1.77 with radius 0.17, begins right there, so a shot meets either
        // the body or the head.
        bc->setSize({0.5f, 1.6f, 0.32f});
        head->tag = "npc_head";
        auto* hc = head->addComponent<eng::SphereCollider>();
        hc->setCenter({0, 0.12f, 0});
        hc->setRadius(0.17f);
        if (kind == FigureKind::Driver) {
            // Seated: no collisions until thrown out of the car.
            bc->setEnabled(false);
            hc->setEnabled(false);
        }
        // Comes after all limbs exist, so the whole figure gets the layer; what a maker adds to
        // the root later keeps its own.
        setLayerDeep(root, GameLayers::Npc);
    } else {
        setUpPlayerAnimator(*anim);
    }
    return root;
}

SceneObject* Templates::pedestrian(eng::Scene& s, int variant) {
    SceneObject* p = buildFigure(s, "Pedestrian (" + std::to_string(variant) + ")", FigureKind::Pedestrian,
                                 figureLook(variant));
    // The first collider of the root is the car-contact volume.
    auto* contact = p->addComponent<eng::CapsuleCollider>();
    // As a trigger it reports a car's touch without stopping the car. The capsule, 1.8 high around
    // 0.9, reaches from the feet to 1.8.
    contact->setTrigger(true);
    contact->setCenter({0, 0.9f, 0});
    contact->setRadius(0.4f);
    contact->setHeight(1.8f);
    auto* rb = p->addComponent<eng::RigidBody>();
    rb->setMass(70.0f);
    // The agent moves the figure; a kinematic body keeps gravity and collisions from moving it as
    // well.
    rb->setKinematic(true);
    auto* agent = p->addComponent<eng::NavAgent>();
    agent->speed = 1.4f;
    agent->radius = 0.35f;
    agent->height = 1.8f;
    agent->stoppingDistance = 0.3f;
    p->markAsTemplate();
    return p;
}

// In contrast to the pedestrian, the walker has a solid capsule and a body moved by physics, and
// no navigation agent. The look is shifted by 3, so walker 0 is not dressed like pedestrian 0.
SceneObject* Templates::walker(eng::Scene& s, int variant) {
    SceneObject* w = buildFigure(s, "CityWalker (" + std::to_string(variant) + ")", FigureKind::Walker,
                                 figureLook(variant + 3));
    auto* cap = w->addComponent<eng::CapsuleCollider>();
    cap->setCenter({0, 0.9f, 0});
    cap->setRadius(0.3f);
    cap->setHeight(1.8f);
    auto* rb = w->addComponent<eng::RigidBody>();
    rb->setMass(70.0f);
    // Without this the upright capsule would tip over at the first push.
    rb->setFreezeRotation(true);
    rb->setDrag(0.5f);
    w->markAsTemplate();
    return w;
}

SceneObject* Templates::passenger(eng::Scene& s, int variant) {
    // A white shirt: the taxi service dyes it in the passenger type's colour.
    FigureLook look = figureLook(variant + 5);
    look.shirt = {0.95f, 0.95f, 0.95f, 1};
    SceneObject* p =
        buildFigure(s, "Passenger (" + std::to_string(variant) + ")", FigureKind::Passenger, look);
    auto* cap = p->addComponent<eng::CapsuleCollider>();
    cap->setTrigger(true);
    cap->setCenter({0, 0.9f, 0});
    cap->setRadius(0.35f);
    cap->setHeight(1.8f);
    // The marker over the head while waiting: a turning diamond that glows.
    SceneObject* icon = child(s, p, "WaitingIcon", {0, 2.35f, 0});
    // A sphere of so few segments is an eight-sided diamond. Stretched by 1.6 its half height is
    // 0.22 * 1.6 = 0.352, so around 2.35 it hovers between about 2.0 and 2.7, clear of the head.
    Mesh m = Mesh::sphere(0.22f, 4, 2, Color{1.0f, 0.85f, 0.15f, 1});
    for (Vec3& v : m.positions) v.y *= 1.6f;
    // The positions were edited directly, so the mesh has to be told of the change.
    m.markChanged();
    auto glow = glowMaterial(Color::white(), {0.8f, 0.6f, 0.05f, 1});
    glow->unlit = true;
    icon->addComponent<eng::MeshRenderer>(eng::makeMesh(std::move(m)), glow);
    // The marker floats where rays may pass; on this layer it does not catch those meant for what
    // lies behind it.
    icon->layer = eng::Layers::IgnoreRaycast;
    auto* agent = p->addComponent<eng::NavAgent>();
    agent->speed = 1.3f;
    agent->radius = 0.35f;
    agent->height = 1.8f;
    // A waiting passenger stays put; the agent must be enabled before the passenger is sent
    // walking.
    agent->setEnabled(false);
    p->markAsTemplate();
    return p;
}

// The driver gets no rigid body and no agent, as the car carries him; buildFigure has already
// switched his hit volumes off.
SceneObject* Templates::driver(eng::Scene& s, int variant) {
    SceneObject* d = buildFigure(s, "Driver (" + std::to_string(variant) + ")", FigureKind::Driver,
                                 figureLook(variant + 1));
    d->markAsTemplate();
    return d;
}

SceneObject* Templates::playerFigure(eng::Scene& s) {
    FigureLook look;
    look.shirt = {0.95f, 0.78f, 0.15f, 1};
    look.trousers = {0.18f, 0.22f, 0.35f, 1};
    SceneObject* p = buildFigure(s, "Player", FigureKind::Player, look);
    // Set before the gun is attached, so the gun and its muzzle keep the layer createObject gives
    // them.
    setLayerDeep(p, GameLayers::Player);

    // The gun in the right hand; its muzzle looks along the arm (forward while aiming).
    SceneObject* gun = child(s, p->findDeep("ArmR"), "Gun", {0, -0.6f, 0.08f}, Quat::euler(90, 0, 0));
    Mesh gm;
    ModelKit::addBox(gm, {0, 0, 0.1f}, {0.05f, 0.1f, 0.28f}, Color{0.12f, 0.12f, 0.13f, 1});
    ModelKit::addBox(gm, {0, -0.08f, 0.0f}, {0.045f, 0.14f, 0.06f}, Color{0.2f, 0.15f, 0.1f, 1});
    gun->addComponent<eng::MeshRenderer>(eng::makeMesh(std::move(gm)), ModelKit::vertexColored());
    // The barrel is 0.28 long around z = 0.1 and ends at 0.24; the muzzle lies 0.02 in front of
    // it, so that a shot starts outside the gun.
    child(s, gun, "Muzzle", {0, 0, 0.26f});
    p->markAsTemplate();
    return p;
}

// ------------------------------------------------------------------ the set

void addTemplates(InstallContext& ctx) {
    // Has to run before the installs that read the templates from the context. Calling it twice on
    // one context would append a second set to the lists.
    eng::Scene& s = ctx.scene;
    // Body and handling are taken from the same index, so position i in the context's list is the
    // car at position i in garageCarSpecs.
    for (int i = 0; i < static_cast<int>(Templates::garageCarSpecs().size()); ++i)
        ctx.garageCars.push_back({Templates::garageCar(s, i),
                                  Templates::handling(Templates::garageCarSpecs()[static_cast<size_t>(i)])});
    for (int i = 0; i < 4; ++i) ctx.drivers.push_back(Templates::driver(s, i));
    for (int i = 0; i < static_cast<int>(Templates::trafficCarSpecs().size()); ++i)
        ctx.trafficCars.push_back(
            {Templates::trafficCar(s, i),
             Templates::handling(Templates::trafficCarSpecs()[static_cast<size_t>(i)])});
    ctx.policeCar = {Templates::policeCar(s), Templates::handling(Templates::policeCarSpec())};
    // The counts set how many different looks each kind has; pedestrian variants 0 to 3 give four
    // outfits.
    for (int i = 0; i < 4; ++i) ctx.pedestrians.push_back(Templates::pedestrian(s, i));
    for (int i = 0; i < 4; ++i) ctx.walkers.push_back(Templates::walker(s, i));
    for (int i = 0; i < 3; ++i) ctx.passengers.push_back(Templates::passenger(s, i));
    ctx.playerFigure = Templates::playerFigure(s);
}

}  // namespace taxi
