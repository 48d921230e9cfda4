// Physics linecast for the police graph.
#include "game/road/PhysicsLineTest.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"

namespace taxi {

// Wraps a linecast as the function RoadGraph::Build calls per candidate link; it keeps a pointer
// to the PhysicsWorld, so it must not outlive it.
LineClearTest PhysicsLineTest(eng::World& world, eng::LayerMask mask) {
    eng::PhysicsWorld* physics = &world.system<eng::PhysicsWorld>();
    return [physics, mask](const eng::Vec3& from, const eng::Vec3& to) {
        return !physics->linecast(from, to, nullptr, mask, eng::QueryTriggers::Ignore);
    };
}

}  // namespace taxi
