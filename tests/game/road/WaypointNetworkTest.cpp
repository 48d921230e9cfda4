// Finding and ordering road waypoints in a scene, live positions and destroyed waypoints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"
#include "game/road/Path.h"
#include "game/road/WaypointNetwork.h"

namespace taxi {
namespace {

using eng::Vec3;
using ::testing::ElementsAre;
using Kind = WaypointNetwork::DriverKind;

// Builds small scenes of waypoints and checks how a driver's network finds its root, orders the
// nodes, links them and answers queries. The usual order of calls is FindPath, CollectNodes, then
// BuildGraph before any routing, each step using what the one before stored. The network refers to
// live scene objects, so moving or destroying a waypoint after collection changes later answers
// while its index stays put. Each test gets a fresh world holding one car, which supplies the name
// in log lines and the fallback position.
class WaypointNetworkTest : public ::testing::Test {
protected:
    // The order of calls sets the child order, which decides between waypoints with equal numbers.
    eng::SceneObject* waypoint(const std::string& name, Vec3 pos, eng::SceneObject* parent) {
        auto* o = world.createObject(name, parent);
        o->setPosition(pos);
        return o;
    }
    // A node whose object is gone yields a placeholder, so the list keeps its length and
    // positions.
    std::vector<std::string> names(const WaypointNetwork& n) {
        std::vector<std::string> out;
        for (auto& r : n.nodes) out.push_back(r ? r->name : "<missing>");
        return out;
    }

