// What the taxi service asks of the voices, implemented by the audio behaviours where they exist:
// a passenger's own lines (on the passenger object) and the driver's replies (on the player
// object). Both are found by component lookup; without them the ride is silent.
#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace taxi {

class PassengerVoice {
public:
    virtual ~PassengerVoice() = default;
    // Each returns the length in seconds of the line it started (0 when none), heard at `at`.
    virtual float PlayPickupVoice(std::optional<eng::Vec3> at) = 0;
    virtual float PlayArrivalVoice(std::optional<eng::Vec3> at) = 0;
    // Has its own cool-down.
    virtual void PlayRefusalVoice() = 0;
};

class PassengerReplyVoice {
public:
    virtual ~PassengerReplyVoice() = default;
    virtual void PlayPassengerPickupVoice() = 0;
    virtual void PlayPassengerDeliverVoice() = 0;
};

}  // namespace taxi
