// Brake pedal press and release.
#include "game/player/MobileBrakeButton.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/EnterCar.h"

namespace taxi {

// Searched at each press and release, so the pedal needs no link to the player and does nothing
// when there is none.
EnterCar* MobileBrakeButton::playerEntry() const {
    eng::SceneObject* player = world().findWithTag("Player");
    return player ? player->getComponent<EnterCar>() : nullptr;
}

void MobileBrakeButton::onPointerDown(const eng::PointerEvent&) {
    if (EnterCar* e = playerEntry()) e->Brake();
}

void MobileBrakeButton::onPointerUp(const eng::PointerEvent&) {
    // Also clears mobileBraking, which Brake leaves set for as long as the pedal is held.
    if (EnterCar* e = playerEntry()) e->IdleCar();
}

}  // namespace taxi
