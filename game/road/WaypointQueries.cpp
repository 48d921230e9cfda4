// Waypoint order numbers from object names.
#include "game/road/WaypointQueries.h"

#include <charconv>
#include <string>

namespace taxi::waypoints {

// Gathers the digits after the first '(' into one string and parses them together, with 0 as the
// answer when that fails.
int32_t GetNumber(std::string_view name) {
    std::string digits;
    bool collecting = false;
    for (char c : name) {
        // A ')' before any '(' ends the scan as well, so "a) (5)" gives 0.
        if (c == ')') break;
        if (c == '(') {
            collecting = true;
            continue;
        }
        if (collecting && c >= '0' && c <= '9') digits.push_back(c);
    }
    if (digits.empty()) return 0;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
    return value;
}

}  // namespace taxi::waypoints
