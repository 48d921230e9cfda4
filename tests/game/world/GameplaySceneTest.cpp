// The game's scenes as a whole: every scene runs headless without errors; the real city's road
// loop, police graph, navigation areas, garage, templates and interface names; and a scripted
// drive that comes out the same twice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <queue>
#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/common/Fa.h"
#include "game/common/GameLayers.h"
#include "game/hud/MinimapMarker.h"
#include "game/player/CarController.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/player/PlayerShooting.h"
#include "game/progress/GameDataJson.h"
#include "game/progress/GameManager.h"
#include "game/road/Path.h"
#include "game/road/WaypointNetwork.h"
#include "game/traffic/CarSpawner.h"
#include "game/traffic/TrafficDebugOverlay.h"
#include "game/world/GameScenes.h"
#include "game/world/MenuScene.h"
#include "game/world/city/CityLayout.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

using eng::SceneObject;
using eng::Vec3;

// A headless game with the game's scenes registered, for a player who chose the garage's first car.
struct Game : testutil::HeadlessWorld {
    // The car is chosen here, before a test can load a scene. The seed makes a run repeatable:
    // tests that don't pass one share seed 7.
    explicit Game(uint64_t seed = 7) : HeadlessWorld(seed) {
        chooseCar();
        registerGameScenes();
    }
};

// Looks for the first entry at Error level and ignores warnings. The text is copied to first when
// the caller passes a pointer, and first is left untouched when there is no error.
bool hasErrors(const eng::LogCapture& log, std::string* first) {
    for (const auto& e : log.entries())
        if (e.level == eng::LogLevel::Error) {
            if (first) *first = e.text;
            return true;
        }
    return false;
}

TEST(GameScenes, EverySceneRunsHeadlessWithoutErrors) {
    // Registered here as well as in Game, because sceneRegistered is asked before the first Game
    // exists.
    registerGameScenes();
    for (const std::string& name : {std::string("Menu"), std::string("Gameplay")}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(eng::World::sceneRegistered(name));
        // Declared before the game, so it is already capturing while the world is built and is
        // destroyed after it.
        eng::LogCapture log;
        Game g;
        ASSERT_TRUE(g->loadScene(name));
        g.frames(300);
        std::string first;
        EXPECT_FALSE(hasErrors(log, &first)) << first;
        // Also fails a scene that has switched to another one within the 300 frames.
        EXPECT_EQ(g->activeScene().name(), name);
    }
}

TEST(GameScenes, MenuShowsTitleAndRecordAndStartsTheCity) {
    eng::LogCapture log;
    Game g;
    ASSERT_TRUE(g->loadScene("Menu"));
    g.frames(2);
    SceneObject* canvas = g->find("Canvas");
    ASSERT_NE(canvas, nullptr);
    SceneObject* title = canvas->find("Title");
    ASSERT_NE(title, nullptr);
    // The expected title goes through the same conversion as the interface text, so the comparison
    // does not depend on how the letters are shaped.
    EXPECT_EQ(title->getComponent<eng::Text>()->text, Fa::faConvert("تاکسی"));
    SceneObject* start = canvas->findDeep("StartGame");
    ASSERT_NE(start, nullptr);
    start->getComponent<eng::Button>()->click();
    // Behind the loading screen; the navigation bakes on a worker meanwhile, so the frame count varies.
    for (int i = 0; i < 3000 && (g->activeScene().name() != "Gameplay" || g->sceneBuildPending()); ++i)
        g.frames(1);
    // The loop above also ends after 3000 frames without success, so the name and the pending
    // build are checked again below and a timeout shows up as a failure.
    g.frames(2);
    EXPECT_EQ(g->activeScene().name(), "Gameplay");
    EXPECT_FALSE(g->sceneBuildPending());
    EXPECT_NE(g->findWithTag("Player"), nullptr);
    std::string first;
    EXPECT_FALSE(hasErrors(log, &first)) << first;
}

// --------------------------------------------------------------------------- the real city

