// Navigation mesh system, sources and agents inside a running world.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSource.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {
namespace {

// A 40 x 40 m walkable ground with a 6 m "Road" strip across it along z (x = -3..3).
void buildRoadPlane(World& w) {
    SceneObject* ground = w.createObject("Ground");
    // Half the box height below zero, which puts the walkable top at y = 0.
    ground->setPosition({0, -0.5f, 0});
    ground->addComponent<NavSource>()->setBox({}, {40, 1, 40});
    SceneObject* road = w.createObject("Road");
    auto* src = road->addComponent<NavSource>();
    // Two triangles make up the strip, both wound so that their normals point up.
    src->setTriangles({{-3, 0, -20}, {-3, 0, 20}, {3, 0, 20}, {-3, 0, -20}, {3, 0, 20}, {3, 0, -20}});
    // Areas are given by name and looked up at bake time; a name that is not known is baked as
    // Walkable.
    src->area = "Road";
}

class NavWorld : public ::testing::Test {
protected:
    void SetUp() override { NavAreas::resetToDefaults(); }
    NavMesh& nav() { return world.system<NavMesh>(); }
    NavAgent* spawnAgent(const Vec3& at, float stopping = 0.3f) {
        SceneObject* o = world.createObject("Walker");
        // Set before the component is added: tests expect the agent to be on the mesh straight
        // away, without a frame in between.
        o->setPosition(at);
        auto* a = o->addComponent<NavAgent>();
        a->stoppingDistance = stopping;
        a->speed = 3.0f;
        return a;
    }
    // Runs frames until the agent has arrived or the frame budget is spent; returns frames run.
    int runUntilArrived(NavAgent* a, int maxFrames = 1500) {
        int f = 0;
        for (; f < maxFrames; ++f) {
            world.frame(0.02f);
            // The distance alone is not enough. It is infinite while a path is pending, but 0 when
            // there is no path, which would pass for an arrival. The break skips the last
            // increment, so a result equal to maxFrames means the agent did not arrive.
            if (!a->pathPending() && a->hasPath() && a->remainingDistance() <= a->stoppingDistance) break;
        }
        return f;
    }
    World world;
};

TEST_F(NavWorld, AgentCrossesTheRoadToItsDestination) {
    buildRoadPlane(world);
    ASSERT_TRUE(nav().bake());
    NavAgent* a = spawnAgent({-12, 0, -10});
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->setDestination({12, 0, 10}));
    // The path is found during the next frame; until then its length is unknown and reads as
    // infinite.
    EXPECT_TRUE(a->pathPending());
    EXPECT_TRUE(std::isinf(a->remainingDistance()));

    world.frame(0.02f);
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    // Nothing stands in the way, so the path is the straight diagonal, about 31.2 m.
    EXPECT_NEAR(a->remainingDistance(), std::sqrt(24.f * 24.f + 20.f * 20.f), 0.5f);
    for (int i = 0; i < 25; ++i) world.frame(0.02f);
    EXPECT_GT(a->velocity().length(), 1.0f);
    EXPECT_GT(a->desiredVelocity().length(), 1.0f);
    // A dot product of 0.9 allows about 26 degrees between facing and travel after half a second.
    EXPECT_GT(Vec3::dot(a->object().forward(), Vec3{24, 0, 20}.normalized()), 0.9f)
        << "turns toward its motion";

    int frames = runUntilArrived(a);
    EXPECT_LT(frames, 1500);
    Vec3 p = a->object().position();
    // The stopping distance of 0.3 plus some slack.
    EXPECT_LT(Vec3::distance(p, {12, 0, 10}), 0.45f) << p.x << " " << p.z;
    EXPECT_NEAR(a->destination().x, 12.0f, 0.05f);
    // It stays stopped there.
    for (int i = 0; i < 20; ++i) world.frame(0.02f);
    EXPECT_LT(Vec3::distance(a->object().position(), p), 0.05f);
    EXPECT_LT(a->velocity().length(), 0.05f);

    a->resetPath();
    EXPECT_FALSE(a->hasPath());
    // Without a path the distance is 0, not infinite, so callers have to ask hasPath() before they
    // treat it as arrival.
    EXPECT_EQ(a->remainingDistance(), 0.0f);
}

TEST_F(NavWorld, AgentLimitedToPavementStopsAtTheRoad) {
    buildRoadPlane(world);
    ASSERT_TRUE(nav().bake());
    NavAgent* a = spawnAgent({-12, 0, 0});
    a->areaMask = NavMesh::areaMaskFromName("Walkable");
    world.frame(0.02f);
    // Accepted even though the far pavement is out of reach; only the path status tells that the
    // route is incomplete.
    ASSERT_TRUE(a->setDestination({12, 0, 0}));
    // 16 s at 3 m/s would cover 48 m, far more than the 9 m to the road edge, so the agent has
    // stopped and is not still on its way.
    for (int i = 0; i < 800; ++i) world.frame(0.02f);
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
    EXPECT_LT(a->object().position().x, -2.5f);
    EXPECT_GT(a->object().position().x, -4.0f);
}

