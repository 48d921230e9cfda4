// Driving behaviours on car bodies.
#include "game/player/CarDrivingSetup.h"

#include <string>

#include "engine/physics/Wheel.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "game/common/GameLayers.h"
#include "game/common/InstallContext.h"
#include "game/player/BrakeLightController.h"
#include "game/player/CarController.h"

namespace taxi {

// Equips car bodies with a controller and brake lights and fills both from the car's handling
// data. The version for a single car links wheels and wheel models by the names of its child
// objects. The version for the context applies it to the garage, traffic and police templates that
// have a body.
CarController* addCarDriving(eng::SceneObject& car, const CarHandling& handling) {
    auto* cc = car.addComponent<CarController>();
    cc->driveType = handling.driveType;
    cc->acceleration = handling.acceleration;
    cc->maxSpeed = handling.maxSpeed;
    cc->steeringAngle = handling.steeringAngle;
    cc->brakeForce = handling.brakeForce;
    // Rescue landings only on streets and blocks, never on a roof.
    cc->teleportGroundLayer = eng::layerBit(GameLayers::Ground);
    // This array, the models and the names run in step: index i is the same corner in all three,
    // so a change of order must be made in each.
    eng::Ref<eng::Wheel>* wheels[] = {&cc->frontLeftWheel, &cc->frontRightWheel, &cc->rearLeftWheel,
                                      &cc->rearRightWheel};
    eng::Ref<eng::SceneObject>* models[] = {&cc->frontLeftTransform, &cc->frontRightTransform,
                                            &cc->rearLeftTransform, &cc->rearRightTransform};
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        // A missing wheel object leaves its link empty; the controller searches for missing wheels
        // in its first frame.
        if (eng::SceneObject* w = car.find(names[i])) *wheels[i] = w->getComponent<eng::Wheel>();
        *models[i] = car.find(std::string(names[i]) + "_Model");
    }

    auto* brake = car.addComponent<BrakeLightController>();
    brake->brakeOnIntensity = 2.5f;  // a glow on the road behind, not a red floodlight
    brake->lightRange = 5.0f;
    brake->leftOffset = handling.brakeLightLeft;
    brake->rightOffset = handling.brakeLightRight;
    return cc;
}

// Adds components without looking for existing ones, so it belongs in a single pass over the
// templates.
void addCarDriving(InstallContext& ctx) {
    for (const CarTemplate& t : ctx.garageCars)
        if (t.body) addCarDriving(*t.body, t.driving);
    for (const CarTemplate& t : ctx.trafficCars)
        if (t.body) addCarDriving(*t.body, t.driving);
    if (ctx.policeCar.body) addCarDriving(*ctx.policeCar.body, ctx.policeCar.driving);
}

}  // namespace taxi
