// The minimap's picture of a generated city: its ground, blocks, buildings and carriageways.
#pragma once

#include "game/hud/Minimap.h"
#include "game/world/city/CityLayout.h"

namespace taxi {

MinimapPicture cityMinimapPicture(const CityLayout& layout);

}  // namespace taxi
