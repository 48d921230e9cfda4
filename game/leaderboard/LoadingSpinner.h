// A small turning mark shown while its leaderboard screen waits for the service.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace taxi::Leaderboard {

class LeaderboardPanel;

class LoadingSpinner : public eng::Behaviour {
public:
    eng::Ref<LeaderboardPanel> panel;
    float degreesPerSecond = 270.0f;

    void onFrame() override;
};

}  // namespace taxi::Leaderboard
