// The chosen car by the garage.
#include "game/menus/SelectedCarSpawner.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/progress/GameManager.h"
#include "game/traffic/CarAI.h"

namespace taxi {

// Turns the stored garage choice into one car in the world. The name comes from the game record
// first and from the preference store second, and an empty name means a start on foot. A name
// found in carNames picks the template, otherwise the stored index does; the instance then gets
// the player's components and loses its traffic driver. The placeholder goes on both of these
// paths, while the early returns for an empty list or an unset template leave it standing.
eng::SceneObject* SelectedCarSpawner::SpawnSelectedCar() {
    if (carTemplates.empty()) {
        eng::log::warning("SelectedCarSpawner: the car template list is empty");
        return nullptr;
    }
    std::string name;
    if (GameManager* gm = GameManager::Instance.get(); gm && gm->Data) name = gm->Data->selectedCar;
    auto& prefs = eng::PreferenceStore::instance();
    if (name.empty()) name = prefs.getString("SelectedCarName", "");
    eng::SceneObject* car = nullptr;
    if (name.empty()) {
        eng::log::info("SelectedCarSpawner: پلیر ماشین انتخابشده نداره → شروع پیاده (بدون اسپاون ماشین).");
    } else {
        int index = prefs.getInt(selectedCarKey, 0);
        // A position in carNames is used directly as a position in carTemplates, so the lookup
        // needs two lists of equal length.
        if (!carNames.empty() && carNames.size() == carTemplates.size()) {
            auto it = std::find(carNames.begin(), carNames.end(), name);
            if (it != carNames.end()) index = static_cast<int>(it - carNames.begin());
        }
        // With 3 templates a stored index of 7 becomes 2 and -1 becomes 0.
        index = std::clamp(index, 0, static_cast<int>(carTemplates.size()) - 1);
        eng::SceneObject* tpl = carTemplates[static_cast<size_t>(index)].get();
        if (!tpl) {
            eng::log::warning("SelectedCarSpawner: قالب ماشین شماره " + std::to_string(index) +
                              " تنظیم نشده!");
            return nullptr;
        }
        const eng::SceneObject* at = spawnPoint ? spawnPoint.get() : &object();
        car = world().instantiate(*tpl, at->position(), at->rotation());
        car->name = tpl->name;
        if (!car->getComponent<PlayerOwnedCar>()) car->addComponent<PlayerOwnedCar>();
        if (!car->getComponent<CarCrashDetector>()) car->addComponent<CarCrashDetector>();
        if (auto* ai = car->getComponent<CarAI>()) {
            ai->setEnabled(false);
            world().destroy(ai);
        }
        spawned_ = eng::Ref<eng::SceneObject>(car);
    }
    if (placeholder) world().destroy(placeholder.get());
    return car;
}

}  // namespace taxi
