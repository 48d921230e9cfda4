// Template objects of the city, built from primitives and kept out of play (markAsTemplate) to be
// cloned with world.instantiate: the garage cars, traffic cars, the police car, and the figures
// (pedestrians, walkers, passengers, seated drivers, the player).
//
// Bodies only (meshes, colliders, anchors): the behaviours come from their subsystems' installs.
// A car: root tagged "Car" with a RigidBody, a body collider, four Wheels on children "WheelFL",
// "WheelFR", "WheelRL", "WheelRR" with models "WheelFL_Model"..., and the anchors "EnterPosition",
// "DrivingPosition", "ExitPosition", "EnterPositionNPC", "door" (with its swing animation) and, on the garage
// cars, "ArrowIndicator". A figure: root, "Body" (Animator, torso, hit collider tagged "npc") with "Head"
// (tagged "npc_head"), "ArmL", "ArmR", "LegL", "LegR"; the player's figure holds "Gun" with its "Muzzle".
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/common/CarHandling.h"
#include "game/world/city/ModelKit.h"

namespace eng {
class Animator;
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

struct InstallContext;

class Templates {
public:
    // A drivable car: looks, handling and the garage's offer.
    struct CarSpec {
        std::string name;
        ModelKit::CarLook look;
        float mass = 1250.0f;          // kg
        float acceleration = 1000.0f;  // motor torque per unit of throttle
        float maxSpeed = 50.0f;        // m/s
        float steeringAngle = 30.0f;   // degrees
        float brakeForce = 3000.0f;
        DriveType driveType = DriveType::RearWheelDrive;
        // The garage's offer; its stat bars come from the driving settings above (CarStats).
        std::string description;  // Persian
        int coinPrice = 0;
        int requiredLevel = 1;
    };

    enum class FigureKind { Player, Pedestrian, Walker, Passenger, Driver };
    struct FigureLook {
        eng::Color shirt{0.2f, 0.4f, 0.7f, 1};
        eng::Color trousers{0.2f, 0.2f, 0.25f, 1};
        eng::Color skin{0.86f, 0.68f, 0.55f, 1};
        eng::Color hair{0.15f, 0.1f, 0.07f, 1};
        eng::Color shoes{0.1f, 0.1f, 0.1f, 1};
    };

    // The garage's cars: at least three, the first free; one of them has "Pride" in its name.
    static const std::vector<CarSpec>& garageCarSpecs();
    static const std::vector<CarSpec>& trafficCarSpecs();
    static CarSpec policeCarSpec();

    // What the car's driving behaviour needs of a body: its handling and the rear lamp positions.
    static CarHandling handling(const CarSpec& carSpec);

    static eng::SceneObject* garageCar(eng::Scene& scene, int index);
    static eng::SceneObject* trafficCar(eng::Scene& scene, int index);
    static eng::SceneObject* policeCar(eng::Scene& scene);
    // The player's figure (layer Player) with the gun in the right hand.
    static eng::SceneObject* playerFigure(eng::Scene& scene);
    static eng::SceneObject* pedestrian(eng::Scene& scene, int variant);
    static eng::SceneObject* walker(eng::Scene& scene, int variant);
    static eng::SceneObject* passenger(eng::Scene& scene, int variant);
    static eng::SceneObject* driver(eng::Scene& scene, int variant);

    // A car object in play (not a template), as the templates are built.
    static eng::SceneObject* buildCar(eng::Scene& scene, const CarSpec& carSpec,
                                      eng::SceneObject* parent = nullptr);
    // A figure in play (not a template).
    static eng::SceneObject* buildFigure(eng::Scene& scene, const std::string& name, FigureKind kind,
                                         const FigureLook& look, eng::SceneObject* parent = nullptr);
    static FigureLook figureLook(int variant);

    // Animator set-ups: the player's (locomotion, seats, aiming layer) and the city people's.
    static void setUpPlayerAnimator(eng::Animator& a);
    static void setUpNpcAnimator(eng::Animator& a, bool seated);
};

// Builds every template of the city (garage, traffic and police cars with their driving specs,
// the player's figure, seated drivers, pedestrians, walkers, passengers) into the context.
void addTemplates(InstallContext& ctx);

}  // namespace taxi
