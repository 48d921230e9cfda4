// Walker-only barriers: round the road loop (the outline of the loop's carriageways and junction
// squares grown by a setback, as thin boxes), so that city walkers stay out of the band the
// traffic's sensor rays sweep beside a lane while the streets the loop does not drive stay open to
// them; and in front of the building lots, so that they keep to the pavements.
#pragma once

#include <vector>

#include "game/world/city/CityLayout.h"

namespace taxi {

// The carriageways the loop drives and the junction squares it passes through.
std::vector<CityRect> loopRoadArea(const CityLayout& layout);

// Boxes `thickness` thick centred on the outline, which lies `setback` metres from the loop's
// carriageways and junction squares (the corners closed). Deterministic: same layout, same boxes.
std::vector<CityRect> loopWalkerBarriers(const CityLayout& layout, float setback, float thickness);

// Boxes in the gaps between the buildings along the lots of the building blocks and the outer
// rows, on a line `inset` metres inside the lots (in front of the facades): walkers keep to the
// pavements instead of slipping between two buildings into the courtyards. Parks and the square
// stay open.
std::vector<CityRect> lotWalkerBarriers(const CityLayout& layout, float inset, float thickness);

}  // namespace taxi