    eng::World world;
    // Must stay below world, because members are initialized in declaration order and this one
    // creates its object there.
    eng::SceneObject* car = world.createObject("Taxi 1");
};

TEST_F(WaypointNetworkTest, CollectsChildrenOfTheRootSortedByNumber) {
    auto* root = world.createObject("Waypoints");
    waypoint("CarWayPoint (10)", {10, 0, 0}, root);
    waypoint("CarWayPoint (2)", {2, 0, 0}, root);
    waypoint("Marker", {0, 0, 5}, root);  // not named like a waypoint, still one (number 0)
    waypoint("CarWayPoint (1)", {1, 0, 0}, root);
    waypoint("CarWayPoint", {0, 0, 0}, root);
    auto* other = world.createObject("OtherRoot");
    waypoint("CarWayPoint (0)", {99, 0, 0}, other);  // under another parent: ignored

    WaypointNetwork net(car, Kind::Traffic);
    ASSERT_EQ(net.FindPath(), root);
    ASSERT_TRUE(net.CollectNodes());
    // Number-0 waypoints sort together at the front, in child order.
    EXPECT_THAT(names(net), ElementsAre("Marker", "CarWayPoint", "CarWayPoint (1)", "CarWayPoint (2)",
                                        "CarWayPoint (10)"));
    // Indices wrap around the five nodes: -1 becomes 4, the last node, and 7 becomes 2, which is
    // "CarWayPoint (1)".
    EXPECT_EQ(net.GetNodePos(-1), Vec3(10, 0, 0));
    EXPECT_EQ(net.GetNodePos(7), Vec3(1, 0, 0));
}

TEST_F(WaypointNetworkTest, AssignedRootWinsAndInactiveWaypointsAreNotSearched) {
    auto* hidden = world.createObject("Hidden");
    waypoint("CarWayPoint (1)", {1, 0, 0}, hidden);
    // Switching off the parent also takes its child out of the search.
    hidden->setActive(false);
    auto* root = world.createObject("Road");
    waypoint("CarWayPoint (1)", {5, 0, 0}, root);
    auto* mine = world.createObject("Mine");
    waypoint("A", {7, 0, 0}, mine);

    WaypointNetwork found(car, Kind::Police);
    EXPECT_EQ(found.FindPath(), root);  // the inactive one is skipped
    WaypointNetwork assigned(car, Kind::Police);
    // The root passed in is used although "Road" holds a properly named waypoint, and its child
    // counts whatever its name.
    EXPECT_EQ(assigned.FindPath(mine), mine);
    ASSERT_TRUE(assigned.CollectNodes());
    EXPECT_THAT(names(assigned), ElementsAre("A"));
}

TEST_F(WaypointNetworkTest, FallsBackToPathComponentThenToNameSearch) {
    auto* pathRoot = world.createObject("Route");
    // None of the children carries the "CarWayPoint" name, so the Path component is what leads to
    // this root.
    pathRoot->addComponent<Path>();
    waypoint("P2", {2, 0, 0}, pathRoot);
    waypoint("P1 (1)", {1, 0, 0}, pathRoot);

    WaypointNetwork net(car, Kind::Traffic);
    ASSERT_EQ(net.FindPath(), pathRoot);
    ASSERT_TRUE(net.CollectNodes());
    // Only digits in brackets count, so "P2" has number 0 and comes before "P1 (1)".
    EXPECT_THAT(names(net), ElementsAre("P2", "P1 (1)"));

    // A root without children falls back to every object named with "CarWayPoint".
    auto* empty = world.createObject("Empty");
    world.createObject("CarWayPoint (3)")->setPosition({3, 0, 0});
    world.createObject("xCarWayPointx (1)");
    world.createObject("carwaypoint (2)");  // the name test is case-sensitive
    WaypointNetwork loose(car, Kind::Traffic);
    loose.FindPath(empty);
    ASSERT_TRUE(loose.CollectNodes());
    // The text may sit anywhere in the name, and the number still decides the order: 1 before 3.
    EXPECT_THAT(names(loose), ElementsAre("xCarWayPointx (1)", "CarWayPoint (3)"));
}

TEST_F(WaypointNetworkTest, FailuresLogTheDriversOwnLines) {
    // Has to exist before the calls below to catch their lines.
    eng::LogCapture log;
    WaypointNetwork traffic(car, Kind::Traffic);
    EXPECT_EQ(traffic.FindPath(), nullptr);
    EXPECT_FALSE(traffic.CollectNodes());
    WaypointNetwork police(car, Kind::Police);
    EXPECT_EQ(police.FindPath(), nullptr);
    EXPECT_FALSE(police.CollectNodes());
    // The traffic line ends in "!" and the police line in ".", so neither check can be met by the
    // other driver's message.
    EXPECT_TRUE(log.contains("'Taxi 1': Path not found!"));
    EXPECT_TRUE(log.contains("'Taxi 1': No waypoints!"));
    EXPECT_TRUE(log.contains("PoliceCarAI 'Taxi 1': Path not found."));
    EXPECT_TRUE(log.contains("PoliceCarAI 'Taxi 1': No waypoints found."));

    // Empty network: positions fall back to the car, indices to 0, routes to nothing.
    car->setPosition({4, 5, 6});
    EXPECT_EQ(police.GetNodePos(3), Vec3(4, 5, 6));
    EXPECT_EQ(police.WrapIndex(-3), 0);
    EXPECT_EQ(police.FindClosestNode({0, 0, 0}), 0);
    police.BuildGraph(GraphSettings{});
    EXPECT_TRUE(police.FindPathAStar(0, 0).empty());
}

TEST_F(WaypointNetworkTest, DestroyedWaypointsAreSkippedAndPositionsAreLive) {
    auto* root = world.createObject("Waypoints");
    std::vector<eng::SceneObject*> w;
    for (int i = 0; i < 5; ++i)
        w.push_back(waypoint("CarWayPoint (" + std::to_string(i) + ")", {i * 10.0f, 0, 0}, root));
    WaypointNetwork net(car, Kind::Police);
    net.FindPath();
    ASSERT_TRUE(net.CollectNodes());
    GraphSettings s;
    s.graphConnectionDistance = 0;  // sequential links only
    net.BuildGraph(s);
    EXPECT_THAT(net.badRecoveryTimers, ElementsAre(0, 0, 0, 0, 0));
    EXPECT_THAT(net.FindPathAStar(0, 2), ElementsAre(0, 1, 2));
    // The way round by node 4 has fewer hops but is longer, 40 + 10 = 50 against 30.
    EXPECT_THAT(net.FindPathAStar(0, 3), ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(net.FindPathAStar(0, 4), ElementsAre(0, 4));  // loop-closing link

    // Node 2 at x 20 is 1 away and node 1 is 9 away, so node 1 takes over once node 2 has moved.
    EXPECT_EQ(net.FindClosestNode({19, 0, 0}), 2);
    w[2]->setPosition({100, 0, 0});  // moved: queries see the new place
    EXPECT_EQ(net.FindClosestNode({19, 0, 0}), 1);

    world.destroy(w[1]);
    // Run a frame after the destroy, so the checks see the world without the waypoint.
    world.frame(0.02f);
    car->setPosition({-7, 0, 0});
    EXPECT_FALSE(net.HasNode(1));
    EXPECT_EQ(net.count(), 5);  // the list never shrinks
    // With node 1 gone, node 0 is 10 away, node 3 is 20 and the moved node 2 is 90.
    EXPECT_EQ(net.FindClosestNode({10, 0, 0}), 0);
    // A destroyed node answers with the car's position, just as an empty network does.
    EXPECT_EQ(net.GetNodePos(1), Vec3(-7, 0, 0));
    // Node 0 is nearer at 11 but lies behind. Node 3 is 19 ahead, and node 2 now stands at x 100.
    EXPECT_EQ(net.FindClosestNodeAhead({11, 0, 0}, {1, 0, 0}), 3);
    // Routes through the destroyed waypoint stay valid in index terms.
    EXPECT_THAT(net.FindPathAStar(0, 2), ElementsAre(0, 1, 2));
}

TEST_F(WaypointNetworkTest, GraphUsesTheInstalledLineTestLiftedByCheckHeight) {
    auto* root = world.createObject("Waypoints");
    for (int i = 0; i < 4; ++i) waypoint("CarWayPoint (" + std::to_string(i) + ")", {i * 5.0f, 0, 0}, root);
    WaypointNetwork net(car, Kind::Police);
    net.FindPath();
    ASSERT_TRUE(net.CollectNodes());
    std::vector<std::pair<Vec3, Vec3>> seen;
    // Records both ends of each tested line and reports it blocked, which leaves just the links
    // that need no line test.
    net.connectionTest = [&](const Vec3& a, const Vec3& b) {
        seen.push_back({a, b});
        return false;  // everything blocked
    };
    GraphSettings s;
    s.graphCheckHeight = 2.5f;
    // Without the closing link, nodes 0 and 3 are ends of a chain with one neighbour each.
    s.closeLoopSequentially = false;
    net.BuildGraph(s);
    // Guards the loop below, which would pass without checking anything if the callback had never
    // run.
    ASSERT_FALSE(seen.empty());
    for (auto& [a, b] : seen) {
        EXPECT_FLOAT_EQ(a.y, 2.5f);
        EXPECT_FLOAT_EQ(b.y, 2.5f);
    }
    EXPECT_THAT(net.graph.neighbours(0), ElementsAre(1));  // blocked: sequential links only
    EXPECT_THAT(net.graph.neighbours(3), ElementsAre(2));
    EXPECT_FALSE(net.IsConnectionClear(0, 2));
    net.connectionTest = nullptr;
    EXPECT_TRUE(net.IsConnectionClear(0, 2));
}

TEST_F(WaypointNetworkTest, PhysicsLineTestBlocksLinksThroughWallsOnTheBlockMaskOnly) {
    // Two parallel rows 10 m apart (each 3 nodes, 8 m spacing), a wall between them along x.
    auto* root = world.createObject("Waypoints");
    // Numbers run on across the rows: 0 to 2 at z 0, then 3 to 5 at z 10.
    int k = 0;
    for (float z : {0.0f, 10.0f})
        for (int i = 0; i < 3; ++i)
            waypoint("CarWayPoint (" + std::to_string(k++) + ")", {i * 8.0f, 0, z}, root);
    auto wall = [&](const char* name, int layer, bool trigger) {
        auto* o = world.createObject(name);
        o->layer = layer;
        // With the size below, the box spans x -12 to 28, y -1 to 3 and z 4.75 to 5.25, so it cuts
        // each straight line between the rows that runs below y 3.
        o->setPosition({8, 1, 5});
        auto* c = o->addComponent<eng::BoxCollider>();
        c->setSize({40, 4, 0.5f});
        c->setTrigger(trigger);
        return o;
    };
    GraphSettings s;
    // Sequential links are made even when blocked, so leaving them on would join nodes 2 and 3
    // through the wall and spoil the count.
    s.connectSequentialNodes = false;
    // Counts linked pairs among the nine that join one row to the other.
    auto crossLinks = [&](WaypointNetwork& net) {
        int n = 0;
        for (int a = 0; a < 3; ++a)
            for (int b = 3; b < 6; ++b) n += net.HasEdge(a, b);
        return n;
    };

    WaypointNetwork open(car, Kind::Police);
    open.FindPath();
    ASSERT_TRUE(open.CollectNodes());
    open.BuildGraph(s);
    // The baseline must be above zero, or the equal counts expected later would prove nothing.
    EXPECT_GT(crossLinks(open), 0);  // nothing in the way yet

    auto* trigger = wall("Trigger", eng::Layers::Default, true);
    WaypointNetwork withTrigger(car, Kind::Police);
    withTrigger.FindPath();
    withTrigger.CollectNodes();
    withTrigger.BuildGraph(s);
    EXPECT_EQ(crossLinks(withTrigger), crossLinks(open));  // trigger volumes never block
    // Removed at once, so that the solid wall is the only obstacle from here on.
    world.destroyImmediate(trigger);

    wall("Wall", GameLayers::Ground, false);
    WaypointNetwork blocked(car, Kind::Police);
    blocked.FindPath();
    blocked.CollectNodes();
    blocked.BuildGraph(s);
    EXPECT_EQ(crossLinks(blocked), 0);
    EXPECT_TRUE(blocked.HasEdge(0, 1));  // along each row nothing blocks
    EXPECT_TRUE(blocked.HasEdge(4, 5));
    EXPECT_FALSE(blocked.IsConnectionClear(0, 3));

    // The settings are shared by the later networks, so this mask stays until it is set again.
    s.graphBlockMask = eng::layerBit(GameLayers::Police);  // the wall's layer is not on the mask
    WaypointNetwork masked(car, Kind::Police);
    masked.FindPath();
    masked.CollectNodes();
    masked.BuildGraph(s);
    EXPECT_EQ(crossLinks(masked), crossLinks(open));
    EXPECT_TRUE(masked.IsConnectionClear(0, 3));

    // Lets the wall count again, so the height alone explains why the links return.
    s.graphBlockMask = eng::kAllLayers;
    s.graphCheckHeight = 5.0f;  // above the 3 m wall
    WaypointNetwork over(car, Kind::Police);
    over.FindPath();
    over.CollectNodes();
    over.BuildGraph(s);
    EXPECT_EQ(crossLinks(over), crossLinks(open));
}

}  // namespace
}  // namespace taxi
