// The city's side of the garage: on the first frame it creates the car chosen in the garage as
// the player's own car (PlayerOwnedCar, CarCrashDetector, no traffic driver), or lets the player
// start on foot when no car was chosen; then the placeholder goes.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class SelectedCarSpawner : public eng::Behaviour {
public:
    std::vector<eng::Ref<eng::SceneObject>> carTemplates;
    eng::Ref<eng::SceneObject> spawnPoint;   // the spawner's own place when unset
    eng::Ref<eng::SceneObject> placeholder;  // removed once the spawner has run
    std::string selectedCarKey = "SelectedCar";
    std::vector<std::string> carNames;  // parallel to carTemplates; may be empty

    void onFirstFrame() override { SpawnSelectedCar(); }
    // The car made (null when none was).
    eng::SceneObject* SpawnSelectedCar();
    eng::SceneObject* spawned() const { return spawned_.get(); }

private:
    eng::Ref<eng::SceneObject> spawned_;
};

}  // namespace taxi
