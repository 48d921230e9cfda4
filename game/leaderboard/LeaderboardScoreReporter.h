// Sends the player's leaderboard score: the coins earned over the whole career
// (GameData.totalCoinsEarned, which spending never lowers), with the player's name and level.
// It reports after every delivery (one submit in flight at a time; deliveries meanwhile are
// folded into the next one) and at quit when the score changed since the last accepted submit.
// Lives beside the client, so it hears every scene.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Behaviour.h"
#include "game/signals/GameSignals.h"

namespace taxi::Leaderboard {

class LeaderboardScoreReporter : public eng::Behaviour {
public:
    void onEnable() override;
    void onDisable() override;
    void onAppQuit() override;

    // Submits the current score now unless nothing new is to be sent.
    void Report();
    int64_t lastAcceptedScore() const { return lastAccepted_; }
    bool inFlight() const { return inFlight_; }

    // The name as the service accepts it: control characters become spaces, at most 32 characters,
    // "Player" when nothing is left.
    static std::string SubmittableName(const std::string& name);

private:
    eng::Routine ReportAfterDelivery();
    SignalSubscriptions subs_;
    int64_t lastAccepted_ = -1;
    bool inFlight_ = false;
    bool again_ = false;
};

}  // namespace taxi::Leaderboard