class City : public ::testing::Test {
protected:
    // One game serves the whole suite, so what a test changes is seen by the tests after it:
    // probes are destroyed and toggled panels are put back. The layout is generated a second time
    // from citySeed() and serves as the reference for what the scene built; it matches only while
    // the scene uses that same seed.
    static void SetUpTestSuite() {
        game = new Game();
        layout = new CityLayout(CityLayout::Generate(citySeed()));
        ASSERT_TRUE((*game)->loadScene("Gameplay"));
        game->frames(3);
    }
    static void TearDownTestSuite() {
        delete game;
        delete layout;
        game = nullptr;
        layout = nullptr;
    }
    static eng::World& world() { return game->world(); }
    static SceneObject* root() { return world().find("RoadWaypoints"); }
    // Pointers, so that the world is built when the suite starts and not during static
    // initialisation.
    static Game* game;
    static CityLayout* layout;
};
Game* City::game = nullptr;
CityLayout* City::layout = nullptr;

TEST_F(City, RoadWaypointsFormOneClosedLoopInNameOrder) {
    SceneObject* r = root();
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->getComponent<Path>(), nullptr);
    // The order of the children is the order of the loop. The tests below use one index for both a
    // child and its entry in layout->roadWaypoints, which is why the sizes must agree first.
    const auto& wps = r->children();
    ASSERT_GT(wps.size(), 100u);
    ASSERT_EQ(wps.size(), layout->roadWaypoints.size());
    for (size_t i = 0; i < wps.size(); ++i) {
        // Child i must carry number i, which rules out gaps, duplicates and a numbering that
        // starts at 1.
        ASSERT_EQ(WaypointNetwork::GetNumber(wps[i]->name), static_cast<int>(i)) << wps[i]->name;
        ASSERT_NE(wps[i]->name.find("CarWayPoint"), std::string::npos);
        // Each leads to the next, the last back to the first: no jumps across the city.
        const Vec3 a = wps[i]->position(), b = wps[(i + 1) % wps.size()]->position();
        EXPECT_LT(Vec3::distance(a, b), 20.0f) << i;
        // The lower bound catches two waypoints on the same spot, which would leave no direction
        // from one to the next.
        EXPECT_GT(Vec3::distance(a, b), 1.0f) << i;
    }
    // A traffic driver collects them in the same order.
    SceneObject* owner = world().createObject("probe");
    // The collector needs an owner object, so a bare one is made in the shared world and destroyed
    // at the end of the test.
    WaypointNetwork net(owner, WaypointNetwork::DriverKind::Traffic);
    ASSERT_EQ(net.FindPath(), r);
    ASSERT_TRUE(net.CollectNodes());
    ASSERT_EQ(net.count(), static_cast<int>(wps.size()));
    for (int i = 0; i < net.count(); ++i)
        EXPECT_EQ(net.nodes[static_cast<size_t>(i)].get(), wps[static_cast<size_t>(i)]);
    world().destroyImmediate(owner);
}

TEST_F(City, EveryWaypointLiesOnTheCarriageway) {
    // Half the street's width, the distance from its centre line to either kerb.
    const float h = layout->carriagewayWidth * 0.5f;
    const auto& wps = root()->children();
    for (size_t i = 0; i < wps.size(); ++i) {
        SceneObject* w = wps[i];
        const Vec3 p = w->position();
        EXPECT_TRUE(layout->onCarriageway(p)) << w->name;
        // -1 means that no building is there.
        EXPECT_EQ(layout->buildingAt(p, 1.0f), -1) << w->name;
        // What the wheels meet there is the road surface (y = 0), not a kerb, block or building.
        // (Cars standing there are moving bodies and do not count.)
        const eng::RaycastHit* ground = nullptr;
        // The ray starts 8 m above the waypoint and reaches 12 m below it, ignoring triggers. The
        // loop takes the first hit without a rigid body as the surface, which relies on the hits
        // being ordered from the nearest. The ground pointer points into hits, so it is valid only
        // within this pass.
        auto hits = world().system<eng::PhysicsWorld>().raycastAll(
            p + Vec3{0, 8, 0}, Vec3::down(), 20.0f, eng::kDefaultRaycastLayers, eng::QueryTriggers::Ignore);
        for (const auto& hit : hits)
            if (!hit.rigidBody) {
                ground = &hit;
                break;
            }
        ASSERT_NE(ground, nullptr) << w->name;
        // Two centimetres of tolerance: a waypoint over any surface raised by more than that
        // fails, and the message names what was hit.
        EXPECT_NEAR(ground->point.y, 0.0f, 0.02f) << w->name << " hit " << ground->object()->name;
        // Right-hand traffic: the lane's centre is laneOffset right of the street's centre line, so
        // the kerb on the right is h - laneOffset away and the one on the left h + laneOffset.
        const Vec3 right = w->right();
        // Waypoints inside a junction are left out, since there need not be a kerb to their right.
        // For the others the point tested is 0.3 m short of the kerb. With a half width of 4 m and
        // a lane offset of 2 m, it lies 1.7 m right of the waypoint and 3.7 m from the centre
        // line.
        if (!layout->roadWaypoints[i].junction) {
            EXPECT_TRUE(layout->onCarriageway(p + right * (h - layout->laneOffset - 0.3f))) << w->name;
        }
    }
}

