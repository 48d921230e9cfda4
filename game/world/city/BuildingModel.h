// The model of one city building in three meshes, origin on the ground under the footprint's
// centre: the shell (body, cornice, roof, shop fronts; vertex colours), the facades (one quad per
// floor and face, textured with FacadePattern) and the relief (pillars and sills standing out of
// the facades: worth drawing near the camera only). No face that can never be seen is built.
#pragma once

#include "engine/core/Random.h"
#include "engine/render/Mesh.h"
#include "game/world/city/CityLayout.h"

namespace taxi {

class BuildingModel {
public:
    eng::Mesh shell, facades, relief;

    // rnd is the building's own random source; it is drawn in a fixed order (glass tint, each
    // shop's awning, the roof units) so that a seed always gives the same looks.
    static BuildingModel build(const CityBuilding& b, eng::Random& rnd, bool shops);

private:
    void face(const eng::Vec3& n, float half, float width, float height, const eng::Color& body,
              const eng::Color& wall, int tint, eng::Random& rnd, bool shopFront);
};

}  // namespace taxi
