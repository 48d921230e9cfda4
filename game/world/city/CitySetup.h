// Puts the generated city into a scene and its named objects into the install context (waypoint
// roots, garage, police station, spawn points), for the installs that follow.
//   addCity(ctx, CityLayout::Generate(seed), options);
#pragma once

#include "game/world/city/CityBuilder.h"

namespace taxi {

struct InstallContext;

CityObjects addCity(InstallContext& ctx, const CityLayout& layout, const CityBuilder::Options& options);
// The named objects of a city already built (in pieces, CityBuilder::buildSteps) into the context.
void putCityInContext(InstallContext& ctx, const CityObjects& city);

}  // namespace taxi
