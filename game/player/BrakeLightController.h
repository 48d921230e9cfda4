// Two red lights at the rear of a car that light while its wheels brake; works on the player's
// car (CarController) and on traffic cars (their driver), and makes the lights when none are set.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Light;
}

namespace taxi {

class CarController;
class TrafficDriverLink;

class BrakeLightController : public eng::Behaviour {
public:
    eng::Ref<eng::Light> brakeLightLeft, brakeLightRight;  // may be left empty
    eng::Color brakeOnColor{1.0f, 0.05f, 0.05f, 1.0f};
    float brakeOnIntensity = 5.0f;
    float lightRange = 8.0f;
    eng::Vec3 leftOffset{-0.4f, 0.3f, -1.9f};
    eng::Vec3 rightOffset{0.4f, 0.3f, -1.9f};
    float brakeThreshold = 10.0f;  // brake torque

    bool lit() const { return lit_; }

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    eng::Light* makeLight(const char* name, const eng::Vec3& offset);
    void setLights(bool on);

    eng::Ref<CarController> car_;
    eng::Ref<TrafficDriverLink> traffic_;
    bool lit_ = false;
};

}  // namespace taxi
