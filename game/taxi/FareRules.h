// The fare of a delivered passenger as pure functions of the trip figures and the type, in single
// precision with half-to-even rounding. PassengerSpawner gathers the figures and shows the result.
//   Fare f = computeFare(PassengerType::VIP, {300, 40, 35, 2});   // f.finalFare == 154
#pragma once

#include "game/taxi/PassengerType.h"

namespace taxi {

// Per-type fare settings (coins, except the multiplier). Girl and unknown values price as Normal.
struct FareSettings {
    float fareMultiplier = 1.0f;
    int speedBonus = 40;
    int cleanDrivingBonus = 30;
    int satisfactionBonus = 30;
    int crashPenaltyPerCrash = 15;
    int latePenalty = 10;
};
FareSettings GetPassengerFareSettings(PassengerType type);

// baseFare + floor(farePerMeter x distance), never below baseFare. A distance that is negative,
// NaN or infinite prices as a zero-length trip; a huge one saturates instead of wrapping.
int CalculateFare(float distance, int baseFare, float farePerMeter);

struct TripFigures {
    float distance = 0.0f;          // straight line, boarding point to destination, metres
    float tripDuration = 0.0f;      // seconds since boarding
    float expectedTripTime = 0.0f;  // the allowance; 0 or less (or NaN) means no limit
    int crashCount = 0;
};

struct Fare {
    int distanceFare = 0;
    int baseAmount = 0;  // fareMultiplier x distanceFare, rounded
    bool hasLimit = false;
    bool onTime = false;
    int speedBonus = 0;
    int cleanDrivingBonus = 0;
    int satisfactionBonus = 0;
    int crashPenalty = 0;
    int latePenalty = 0;
    int total = 0;
    int minimumFare = 0;  // a quarter of the base amount, rounded down
    int finalFare = 0;    // the larger of total and minimumFare
};

// A trip duration that is NaN or infinite cannot be on time (the trip is late when it has a
// limit); a negative duration counts as 0 and a negative crash count as none.
Fare computeFare(PassengerType type, const TripFigures& trip, int baseFare = 15, float farePerMeter = 0.5f);

// Flying coins for one reward line: ceil(amount / 10) clamped to minCoins..maxCoins.
int rewardCoinCount(int amount, int minCoins = 2, int maxCoins = 8);

}  // namespace taxi
