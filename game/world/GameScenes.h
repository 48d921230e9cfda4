// Registers the game's scenes ("Menu", "Gameplay") with the world, and holds the seed the city
// is generated from (the program's --seed; a fixed default otherwise).
#pragma once

#include <cstdint>

namespace taxi {

// Safe to call more than once.
void registerGameScenes();

void setCitySeed(uint64_t seed);
uint64_t citySeed();

}  // namespace taxi
