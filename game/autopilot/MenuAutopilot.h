// The bot's part in the menu: after a moment it presses the start button with a finger, as a player
// would (a first run takes the free car shown). The city's bot takes over from there.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

namespace taxi {

class MenuAutopilot : public eng::Behaviour {
public:
    std::string startButtonName = "StartGame";
    float delay = 1.5f;  // seconds of looking at the menu first

    bool pressed() const { return stage_ >= 2; }

    void onFrame() override;

private:
    float waited_ = 0.0f;
    int stage_ = 0;  // 0 waiting, 1 finger down, 2 lifted
};

}  // namespace taxi
