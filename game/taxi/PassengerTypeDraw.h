// The level-weighted choice of a passenger's type, as pure functions of the level and one uniform
// draw in 0..1 (single precision). Suspicious passengers come from level 3, VIPs from level 5;
// Girl is never drawn.
//   PassengerType t = pickPassengerType(level, rng.value());
#pragma once

#include "game/taxi/PassengerType.h"

namespace taxi {

struct PassengerTypeWeights {
    float normal = 0, rusher = 0, impatient = 0, suspicious = 0, vip = 0;
    float sum() const { return normal + rusher + impatient + suspicious + vip; }
};

PassengerTypeWeights passengerTypeWeights(int level);

// r scaled by the weights' sum, then the weights subtracted in the order Normal, Rusher,
// Impatient, Suspicious, VIP: the first that takes it below 0 is chosen, VIP when none does.
PassengerType pickPassengerType(int level, float r);

// The trip allowance: straight-line metres x 0.125 x 1.3 x the type's factor.
float expectedTripTime(float distance, PassengerType type, float rusherTimeMultiplier = 0.75f,
                       float vipTimeMultiplier = 0.9f);

}  // namespace taxi
