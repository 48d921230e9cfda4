// On the player character: switches between walking and driving. Finds the nearest car or
// motorcycle in reach, seats the player, throws a traffic car's driver out (a theft), hands the
// touch controls and camera over, keeps the character in the seat, counts the distance driven and
// lets the player out again when the car is slow enough.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/player/CarController.h"
#include "game/player/DrivenDistance.h"

namespace eng {
class Animator;
class Button;
class CharacterCapsule;
class RigidBody;
class SceneObject;
}  // namespace eng

namespace taxi {

class PlayerMovement;
class PlayerShooting;

class EnterCar : public eng::Behaviour {
public:
    static constexpr float FlushThreshold = DrivenDistance::FlushThreshold;  // metres
    static constexpr float MaxExitSpeed = 2.0f;  // m/s at and above which leaving is refused

    // --- designer settings and scene links ---
    float detectionRange = 10.0f;
    std::string carTag = "Car";  // objects tagged "Motorcycle" are enterable too
    eng::Ref<eng::SceneObject> gun;
    eng::Ref<eng::SceneObject> OnfootControls;
    eng::Ref<eng::SceneObject> driveControls;
    eng::Ref<eng::SceneObject> carButton;    // else the object named "car"
    eng::Ref<eng::Button> findPassengerBtn;  // else the button on "FindPassengerBtn"

    // --- public state ---
    bool insideCar = false;
    bool driving = false;
    bool opening = false;
    eng::Ref<eng::SceneObject> nearestCar;
    eng::Ref<CarController> currentcar;

    // --- operations ---
    void CheckCar();
    void TryEnterNearestCar();
    void ExitCar();
    void ForceExitCarInstant();
    void AccelerateCar();
    void ReverseCar();
    void Brake();
    void IdleCar();
    void SteerLeft();
    void SteerRight();
    void ResetSteer();

    float sessionDistance() const { return distance_.sessionDistance; }
    float unflushedDistance() const { return distance_.unflushedDistance; }
    eng::SceneObject* thrownDriver() const { return driver_.get(); }

    // Index of the nearest position strictly within range (an earlier one wins a tie), or -1.
    static int PickNearest(const std::vector<eng::Vec3>& positions, const eng::Vec3& from, float range);

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void setUp();
    void enterVehicle(eng::SceneObject* vehicle);
    void reportTheft();
    void reportDistance(float metres);
    void flushDistance();
    void flushAndSave();
    void resetAnimatorToFoot();
    void setOnFoot(bool on);
    void updateCarButton();
    void placeAt(eng::SceneObject* anchor);
    eng::Routine throwOutDriver(eng::Ref<eng::SceneObject> driver, eng::Ref<eng::SceneObject> vehicle);

    bool setUpDone_ = false;
    bool reverseWired_ = false;
    eng::Ref<eng::Animator> animator_;
    eng::Ref<PlayerMovement> movement_;
    eng::Ref<eng::CharacterCapsule> capsule_;
    eng::Ref<PlayerShooting> shooting_;
    eng::Ref<eng::SceneObject> drivingPos_, enterPos_, npcPos_;
    eng::Ref<eng::SceneObject> driver_;
    eng::Ref<eng::RigidBody> vehicleBody_;
    DrivenDistance distance_;
    float carButtonTimer_ = 0.0f;
};

}  // namespace taxi
