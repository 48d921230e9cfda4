// Scene queries only read the world: the city run with a prober casting rays, sweeps and overlaps
// at every phase of every frame (physics steps, routines after them, frames, after frames, between
// frames) ends in the same state as the same run without it. A query that brings the physics world up to date
// at its own moment (bodies rebuilt or re-added, the moving hierarchy's rebuild decision advanced) would make
// the bot's and the debug views' casts change the game, and part a replay from its recording.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/pedestrians/CityWalker.h"
#include "game/taxi/Passenger.h"
#include "game/traffic/CarAI.h"
#include "game/world/GameScenes.h"
#include "game/world/WorldStateHash.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

using eng::SceneObject;
using eng::Vec3;

// Casts round the player and at the moving bodies (walkers with their animated hit volumes, cars).
class QueryProber : public eng::Behaviour {
public:
    bool casting = false;
    int hits = 0;

    void onFirstFrame() override { startRoutine(AfterEachStep()); }
    void onPhysicsStep() override { probe(); }
    void onFrame() override { probe(); }
    void onAfterFrame() override { probe(); }

    void probe() {
        if (!casting) return;
        eng::PhysicsWorld* pw = eng::PhysicsWorld::current();
        if (!pw) return;
        if (time().frameCount % 50 == 1) refreshTargets();
        std::vector<Vec3> points;
        if (SceneObject* p = world().findWithTag("Player")) points.push_back(p->position());
        for (auto& t : targets_)
            if (SceneObject* o = t.get()) points.push_back(o->position());
        const Vec3 up(0, 1, 0);
        for (const Vec3& at : points) {
            const Vec3 from = at + up * 3.0f;
            hits += pw->raycast(from, -up, nullptr, 10.0f) ? 1 : 0;
            hits += pw->sphereCast(at + Vec3(-4, 1, 0), 0.3f, Vec3(1, 0, 0), nullptr, 8.0f) ? 1 : 0;
            hits += pw->capsuleCast(at + Vec3(0, 0.5f, -4), at + Vec3(0, 1.5f, -4), 0.3f, Vec3(0, 0, 1),
                                    nullptr, 8.0f)
                        ? 1
                        : 0;
            hits += static_cast<int>(pw->raycastAll(from, -up, 10.0f).size());
            hits += static_cast<int>(pw->overlapSphere(at + up, 1.5f).size());
            hits += pw->checkSphere(at + up, 0.5f) ? 1 : 0;
            hits += static_cast<int>(pw->overlapBox(at + up, Vec3(1, 1, 1)).size());
            const Vec3 fan[3] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, -1}};
            float found[3];
            pw->raycastDistances(at + up, fan, 3, 6.0f, found);
            for (float d : found) hits += d < 6.0f ? 1 : 0;
        }
    }

    eng::Routine AfterEachStep() {
        for (;;) {
            co_await eng::NextPhysicsStep{};
            probe();
        }
    }

private:
    std::vector<eng::Ref<SceneObject>> targets_;

    void refreshTargets() {
        targets_.clear();
        for (eng::RigidBody* rb : world().findObjectsOfType<eng::RigidBody>())
            if (targets_.size() < 40) targets_.emplace_back(&rb->object());
    }
};

struct CityRun {
    uint64_t hash = 0;
    int hits = 0;
    size_t walkers = 0, cars = 0, passengers = 0;
};

// The real city for a player standing at the garage, walking a little, then standing again.
CityRun runCity(bool casting) {
    testutil::HeadlessWorld g(11);
    g.chooseCar();
    registerGameScenes();
    EXPECT_TRUE(g->loadScene("Gameplay"));
    auto* prober = g->createObject("QueryProber")->addComponent<QueryProber>();
    prober->casting = casting;
    eng::PhysicsWorld& pw = g->system<eng::PhysicsWorld>();
    for (int f = 0; f < 400; ++f) {
        if (f == 20) g.input().setAxis("Vertical", 1.0f);
        if (f == 120) g.input().setAxis("Vertical", 0.0f);
        g.frames(1);
        // Between frames, as a test or a tool would ask.
        if (casting) pw.raycast(Vec3(0, 50, 0), Vec3(0, -1, 0));
    }
    return {worldStateHash(g.world()), prober->hits, g->findObjectsOfType<CityWalker>().size(),
            g->findObjectsOfType<CarAI>().size(), g->findObjectsOfType<Passenger>().size()};
}

TEST(QueryDeterminism, QueriesAtEveryPhaseLeaveTheCityRunAsItWas) {
    const CityRun quiet = runCity(false);
    const CityRun probed = runCity(true);
    EXPECT_GT(probed.hits, 1000) << "the prober found next to nothing to hit";
    EXPECT_GT(quiet.walkers, 0u);
    EXPECT_GT(quiet.cars, 5u);
    EXPECT_GT(quiet.passengers, 0u);
    EXPECT_EQ(quiet.hash, probed.hash);
}

}  // namespace
}  // namespace taxi
