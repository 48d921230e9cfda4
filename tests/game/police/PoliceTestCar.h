// A police car body for tests and benchmarks: the traffic test car's body and wheels without a
// driver, on the "Police" layer, with an empty "LightBar".
#pragma once

#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"

namespace taxi::test {

// The traffic test car's body and wheels without a driver, on the "Police" layer.
inline eng::SceneObject* makePoliceCarBody(eng::World& w, const std::string& name) {
    eng::SceneObject* car = w.createObject(name);
    car->tag = "Car";
    car->layer = GameLayers::Police;
    auto* rb = car->addComponent<eng::RigidBody>();
    rb->setMass(1400.0f);
    rb->setAngularDrag(0.05f);
    auto* box = car->addComponent<eng::BoxCollider>();
    box->setSize({1.8f, 1.2f, 4.2f});
    box->setCenter({0.0f, 0.9f, 0.0f});
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    const eng::Vec3 at[4] = {
        {-0.8f, 0.56f, 1.35f}, {0.8f, 0.56f, 1.35f}, {-0.8f, 0.56f, -1.35f}, {0.8f, 0.56f, -1.35f}};
    for (int i = 0; i < 4; ++i) {
        eng::SceneObject* wo = w.createObject(names[i], car);
        wo->setLocalPosition(at[i]);
        wo->layer = GameLayers::Police;
        wo->addComponent<eng::Wheel>();
    }
    eng::SceneObject* bar = w.createObject("LightBar", car);
    bar->setLocalPosition({0, 1.6f, 0});
    return car;
}

}  // namespace taxi::test
