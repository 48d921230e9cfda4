// Answers the game's popup requests with UIAnimator's bounce, so that controls shown by player
// control bounce in without that code knowing the animation kit.
#pragma once

#include "engine/scene/Behaviour.h"
#include "game/signals/GameSignals.h"

namespace taxi {

class PopupBounceListener : public eng::Behaviour {
public:
    void onEnable() override;
    void onDisable() override;

private:
    SignalSubscriptions subs_;
};

}  // namespace taxi