TEST_F(City, PoliceGraphWithTheDefaultsIsConnected) {
    SceneObject* owner = world().createObject("police probe");
    WaypointNetwork net(owner, WaypointNetwork::DriverKind::Police);
    ASSERT_NE(net.FindPath(), nullptr);
    ASSERT_TRUE(net.CollectNodes());
    // Links the collected nodes with the default settings, so a change to those defaults that
    // splits the graph is caught here.
    net.BuildGraph(GraphSettings{});
    const int n = net.count();
    // A breadth-first walk from node 0. A node is marked when it is queued, not when it is taken
    // out, so one with several neighbours is queued and counted once.
    std::vector<bool> seen(static_cast<size_t>(n), false);
    std::queue<int> q;
    q.push(0);
    seen[0] = true;
    // Starts at 1 for node 0, which is queued without passing through the counting branch.
    int reached = 1;
    while (!q.empty()) {
        int a = q.front();
        q.pop();
        for (int b : net.graph.neighbours(a))
            if (!seen[static_cast<size_t>(b)]) {
                seen[static_cast<size_t>(b)] = true;
                ++reached;
                q.push(b);
            }
    }
    // Equal counts mean that every node can be reached from node 0.
    EXPECT_EQ(reached, n);
    // A route across the city exists and follows links.
    std::vector<int> route = net.FindPathAStar(0, n / 2);
    // Must stop the test here, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(route.empty());
    EXPECT_EQ(route.front(), 0);
    EXPECT_EQ(route.back(), n / 2);
    world().destroyImmediate(owner);
}

TEST_F(City, NavMeshHasRoadOnTheLanesAndWalkablePavementBesideThem) {
    auto& nav = world().system<eng::NavMesh>();
    ASSERT_TRUE(nav.hasMesh());
    const eng::NavAreaMask road = eng::NavMesh::areaMaskFromName("Road");
    const eng::NavAreaMask walk = eng::NavMesh::areaMaskFromName("Walkable");
    const float h = layout->carriagewayWidth * 0.5f;
    int tested = 0, pavement = 0;
    const auto& wps = root()->children();
    // Every seventh waypoint is enough of a sample: the loop has more than 100, so at least 15 are
    // looked at before the junctions drop out.
    for (size_t i = 0; i < wps.size(); i += 7) {
        SceneObject* w = wps[i];
        if (layout->roadWaypoints[i].junction) continue;
        ++tested;
        eng::NavHit hit;
        // The search is limited to the Road area within 1 m, so nearby pavement cannot satisfy it.
        // The next check then wants the hit within half a metre.
        ASSERT_TRUE(nav.samplePosition(w->position(), hit, 1.0f, road)) << w->name;
        EXPECT_LT(hit.distance, 0.5f);
        // The lane's right side is the kerb: the pavement lies just past it.
        const Vec3 side = w->right() * (h - layout->laneOffset + layout->pavementWidth * 0.5f);
        // The middle of the pavement, raised to its surface. With a half width of 4 m, a lane
        // offset of 2 m and a pavement 3 m wide, the step sideways is 4 - 2 + 1.5 = 3.5 m.
        const Vec3 onPavement = w->position() + side + Vec3{0, layout->kerbHeight, 0};
        // Where the layout itself has no walkable ground at that point, there is nothing to
        // compare with.
        if (!layout->onWalkable(onPavement)) continue;
        ++pavement;
        eng::NavHit ph;
        EXPECT_TRUE(nav.samplePosition(onPavement, ph, 1.0f, walk)) << w->name;
        // The mask must equal Walkable exactly, so a hit that reports another area fails.
        EXPECT_EQ(ph.mask, walk) << w->name;
    }
    EXPECT_GT(tested, 10);
    // Keeps the skip above from emptying the test: more than half of the sampled waypoints must
    // have had pavement beside them.
    EXPECT_GT(pavement, tested / 2);
    // Pavement waypoints stand on walkable ground.
    for (SceneObject* p : world().findAllWithTag("waypoint")) {
        EXPECT_NE(p->name.find("PedWayPoint"), std::string::npos);
        eng::NavHit ph;
        // The wider 1.5 m radius allows for a waypoint that stands a little above or beside the
        // mesh.
        EXPECT_TRUE(nav.samplePosition(p->position(), ph, 1.5f, walk)) << p->name;
    }
}

