// The city's street grid for the bot's route planning: junction centres and the streets between
// them, with the lane offset and junction size of the layout.
#pragma once

#include "game/autopilot/StreetMap.h"
#include "game/world/city/CityLayout.h"

namespace taxi {

StreetMap cityStreetMap(const CityLayout& layout);

}  // namespace taxi
