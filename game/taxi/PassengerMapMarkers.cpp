// Passenger and destination markers on the minimap.
#include "game/taxi/PassengerMapMarkers.h"

#include "engine/scene/SceneObject.h"
#include "game/hud/Minimap.h"
#include "game/taxi/Passenger.h"
#include "game/taxi/PassengerSpawner.h"

namespace taxi {

namespace {

// Moves the marker kept in `shown` to `wanted` (either may be null).
void follow(Minimap& map, eng::Ref<eng::SceneObject>& shown, eng::SceneObject* wanted,
            const eng::Color& color, Minimap::Kind kind) {
    // Runs every frame for both markers, so an unchanged target has to end here; otherwise the
    // marker would be removed and added again each time.
    if (shown.get() == wanted) return;
    if (eng::SceneObject* old = shown.get()) map.removeMarker(old);
    shown = wanted;
    if (wanted) map.addMarker(wanted, color, kind);
}

}  // namespace

// Without a minimap or spawner, nothing changes and the remembered markers stay as they are.
void PassengerMapMarkers::onAfterFrame() {
    Minimap* map = Minimap::Instance.get();
    PassengerSpawner* sp = spawner.get();
    if (!map || !sp) return;
    Passenger* waiting = sp->WaitingPassenger();
    // The spawner may still return a passenger whose state has moved on. Treating that one as null
    // makes follow take the marker down.
    if (waiting && waiting->currentState != Passenger::State::Waiting) waiting = nullptr;
    Passenger* riding = sp->CurrentPassenger();
    if (riding && riding->currentState != Passenger::State::InCar) riding = nullptr;
    follow(*map, passenger_, waiting ? &waiting->object() : nullptr, passengerColor,
           Minimap::Kind::Passenger);
    follow(*map, destination_, riding ? riding->destinationMarker() : nullptr, destinationColor,
           Minimap::Kind::Destination);
}

// Takes both markers off the map, then forgets them, so that follow adds them afresh once updates
// resume.
void PassengerMapMarkers::onDisable() {
    if (Minimap* map = Minimap::Instance.get()) {
        if (eng::SceneObject* p = passenger_.get()) map->removeMarker(p);
        if (eng::SceneObject* d = destination_.get()) map->removeMarker(d);
    }
    passenger_.reset();
    destination_.reset();
}

}  // namespace taxi
