// The streets the road loop does not drive, as points for the police route graph: the police must
// reach a player anywhere on a street (the garage's street included), while the traffic keeps to
// the loop.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "game/world/city/CityLayout.h"

namespace taxi {

// Points along the centre line of every street the loop does not drive, about `spacing` metres
// apart, from junction centre to junction centre (both included), on the carriageway surface.
std::vector<eng::Vec3> offLoopStreetPoints(const CityLayout& layout, float spacing = 9.0f);

}  // namespace taxi
