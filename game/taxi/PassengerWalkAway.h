// After a ride (delivered or cancelled): the figure shows again, pauses, then walks to random
// nearby points on the navigation mesh for a few seconds and is removed.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Animator;
class NavAgent;
}  // namespace eng

namespace taxi {

class PassengerWalkAway : public eng::Behaviour {
public:
    float delayBeforeWalk = 1.5f;  // seconds
    float walkDuration = 8.0f;     // seconds
    float walkRadius = 15.0f;      // metres
    float walkSpeed = 1.2f;        // metres per second
    eng::Ref<eng::Animator> animator;
    std::string speedParameter = "speed";

    // Starts walking away; a second call does nothing.
    void Activate();
    bool activated() const { return _activated; }

    void onCreate() override;

private:
    eng::Routine WalkAwayRoutine();
    eng::Vec3 GetRandomDestination();
    void ShowVisuals(bool show);
    void setSpeed(float v);

    eng::Ref<eng::NavAgent> _agent;
    bool _activated = false;
};

}  // namespace taxi
