// City layout to minimap picture.
#include "game/world/city/CityMinimap.h"

namespace taxi {

namespace {
// Flattens a layout's ground rectangles into one minimap picture, changing each pair of corners
// into a minimum corner plus width and depth.
eng::Rect toRect(const CityRect& r) { return {r.minX, r.minZ, r.maxX - r.minX, r.maxZ - r.minZ}; }
}  // namespace

MinimapPicture cityMinimapPicture(const CityLayout& layout) {
    MinimapPicture p;
    p.bounds = toRect(layout.bounds);
    for (const CityBlock& b : layout.blocks) p.blocks.push_back(toRect(b.outer));
    for (const CityBuilding& b : layout.buildings) p.buildings.push_back(toRect(b.footprint));
    for (const CityRect& r : layout.carriageways) p.roads.push_back(toRect(r));
    // Junction squares go in with the roads, since a street's carriageway covers only the stretch
    // between two junctions.
    for (const CityJunction& j : layout.junctions) p.roads.push_back(toRect(j.area));
    return p;
}

}  // namespace taxi
