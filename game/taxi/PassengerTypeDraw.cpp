// Type weights by level and the trip allowance.
#include "game/taxi/PassengerTypeDraw.h"

#include <algorithm>

namespace taxi {

// Turns a level into a passenger type and a trip distance into a time allowance. The draw works
// its weights out from the level on each call and keeps no state, so equal inputs give equal
// results.
PassengerTypeWeights passengerTypeWeights(int level) {
    const float L = static_cast<float>(level);
    PassengerTypeWeights w;
    w.normal = std::max(60.0f - 3.0f * L, 10.0f);
    w.rusher = std::min(10.0f + 2.0f * L, 40.0f);
    w.impatient = std::min(10.0f + 1.5f * L, 30.0f);
    w.suspicious = level < 3 ? 0.0f : std::min(2.0f * (L - 2.0f), 20.0f);
    w.vip = level < 5 ? 0.0f : std::min(3.0f * (L - 4.0f), 25.0f);
    return w;
}

PassengerType pickPassengerType(int level, float r) {
    const PassengerTypeWeights w = passengerTypeWeights(level);
    // Level 5 gives the weights 45, 20, 17.5, 6 and 3, sum 91.5; r = 0.5 starts at 45.75, Normal
    // leaves 0.75 and Rusher takes it below 0.
    float left = r * w.sum();
    const std::pair<float, PassengerType> order[] = {{w.normal, PassengerType::Normal},
                                                     {w.rusher, PassengerType::Rusher},
                                                     {w.impatient, PassengerType::Impatient},
                                                     {w.suspicious, PassengerType::Suspicious}};
    for (const auto& [weight, type] : order) {
        left -= weight;
        // Strict, so a type with weight 0 cannot be chosen here.
        if (left < 0.0f) return type;
    }
    return PassengerType::VIP;
}

float expectedTripTime(float distance, PassengerType type, float rusherTimeMultiplier,
                       float vipTimeMultiplier) {
    float factor = 1.0f;
    if (type == PassengerType::VIP) factor = vipTimeMultiplier;
    if (type == PassengerType::Rusher) factor = rusherTimeMultiplier;
    // 400 m gives 65 at factor 1 and 48.75 for a Rusher at the default 0.75.
    return distance * 0.125f * 1.3f * factor;
}

}  // namespace taxi
