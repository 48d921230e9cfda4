// A developer's camera choice for looking at the city (screenshots, reviews): "foot" leaves the
// rig alone, "car" seats the player in the nearest car at the first frame so the car camera runs,
// "top" holds the main camera high above the player looking down over the streets.
// Chosen with the program's --camera (or the environment variable TAXI_CAMERA).
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

namespace taxi {

class DeveloperView : public eng::Behaviour {
public:
    std::string mode = "foot";
    void onFirstFrame() override;
    void onAfterFrame() override;

private:
    int frames_ = 0;
};

}  // namespace taxi