TEST_F(NavWorld, SamplingByAreaFromTheRoad) {
    buildRoadPlane(world);
    ASSERT_TRUE(nav().bake());
    NavHit hit;
    ASSERT_TRUE(nav().samplePosition({-1, 0.3f, 5}, hit, 1.0f));
    EXPECT_EQ(hit.mask, NavAreas::bit(NavMesh::areaFromName("Road")));

    ASSERT_TRUE(
        nav().samplePosition({-1, 0.3f, 5}, hit, 10.0f, NavAreas::bit(NavMesh::areaFromName("Walkable"))));
    EXPECT_EQ(hit.mask, NavMesh::areaMaskFromName("Walkable"));
    EXPECT_NEAR(hit.position.x, -3.0f, 0.4f);
    EXPECT_NEAR(hit.position.z, 5.0f, 0.3f);
    // From x = -1 to the pavement edge at x = -3 is 2 m.
    EXPECT_NEAR(hit.distance, 2.0f, 0.5f);

    NavPath path;
    ASSERT_TRUE(nav().calculatePath({-10, 0, -10}, {10, 0, 10}, path));
    EXPECT_NEAR(nav().pathDistance({-10, 0, -10}, {10, 0, 10}), path.length(), 1e-4f);
    // pathDistance treats a partial path as no path and returns infinity.
    EXPECT_TRUE(
        std::isinf(nav().pathDistance({-10, 0, 0}, {10, 0, 0}, NavMesh::areaMaskFromName("Walkable"))))
        << "pavement only: no way across";
    // calculatePath succeeds for the same request and returns the part that can be walked, ending
    // at the road edge. Callers that need to arrive must check the status.
    ASSERT_TRUE(nav().calculatePath({-10, 0, 0}, {10, 0, 0}, path, NavMesh::areaMaskFromName("Walkable")));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    EXPECT_NEAR(path.corners.back().x, -3.0f, 0.4f);
}

TEST_F(NavWorld, WarpAndMovingTheObjectPlaceTheAgent) {
    buildRoadPlane(world);
    ASSERT_TRUE(nav().bake());
    NavAgent* a = spawnAgent({-12, 0, -12});
    ASSERT_TRUE(a->setDestination({-12, 0, 12}));
    world.frame(0.02f);
    // The point is half a metre above the ground; warp puts the agent down on the surface and
    // drops its old path.
    ASSERT_TRUE(a->warp({12, 0.5f, 0}));
    EXPECT_NEAR(a->object().position().x, 12.0f, 0.01f);
    EXPECT_NEAR(a->object().position().y, 0.0f, 0.15f) << "placed on the surface";
    EXPECT_FALSE(a->hasPath());

    // Code moves the object: the agent goes on from there toward its destination.
    ASSERT_TRUE(a->setDestination({12, 0, 15}));
    world.frame(0.02f);
    // A jump of 24 m that the agent did not make itself. It has to take over the new position
    // instead of pulling the object back, and keep its destination.
    a->object().setPosition({-12, 0, 10});
    world.frame(0.02f);
    // One frame at 3 m/s covers at most 0.06 m, so the agent must still be near where it was put.
    EXPECT_LT(Vec3::distance(a->object().position(), {-12, 0, 10}), 0.2f);
    runUntilArrived(a);
    EXPECT_LT(Vec3::distance(a->object().position(), {12, 0, 15}), 0.45f);

    EXPECT_FALSE(a->warp({100, 0, 100}));
    EXPECT_FALSE(a->isOnNavMesh());
    // A failed warp still moves the object, and leaves the agent off the mesh.
    EXPECT_EQ(a->object().position().x, 100.0f);
}

TEST_F(NavWorld, DisabledClonedAndDestroyedAgents) {
    buildRoadPlane(world);
    ASSERT_TRUE(nav().bake());
    NavAgent* a = spawnAgent({-12, 0, -12});
    EXPECT_EQ(nav().agentCount(), 1);
    // The copy registers an agent of its own and takes over the settings, as its stopping distance
    // of 0.3 shows.
    SceneObject* copy = world.instantiate(a->object(), Vec3{-10, 0, -10}, Quat::identity());
    NavAgent* b = copy->getComponent<NavAgent>();
    ASSERT_TRUE(b);
    EXPECT_EQ(nav().agentCount(), 2);
    EXPECT_TRUE(b->isOnNavMesh());
    EXPECT_EQ(b->stoppingDistance, 0.3f);

    // Disabling takes the agent out of the count, and its queries fall back to neutral values.
    // Enabling places it again with no frame needed.
    a->setEnabled(false);
    EXPECT_EQ(nav().agentCount(), 1);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->pathPending());
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    a->setEnabled(true);
    EXPECT_TRUE(a->isOnNavMesh());

    world.destroy(copy);
    world.frame(0.02f);
    EXPECT_EQ(nav().agentCount(), 1);

    // Rebaking keeps agents placed.
    ASSERT_TRUE(nav().bake());
    // The agent was placed on the previous mesh and has to be carried over to the new one.
    EXPECT_TRUE(a->isOnNavMesh());
}