TEST_F(City, GarageStationAndSpawnPointsAreInPlace) {
    SceneObject* zone = world().find("GarageSafeZone");
    ASSERT_NE(zone, nullptr);
    auto* trigger = zone->getComponent<eng::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    SceneObject* door = world().find("GarageDoor");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->getComponent<eng::RigidBody>(), nullptr);
    EXPECT_TRUE(door->getComponent<eng::RigidBody>()->isKinematic());
    // The door slides up while the player is near; it stays in its frame.
    const Vec3 off = door->position() - layout->garage.doorCenter;
    // Only the horizontal offset is held to 1 cm. The height may be anything from the closed
    // position upwards, since the door can be part of the way up when this runs.
    EXPECT_LT(std::hypot(off.x, off.z), 0.01f);
    EXPECT_GE(off.y, -0.01f);
    SceneObject* station = world().find("PoliceStationSpawn");
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(layout->onWalkable(station->position()));
    // The ground is on the "Ground" layer.
    eng::RaycastHit hit;
    ASSERT_TRUE(world().system<eng::PhysicsWorld>().raycast(station->position() + Vec3{0, 3, 0}, Vec3::down(),
                                                            &hit, 10.0f, eng::layerBit(GameLayers::Ground)));
    // The player's own car waits on the road by the garage.
    SceneObject* car = nullptr;
    // Other cars can share the "Car" tag, so the player's is picked out by its component.
    for (auto* o : world().findAllWithTag("Car"))
        if (o->getComponent<PlayerOwnedCar>()) car = o;
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(layout->onCarriageway(car->position(), 0.5f));
    EXPECT_LT(Vec3::distance(car->position(), zone->position()), 40.0f);
}

TEST_F(City, TrafficSpawnerWithItsOverlayKeepsThirtyCarsOnTheLoop) {
    SceneObject* o = world().find("CarSpawner");
    ASSERT_NE(o, nullptr);
    auto* spawner = o->getComponent<CarSpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->maxCars, 30);
    // These two compare object identity, not names: the spawner must refer to the very loop and
    // player that the world finds.
    EXPECT_EQ(spawner->waypointsParent.get(), root());
    EXPECT_EQ(spawner->player.get(), world().findWithTag("Player"));
    EXPECT_GE(spawner->carTemplates.size(), 3u);
    // The drivers' F3 overlay, hidden until asked for (TAXI_TRAFFIC_DEBUG shows it from the start).
    auto* overlay = o->getComponent<TrafficDebugOverlay>();
    ASSERT_NE(overlay, nullptr);
    // With the variable set in the environment the overlay starts visible, so the check would fail
    // for a reason that is no error.
    if (!std::getenv("TAXI_TRAFFIC_DEBUG")) {
        EXPECT_FALSE(overlay->visible);
    }
}

// Shared by garage, traffic and police templates. It returns void because the ASSERT macros need
// that. A failed ASSERT leaves only this helper, so the caller goes on to the next car, and the
// trace tells which one failed.
void expectCarShape(SceneObject* car) {
    SCOPED_TRACE(car->name);
    EXPECT_EQ(car->tag, "Car");
    auto* rb = car->getComponent<eng::RigidBody>();
    ASSERT_NE(rb, nullptr);
    // A plausible range for a car, in kilograms.
    EXPECT_GE(rb->mass(), 800.0f);
    EXPECT_LE(rb->mass(), 2500.0f);
    for (const char* a : {"EnterPosition", "DrivingPosition", "ExitPosition", "EnterPositionNPC", "door"})
        EXPECT_NE(car->find(a), nullptr) << a;
    EXPECT_NE(car->find("door")->getComponent<eng::Animator>(), nullptr);
    auto* cc = car->getComponent<CarController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->wheels().size(), 4u);
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        ASSERT_NE(car->find(w), nullptr) << w;
        EXPECT_NE(car->find(w)->getComponent<eng::Wheel>(), nullptr) << w;
        // The physical wheel and its visible model are two separate children of the car: "WheelFL"
        // and "WheelFL_Model".
        EXPECT_NE(car->find(std::string(w) + "_Model"), nullptr) << w;
    }
}

