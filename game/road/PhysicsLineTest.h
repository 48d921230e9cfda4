// The police graph's line-of-sight test as a physics linecast against a layer mask, ignoring
// trigger volumes. Kept apart so the graph builder itself can be tested with a fake.
#pragma once

#include "engine/scene/Layers.h"
#include "game/road/RoadGraph.h"

namespace eng {
class World;
}

namespace taxi {

// Clear when a linecast from `from` to `to` in world's physics hits no collider on mask.
LineClearTest PhysicsLineTest(eng::World& world, eng::LayerMask mask);

}  // namespace taxi
