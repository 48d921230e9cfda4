// The objects every scene needs once per run (save store, game manager, sound manager): created by
// the first scene that is built and kept across scene loads afterwards.
#pragma once

namespace eng {
class Scene;
}

namespace taxi {

void ensurePersistentServices(eng::Scene& scene);

}  // namespace taxi
