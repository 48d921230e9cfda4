// A taxi customer at the roadside: waits a limited time for the player's car, boards it when it
// stops close by, shows its destination disc, leaves the car at the destination and walks away
// (or vanishes when its patience runs out). Decides nothing about money: it reports each turning
// point to the PassengerSpawner, which prices and pays.
//   p->Init(destination, enterCar, 45, PassengerType::Rusher, 24.4f);
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Ref.h"
#include "game/taxi/PassengerType.h"

namespace eng {
class Material;
class SceneObject;
}  // namespace eng

namespace taxi {

class EnterCar;

class Passenger : public eng::Behaviour {
public:
    using PassengerType = taxi::PassengerType;
    enum class State { Waiting = 0, InCar = 1, Delivered = 2, Expired = 3, Cancelled = 4 };

    // --- designer settings ---
    float pickupRange = 8.0f;             // metres
    float destinationRange = 5.0f;        // metres
    float exitSideOffset = 2.2f;          // metres beside the car's centre at drop-off
    float exitGroundCheckHeight = 10.0f;  // metres
    eng::LayerMask exitGroundLayer = eng::kAllLayers;
    eng::Ref<eng::SceneObject> waitingIcon;
    std::shared_ptr<eng::Material> destinationMarkerMaterial;
    eng::Ref<eng::SceneObject> destinationMarkerTemplate;

    // --- state ---
    State currentState = State::Waiting;
    PassengerType type = PassengerType::Normal;
    float expectedTripTime = 0.0f;  // seconds; 0 or less: no limit

    static constexpr float CHECK_INTERVAL = 0.3f;  // seconds between pickup tests

    void Init(const eng::Vec3& destination, EnterCar* enterCar, float maxWaitTime,
              PassengerType passengerType, float tripExpectedTime);
    void Deliver();
    void CancelRide();

    eng::Vec3 Destination() const { return _destination; }
    eng::Vec3 PickupPosition() const { return _pickupPosition; }
    float TripElapsedTime() const;
    float TripRemainingTime() const;
    float GetWaitProgress() const;
    float GetRemainingWaitTime() const;
    bool initialized() const { return _initialized; }
    eng::SceneObject* destinationMarker() const { return _destinationMarker.get(); }

    // A car the classy passengers ride in: the player's own car, not a model named "pride".
    static bool IsCarClassy(const eng::SceneObject* car);

    void onFrame() override;

private:
    void CheckForPickup();
    void RefuseRide();
    void PickUp();
    void Expire();
    eng::Routine PlayPlayerVoiceAfterDelay(std::function<void()> playVoiceAction, float delay);
    void PositionBesideCar(eng::SceneObject& car);
    void ShowDestinationMarker();
    void RemoveDestinationMarker();
    void DisableVisuals();
    void TriggerWalkAway();
    void DestroyPassenger();
    eng::SceneObject* car() const;
    void replyAfter(float delay, bool pickup);

    eng::Vec3 _destination{};
    eng::Vec3 _pickupPosition{};
    eng::Ref<EnterCar> _enterCar;
    eng::Ref<eng::SceneObject> _destinationMarker;
    float _waitTimer = 0.0f;
    float _maxWaitTime = 45.0f;
    float _checkTimer = 0.0f;
    bool _initialized = false;
    float _pickupTime = 0.0f;
};

}  // namespace taxi