// Like expectCarShape, for the people. The animator and the "npc" tag sit on the Body child, the
// head has a tag of its own, and the layer is checked on the root and on the head.
void expectFigure(SceneObject* f) {
    SCOPED_TRACE(f->name);
    SceneObject* body = f->find("Body");
    ASSERT_NE(body, nullptr);
    auto* anim = body->getComponent<eng::Animator>();
    ASSERT_NE(anim, nullptr);
    for (const char* p : {"speed", "Walk", "Run", "driving"}) EXPECT_TRUE(anim->hasParameter(p)) << p;
    EXPECT_EQ(body->tag, "npc");
    ASSERT_NE(body->find("Head"), nullptr);
    EXPECT_EQ(body->find("Head")->tag, "npc_head");
    for (const char* p : {"ArmL", "ArmR", "LegL", "LegR"}) EXPECT_NE(body->find(p), nullptr) << p;
    EXPECT_EQ(f->layer, GameLayers::Npc);
    EXPECT_EQ(body->find("Head")->layer, GameLayers::Npc);
}

TEST_F(City, TemplatesCarryTheirAnchorsTagsAndLayers) {
    std::vector<SceneObject*> garage, traffic, figures;
    SceneObject* police = nullptr;
    SceneObject* playerFigure = nullptr;
    for (SceneObject* o : world().activeScene().objects()) {
        // Live objects in the scene are passed over; the rest are sorted into groups by the chain
        // below.
        if (!o->isTemplate()) continue;
        EXPECT_FALSE(o->activeSelf()) << o->name;
        // The order of these tests matters. The police car and the garage cars carry the "Car" tag
        // too, so they must be picked out by name and by ArrowIndicator before the tag test, or
        // they would be counted as traffic. Whatever matches nothing is taken for a figure, so a
        // new kind of template needs a branch of its own.
        if (o->name == "PoliceCar")
            police = o;
        else if (o->name == "Player")
            playerFigure = o;
        else if (o->name == "BloodEffect")
            continue;  // the shooting's hit splash, not a figure
        else if (o->find("ArrowIndicator"))
            garage.push_back(o);
        else if (o->tag == "Car")
            traffic.push_back(o);
        else if (o->name != "BloodSplash" && o->name != "BloodEffect")
            figures.push_back(o);
    }
    ASSERT_GE(garage.size(), 3u);
    ASSERT_GE(traffic.size(), 3u);
    ASSERT_NE(police, nullptr);
    int pride = 0;
    std::set<std::string> names;
    for (SceneObject* c : garage) {
        expectCarShape(c);
        std::string lower = c->name;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Adds 1 for each match, so the check after the loop demands exactly one such car.
        pride += lower.find("pride") != std::string::npos;
        names.insert(c->name);
        EXPECT_FALSE(c->find("ArrowIndicator")->activeSelf());
    }
    EXPECT_EQ(pride, 1);
    // A set drops duplicates, so equal sizes mean that no two garage cars share a name.
    EXPECT_EQ(names.size(), garage.size());
    for (SceneObject* c : traffic) expectCarShape(c);
    expectCarShape(police);
    EXPECT_EQ(police->layer, GameLayers::Police);
    EXPECT_NE(police->getComponent<MinimapMarker>(), nullptr);
    for (const char* l : {"LightBar/BlueLight", "LightBar/RedLight", "LightBar/BlueLamp", "LightBar/RedLamp"})
        EXPECT_NE(police->find(l), nullptr) << l;
    ASSERT_GE(figures.size(), 6u);
    for (SceneObject* f : figures) expectFigure(f);
    ASSERT_NE(playerFigure, nullptr);
    EXPECT_EQ(playerFigure->layer, GameLayers::Player);
    EXPECT_NE(playerFigure->findDeep("Muzzle"), nullptr);

    // A clone is a working copy: its controller drives its own wheels.
    SceneObject* clone = world().instantiate(*garage.front(), {0, 50, 0}, eng::Quat::identity());
    auto* cc = clone->getComponent<CarController>();
    ASSERT_NE(cc, nullptr);
    // If cloning kept the template's wheel pointers, the copy would drive the wheels of the
    // inactive template.
    for (eng::Wheel* w : cc->wheels()) EXPECT_TRUE(w->object().isChildOf(clone));
    // The template is inactive, so this shows that instantiate switches the copy on.
    EXPECT_TRUE(clone->activeSelf());
    world().destroyImmediate(clone);
}

