// A finger held on one of the HUD's on-screen buttons through the scripted input, as a player on a
// touch screen holds the gas pedal or a steering arrow. The button is found by its path below the
// canvas; while it is not on screen (the driving controls hide on foot) no finger goes down.
//   TouchButton gas(72, "mobileControls/drive/gas");
//   gas.hold(input, world, wantFullThrottle);
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Ref.h"

namespace eng {
class ScriptedInput;
class SceneObject;
class World;
}  // namespace eng

namespace taxi {

class TouchButton {
public:
    TouchButton(int64_t finger, std::string path) : finger_(finger), path_(std::move(path)) {}

    // Puts the finger down on the button (on its centre) or lifts it; only changes are sent.
    void hold(eng::ScriptedInput& in, eng::World& world, bool on);
    bool held() const { return held_; }

private:
    int64_t finger_;
    std::string path_;
    eng::Ref<eng::SceneObject> button_;
    bool held_ = false;
};

}  // namespace taxi