// Agents made while the mesh bakes on a worker (a scene loaded in the background) are not told
// there is no mesh: they are placed on it when it is in.
TEST_F(NavWorld, AgentsMadeDuringABackgroundBakeArePlacedWhenItEnds) {
    buildRoadPlane(world);
    LogCapture cap;
    // The bake is started but not collected, so the agent below is created while no mesh is in
    // place yet.
    nav().beginBake();
    NavAgent* a = spawnAgent({-12, 0, -10});
    while (!nav().finishBake()) std::this_thread::yield();
    // No frame has run since, so finishBake itself must have placed the agent.
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_FALSE(cap.contains("no navigation mesh is baked"));
}

TEST_F(NavWorld, EmptyMeshAndBadInputAreLogged) {
    LogCapture cap;
    EXPECT_FALSE(nav().bake());
    EXPECT_TRUE(cap.contains("NavMesh: nothing to bake (no NavSource in the scene)"));
    EXPECT_FALSE(nav().hasMesh());
    NavHit hit;
    EXPECT_FALSE(nav().samplePosition({0, 0, 0}, hit, 5.0f));
    EXPECT_FALSE(nav().samplePosition({0, 0, 0}, hit, 5.0f));
    // Two queries failed but only one line is logged; a query repeated each frame would otherwise
    // flood the log.
    EXPECT_EQ(cap.count("NavMesh: no navigation mesh is baked; navigation queries find nothing"), 1);

    NavAgent* a = spawnAgent({0, 0, 0});
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->setDestination({1, 0, 1}));
    EXPECT_TRUE(
        cap.contains("NavAgent 'Walker': setDestination needs an enabled agent on the navigation mesh"));
    // An agent without a mesh must also get through a frame.
    world.frame(0.02f);

    // A mistyped area bakes as Walkable and says so.
    SceneObject* g = world.createObject("Pavement");
    auto* src = g->addComponent<NavSource>();
    src->setBox({}, {10, 0.2f, 10});
    src->area = "Pavment";
    ASSERT_TRUE(nav().bake());
    EXPECT_TRUE(cap.contains("NavSource 'Pavement': unknown area 'Pavment', baked as Walkable"));
    ASSERT_TRUE(nav().samplePosition({0, 0.1f, 0}, hit, 1.0f));
    EXPECT_EQ(hit.area, NavAreas::Walkable);
    // This agent was made before any mesh existed and had nothing else done to place it.
    EXPECT_TRUE(a->isOnNavMesh()) << "agents waiting off the mesh are placed by the bake";

    // A mistyped name in a query is stricter than in a source: the mask is empty and finds
    // nothing, instead of falling back to Walkable.
    EXPECT_EQ(NavMesh::areaMaskFromName("Pavment"), 0u);
    EXPECT_FALSE(nav().samplePosition({0, 0.1f, 0}, hit, 1.0f, NavMesh::areaMaskFromName("Pavment")));
}

TEST_F(NavWorld, SceneWithoutExplicitBakeIsBakedWhenLoaded) {
    World::registerScene("NavAutoBake", [](Scene& s) { buildRoadPlane(s.world()); });
    nav();  // the system exists before the load
    // The scene only builds sources and never bakes, so loading has to do it.
    ASSERT_TRUE(world.loadScene("NavAutoBake"));
    EXPECT_TRUE(nav().hasMesh());
    World::registerScene("NavBakedByBuild", [](Scene& s) {
        buildRoadPlane(s.world());
        // Settings are read when baking starts, so they are changed before the call.
        s.world().system<NavMesh>().settings.agentRadius = 0.5f;
        s.world().system<NavMesh>().bake();
    });
    LogCapture cap;
    ASSERT_TRUE(world.loadScene("NavBakedByBuild"));
    // A second bake of the same scene would log this same line again, so a count of exactly 1
    // shows that loading left the scene's own bake alone.
    EXPECT_EQ(cap.count("NavMesh: baked " + std::to_string(nav().lastBakeStats().polygons) + " polygons in " +
                        std::to_string(nav().lastBakeStats().tilesWithPolygons) + " tiles from " +
                        std::to_string(nav().lastBakeStats().inputTriangles) + " triangles"),
              1)
        << "baked once, by the build";
}

}  // namespace
}  // namespace eng
