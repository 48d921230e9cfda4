// Counts the hard collisions of a car for the fare and reports ramming a police car as a crime.
// Stays on a car once added, so a car the player has left still reports police hits.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace taxi {

class PlayerVoiceLink;

class CarCrashDetector : public eng::Behaviour {
public:
    float minCrashForce = 5.0f;  // relative speed, m/s
    float crashCooldown = 0.5f;  // s
    std::string policeLayerName = "Police";
    float minPoliceHitForce = 3.0f;  // m/s
    int policeHitWantedStars = 1;
    float policeHitCooldown = 3.0f;  // s

    int crashCount = 0;

    void ResetCrashes() { crashCount = 0; }

    // One collision at this relative speed with other (tagged and layered) at game time now.
    void HandleCollision(float relativeSpeed, const std::string& otherTag, int otherLayer, float now);

    void onFirstFrame() override;
    void onCollisionBegin(const eng::Collision& c) override;

private:
    void tryPoliceHit(float relativeSpeed, int otherLayer, float now);

    float lastCrashTime_ = -999.0f;
    float lastPoliceHitTime_ = -999.0f;
    eng::Ref<PlayerVoiceLink> voice_;
};

}  // namespace taxi
