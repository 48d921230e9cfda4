// The garage clears the wanted level.
#include "game/police/GarageSafeZone.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneObject.h"
#include "game/player/EnterCar.h"
#include "game/police/WantedSystem.h"
#include "game/progress/GameManager.h"

namespace taxi {

bool GarageSafeZone::IsPlayerOrPlayersCar(const eng::SceneObject& o, const eng::SceneObject* player) {
    // With no known player the tag alone decides, so a car is then refused.
    if (!player) return o.compareTag("Player");
    if (o.isChildOf(player)) return true;
    const auto* enter = player->getComponent<EnterCar>();
    // nearestCar counts only while the player drives or sits inside; otherwise a car merely
    // standing near the player would pass.
    const eng::SceneObject* car =
        enter && (enter->driving || enter->insideCar) ? enter->nearestCar.get() : nullptr;
    return car && o.isChildOf(car);
}

void GarageSafeZone::onTriggerEnter(eng::Collider& other) {
    const eng::SceneObject& o = other.object();
    if (!o.compareTag("Player") && !o.compareTag("Car")) return;
    WantedSystem* ws = WantedSystem::Instance.get();
    if (!ws || !IsPlayerOrPlayersCar(o, ws->player.get())) return;
    // Entering again at level 0 counts no second escape. The escape is reported while the wanted
    // level is still above zero, then the level is cleared.
    if (ws->wantedLevel > 0) {
        if (GameManager* gm = GameManager::Instance.get()) gm->EscapePolice();
        ws->SetWantedLevel(0);
    }
    eng::log::info("GarageSafeZone: Wanted cleared - player entered garage");
}

}  // namespace taxi