TEST_F(City, PlayerAndInterfaceCarryTheNamesTheGameLooksUp) {
    SceneObject* p = world().findWithTag("Player");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->getComponent<PlayerMovement>(), nullptr);
    EXPECT_NE(p->getComponent<PlayerShooting>(), nullptr);
    EXPECT_NE(p->getComponent<EnterCar>(), nullptr);
    EXPECT_NE(p->getComponent<eng::CharacterCapsule>(), nullptr);
    SceneObject* canvas = world().find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // The driving panel is down at this point, as the end of the test checks, so find by path also
    // has to reach inactive objects.
    SceneObject* reverse = canvas->find("mobileControls/drive/reverse");
    ASSERT_NE(reverse, nullptr);
    EXPECT_NE(reverse->getComponent<eng::Button>(), nullptr);
    SceneObject* xp = canvas->find("mobileControls/XP-Slider");
    ASSERT_NE(xp, nullptr);
    // Stops the test when a child is missing, since the label is dereferenced just below.
    ASSERT_NE(xp->find("XP"), nullptr);
    ASSERT_NE(xp->find("level"), nullptr);
    EXPECT_EQ(xp->find("level")->getComponent<eng::Text>()->text, Fa::faConvert("Lv.1"));  // Persian digits
    EXPECT_NE(canvas->findDeep("car"), nullptr);
    EXPECT_NE(canvas->findDeep("FindPassengerBtn"), nullptr);
    EXPECT_NE(canvas->findDeep("TeleportBtn"), nullptr);
    // On foot at the start: the walking panel is up, the driving panel is down.
    EXPECT_TRUE(canvas->find("mobileControls/foot")->activeInHierarchy());
    EXPECT_FALSE(canvas->find("mobileControls/drive")->activeInHierarchy());
}

// A chase with a passenger on board: the wanted stars and escape timer step down under the ride
// panel while it is up, and return to the top when it goes.
TEST_F(City, WantedStarsMakeRoomForTheRidePanel) {
    SceneObject* ride = world().find("Canvas")->findDeep("RidePanel");
    SceneObject* wantedCanvas = world().find("WantedCanvas");
    ASSERT_NE(ride, nullptr);
    ASSERT_NE(wantedCanvas, nullptr);
    SceneObject* stars = wantedCanvas->findDeep("WantedUI");
    SceneObject* timer = wantedCanvas->findDeep("EscapeTimer");
    ASSERT_NE(stars, nullptr);
    ASSERT_NE(timer, nullptr);
    // Remembered because the suite shares one world; both are put back at the end.
    const bool starsWereUp = stars->activeSelf(), timerWasUp = timer->activeSelf();
    // Switched on by hand, so the layout can be tested without starting a chase.
    stars->setActive(true);
    timer->setActive(true);
    auto rect = [](SceneObject* o) { return o->getComponent<eng::RectTransform>()->screenRect(); };
    // Strict comparisons, so rectangles that only touch do not overlap: with one spanning y 0 to
    // 40 and the other 40 to 80, 40 < 40 is false.
    auto overlap = [](const eng::Rect& a, const eng::Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    };
    // Measured before the ride panel comes up; this is the place the stars must return to.
    const eng::Rect starsAtTop = rect(stars);
    ride->setActive(true);
    // The elements need frames to react, so the rectangles are read only after 60 of them.
    game->frames(60);
    EXPECT_FALSE(overlap(rect(ride), rect(stars)));
    EXPECT_FALSE(overlap(rect(ride), rect(timer)));
    EXPECT_FALSE(overlap(rect(stars), rect(timer)));
    ride->setActive(false);
    game->frames(60);
    EXPECT_NEAR(rect(stars).y, starsAtTop.y, 0.5f);
    stars->setActive(starsWereUp);
    timer->setActive(timerWasUp);
}

