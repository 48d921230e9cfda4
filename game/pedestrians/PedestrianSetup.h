// Puts pedestrians into a scene: the reactive pedestrians with their spawner, the city walkers with
// theirs, or both (then the walker spawner switches the reactive one off, as it does in any scene).
//   taxi::addPedestrians(ctx, CityPedestrians::Walkers);
#pragma once

#include <vector>

namespace eng {
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

struct InstallContext;
class CityWalkerSpawner;
class PedestrianSpawner;

enum class CityPedestrians { None, Walkers, Reactive, Both };

struct PedestrianObjects {
    PedestrianSpawner* reactive = nullptr;
    CityWalkerSpawner* walkers = nullptr;
};

// Gives each body-only template a Pedestrians behaviour (animator, ragdoll root, blood effect) and
// creates "PedestrianSpawner".
PedestrianSpawner* addPedestrians(eng::Scene& scene, const std::vector<eng::SceneObject*>& templates,
                                  eng::SceneObject* player, eng::SceneObject* bloodSplash = nullptr,
                                  int maxPedestrians = 20);

// Gives each body-only template a CityWalker and creates "CityWalkerSpawner".
CityWalkerSpawner* addCityWalkers(eng::Scene& scene, const std::vector<eng::SceneObject*>& templates,
                                  eng::SceneObject* player, int maxWalkers = 15);

// The scene's pedestrians of the chosen kind, from the context's templates, round its player.
PedestrianObjects addPedestrians(InstallContext& ctx, CityPedestrians kind);

}  // namespace taxi
