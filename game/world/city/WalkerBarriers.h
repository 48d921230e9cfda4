// Walker-only barriers round the road loop: the outline of the loop's carriageways and junction
// squares grown by a setback, as thin boxes. City walkers stay behind them, out of the band the
// traffic's sensor rays sweep beside a lane; the streets the loop does not drive stay open to them.
#pragma once

#include <vector>

#include "game/world/city/CityLayout.h"

namespace taxi {

// The carriageways the loop drives and the junction squares it passes through.
std::vector<CityRect> loopRoadArea(const CityLayout& layout);

// Boxes `thickness` thick centred on the outline, which lies `setback` metres from the loop's
// carriageways and junction squares (the corners closed). Deterministic: same layout, same boxes.
std::vector<CityRect> loopWalkerBarriers(const CityLayout& layout, float setback, float thickness);

}  // namespace taxi