// --------------------------------------------------------------------------- determinism

uint64_t fnv(uint64_t h, const void* data, size_t n) {
    // Mixes each byte in with an xor followed by a multiplication, where the unsigned overflow
    // wraps by definition. Passing the last result back in as h chains several blocks into one
    // hash that depends on their order.
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// What one scripted drive leaves behind. The hash covers the end state; the other fields help to
// tell what differed when two hashes disagree.
struct DriveResult {
    uint64_t hash = 0;
    float carMoved = 0;
    float distanceDriven = 0;
    int objects = 0;
};

// Walk to the car, get in, drive off with a turn, brake, drive on.
DriveResult scriptedDrive(int frames) {
    // Each drive builds its own game from the same seed, and that game is destroyed on return, so
    // the second run starts from a fresh world.
    Game g(99);
    EXPECT_TRUE(g->loadScene("Gameplay"));
    g.frames(5);
    SceneObject* player = g->findWithTag("Player");
    SceneObject* car = nullptr;
    for (auto* o : g->findAllWithTag("Car"))
        if (o->getComponent<PlayerOwnedCar>()) car = o;
    if (!player || !car) {
        // ASSERT cannot be used in a function that returns a value. The failure is recorded by
        // hand, and the empty result also fails the distance check in the caller.
        ADD_FAILURE() << "no player or car";
        return {};
    }
    const Vec3 start = car->position();
    player->setPosition(car->find("EnterPosition")->position());
    g.frames(2);
    // The key is tapped only after two frames at the door, and five more pass before the driving
    // flag is read.
    g.input().tapKey(eng::Key::F);
    g.frames(5);
    EXPECT_TRUE(player->getComponent<EnterCar>()->driving);
    g.input().setAxis("Vertical", 1.0f);
    // Starts at 12 because 5 + 2 + 5 frames have already run, so f is the frame count since the
    // scene was loaded and frames is the total length.
    for (int f = 12; f < frames; ++f) {
        if (f == 200) g.input().setAxis("Horizontal", 0.4f);
        if (f == 260) g.input().setAxis("Horizontal", 0.0f);
        if (f == 500) g.input().pressKey(eng::Key::Space);
        if (f == 560) g.input().releaseKey(eng::Key::Space);
        g.frames(1);
    }
    DriveResult r;
    r.carMoved = Vec3::distance(car->position(), start);
    uint64_t h = 1469598103934665603ull;
    // Objects are hashed in scene order with the raw bytes of their positions. A difference in the
    // last bit of a coordinate, or the same objects in another order, changes the result.
    for (eng::Scene* s : {&g->activeScene(), &g->persistentScene()})
        for (SceneObject* o : s->objects()) {
            Vec3 p = o->position();
            h = fnv(h, o->name.data(), o->name.size());
            h = fnv(h, &p, sizeof p);
            ++r.objects;
        }
    // The saved record joins the hash as JSON, so progress that moves no object is compared as
    // well.
    if (GameManager* gm = GameManager::Instance.get()) {
        std::string rec = GameDataJson::Write(*gm->Data);
        h = fnv(h, rec.data(), rec.size());
        r.distanceDriven = gm->Data->totalDistanceDriven;
    }
    r.hash = h;
    return r;
}

TEST(GameplayDeterminism, SameSeedSameDriveSameEnd) {
    const int frames = 1500;
    DriveResult a = scriptedDrive(frames);
    DriveResult b = scriptedDrive(frames);
    // Guards against two runs that agree because nothing happened: the car must end more than 30 m
    // from its start in a straight line.
    EXPECT_GT(a.carMoved, 30.0f);
    EXPECT_GT(a.objects, 1000);
    // Together with the distance below, this narrows down a hash mismatch: a different count means
    // that something was spawned or removed differently.
    EXPECT_EQ(a.objects, b.objects);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_FLOAT_EQ(a.carMoved, b.carMoved);
}

}  // namespace
}  // namespace taxi
