// The state of a running game as one hash: position, rotation and velocities of every active
// object with a rigid body (active scene, then the persistent one, in scene order), the player's
// pose, and the record's coins and experience. Two runs with the same seed, frame time and input
// give the same hash on every build and machine; `taxi --print-hash` prints it at the end.
#pragma once

#include <cstdint>

namespace eng {
class World;
}

namespace taxi {

uint64_t worldStateHash(eng::World& world);

}  // namespace taxi
