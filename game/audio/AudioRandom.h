// The random source of the sound behaviours: a stream of its own, so that which line is said or
// which crash is heard never shifts the draws that decide gameplay (and the same seed replays).
#pragma once

#include "engine/core/Random.h"
#include "engine/scene/World.h"

namespace taxi {

class AudioRandom : public eng::WorldSystem {
public:
    static eng::Random& of(eng::World& world) { return world.system<AudioRandom>().random_; }

private:
    eng::Random random_{0x50D5EEDu};
};

}  // namespace taxi
