// Puts the walkers' barriers round the road loop into a scene, for a city with city walkers:
// invisible boxes on the layer no default query sees, which touch nothing but the walkers.
//   addWalkerBarriers(ctx, layout);
#pragma once

namespace eng {
class SceneObject;
}

namespace taxi {

struct InstallContext;
class CityLayout;

// "WalkerBarriers" under the city's root (or at the top of the scene), one child a box.
eng::SceneObject* addWalkerBarriers(InstallContext& ctx, const CityLayout& layout);

}  // namespace taxi
