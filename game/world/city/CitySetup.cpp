// The city in a scene.
#include "game/world/city/CitySetup.h"

#include "game/common/InstallContext.h"

namespace taxi {

// Builds the city in the context's scene first and only then copies the resulting objects into the
// context, from where later installs pick them up.
CityObjects addCity(InstallContext& ctx, const CityLayout& layout, const CityBuilder::Options& options) {
    CityObjects city = CityBuilder::build(ctx.scene, layout, options);
    putCityInContext(ctx, city);
    return city;
}

// Builds nothing itself and overwrites these fields on each call, so it has to run after the
// build.
void putCityInContext(InstallContext& ctx, const CityObjects& city) {
    ctx.cityRoot = city.root;
    ctx.waypointRoot = city.waypointRoot;
    ctx.pedestrianWaypoints = city.pedestrianWaypoints;
    ctx.garage = city.garage;
    ctx.garageDoor = city.garageDoor;
    ctx.garageSafeZone = city.garageSafeZone;
    ctx.policeStation = city.policeStation;
    ctx.policeStationSpawn = city.policeStationSpawn;
    ctx.playerCarSpawn = city.playerCarSpawn;
    ctx.playerFootSpawn = city.playerFootSpawn;
}

}  // namespace taxi
