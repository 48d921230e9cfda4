// Brake lights that follow the brake torque on the car's wheels.
#include "game/player/BrakeLightController.h"

#include "engine/physics/Wheel.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/player/CarController.h"
#include "game/player/TrafficDriverLink.h"

namespace taxi {

// Lights two point lights while a wheel of the car brakes harder than a threshold. The car and
// driver components are looked up at creation and, if still absent, again on the first frame,
// which also makes missing lights and puts both out. Each later frame works out whether the car
// brakes and touches the lights only when that differs from lit_.
void BrakeLightController::onCreate() {
    car_ = object().getComponent<CarController>();
    traffic_ = object().getComponent<TrafficDriverLink>();
}

eng::Light* BrakeLightController::makeLight(const char* name, const eng::Vec3& offset) {
    // The light is a child of the car, so the offset is in the car's own axes and moves with it.
    eng::SceneObject* o = world().createObject(name, &object());
    o->setLocalPosition(offset);
    return o->addComponent<eng::Light>();
}

void BrakeLightController::onFirstFrame() {
    // Components added after this one on the same car are found here.
    if (!car_) car_ = object().getComponent<CarController>();
    if (!traffic_) traffic_ = object().getComponent<TrafficDriverLink>();
    if (!brakeLightLeft) brakeLightLeft = makeLight("BrakeLightLeft", leftOffset);
    if (!brakeLightRight) brakeLightRight = makeLight("BrakeLightRight", rightOffset);
    // Lights assigned beforehand get the same settings as the ones made here.
    for (eng::Light* l : {brakeLightLeft.get(), brakeLightRight.get()}) {
        l->type = eng::LightType::Point;
        l->color = brakeOnColor;
        l->intensity = brakeOnIntensity;
        l->range = lightRange;
        l->shadows = false;
    }
    // The flag and the lights must start out agreeing: onFrame acts only on a change, so a light
    // left on here would stay lit until a first braking had ended.
    lit_ = false;
    setLights(false);
}

void BrakeLightController::onFrame() {
    bool braking = false;
    if (CarController* c = car_.get())
        for (eng::Wheel* w : c->wheels())
            if (w->brakeTorque > brakeThreshold) braking = true;
    // The driver is asked only if no wheel of a CarController brakes.
    if (!braking)
        if (TrafficDriverLink* t = traffic_.get()) braking = t->TrafficWheelsBraking(brakeThreshold);
    if (braking != lit_) {
        lit_ = braking;
        setLights(braking);
    }
}

void BrakeLightController::setLights(bool on) {
    if (auto* l = brakeLightLeft.get()) l->setEnabled(on);
    if (auto* l = brakeLightRight.get()) l->setEnabled(on);
}

}  // namespace taxi
