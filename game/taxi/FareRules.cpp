// Fare arithmetic: float where the result depends on it, saturating integer sums.
#include "game/taxi/FareRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Rounding.h"

namespace taxi {

namespace {

// Prices a delivered trip. computeFare looks up the settings of the passenger type, gets a
// distance fare from CalculateFare, scales it, adds bonuses and takes off penalties, and keeps the
// result from falling under a quarter of the scaled amount. Sums are made in 64 bits and narrowed
// by saturate, so large values stop at the int limits. No state is kept between calls.
constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kIntMin = std::numeric_limits<int>::min();

int saturate(int64_t v) { return static_cast<int>(std::clamp(v, kIntMin, kIntMax)); }

// floor of a float to an int, saturating; NaN gives 0.
int floorToInt(float v) {
    if (std::isnan(v)) return 0;
    const float f = std::floor(v);
    // The limit is 2 to the power 31, which a float holds exactly, unlike the largest int. Testing
    // before the cast matters because casting an out-of-range float is undefined.
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

}  // namespace

std::string passengerTypeName(PassengerType t) {
    switch (t) {
        case PassengerType::Normal:
            return "Normal";
        case PassengerType::Rusher:
            return "Rusher";
        case PassengerType::Impatient:
            return "Impatient";
        case PassengerType::VIP:
            return "VIP";
        case PassengerType::Suspicious:
            return "Suspicious";
        case PassengerType::Girl:
            return "Girl";
    }
    // A value without a case above is named by its number.
    return std::to_string(static_cast<int>(t));
}

FareSettings GetPassengerFareSettings(PassengerType type) {
    switch (type) {
        case PassengerType::Rusher:
            return {1.2f, 60, 30, 30, 15, 25};
        case PassengerType::Impatient:
            return {1.1f, 40, 45, 45, 30, 10};
        case PassengerType::VIP:
            return {1.6f, 80, 60, 70, 40, 30};
        case PassengerType::Suspicious:
            return {1.4f, 50, 40, 40, 25, 20};
        default:
            return {};
    }
}

int CalculateFare(float distance, int baseFare, float farePerMeter) {
    if (!std::isfinite(distance) || distance < 0.0f) distance = 0.0f;
    const float perMeter = farePerMeter * distance;  // single precision decides the floor
    const int fare = saturate(static_cast<int64_t>(baseFare) + floorToInt(perMeter));
    // A negative farePerMeter would pull the fare under baseFare; the maximum prevents that.
    return std::max(fare, baseFare);
}

Fare computeFare(PassengerType type, const TripFigures& trip, int baseFare, float farePerMeter) {
    const FareSettings s = GetPassengerFareSettings(type);
    Fare f;
    f.distanceFare = CalculateFare(trip.distance, baseFare, farePerMeter);
    const float base = s.fareMultiplier * static_cast<float>(f.distanceFare);
    f.baseAmount = eng::roundHalfEven(base);

    float duration = trip.tripDuration;
    // NaN passes this comparison unchanged and is caught by the isfinite test below.
    if (duration < 0.0f) duration = 0.0f;
    const int crashes = std::max(trip.crashCount, 0);
    f.hasLimit = trip.expectedTripTime > 0.0f;
    f.onTime = f.hasLimit && std::isfinite(duration) && duration <= trip.expectedTripTime;

    f.speedBonus = f.onTime ? s.speedBonus : 0;
    f.cleanDrivingBonus = crashes == 0 ? s.cleanDrivingBonus : 0;
    f.satisfactionBonus = f.onTime && crashes == 0 ? s.satisfactionBonus : 0;
    f.crashPenalty = saturate(static_cast<int64_t>(crashes) * s.crashPenaltyPerCrash);
    f.latePenalty = f.hasLimit && !f.onTime ? s.latePenalty : 0;

    // A VIP with 300 m, 40 s against 35 allowed and 2 crashes, at the default rates: 15 + 150 =
    // 165, times 1.6 is 264, less 80 for crashes and 30 for lateness gives 154.
    const int64_t total = static_cast<int64_t>(f.baseAmount) + f.speedBonus + f.cleanDrivingBonus +
                          f.satisfactionBonus - f.crashPenalty - f.latePenalty;
    f.total = saturate(total);
    f.minimumFare = floorToInt(static_cast<float>(f.baseAmount) * 0.25f);
    // A Normal trip of 0 m with 5 crashes and no limit totals 15 - 75 = -60, so the minimum of 3
    // is paid.
    f.finalFare = std::max(f.total, f.minimumFare);
    return f;
}

int rewardCoinCount(int amount, int minCoins, int maxCoins) {
    // ceil(amount / 10) without the float detour; amounts are positive where coins fly.
    const int64_t a = amount;
    // Division truncates toward zero, which is already the ceiling for negative amounts: -15 gives
    // -1, while 41 needs the added 9 to give 5.
    const int64_t n = a > 0 ? (a + 9) / 10 : a / 10;
    return static_cast<int>(std::clamp<int64_t>(n, minCoins, std::max(minCoins, maxCoins)));
}

}  // namespace taxi
