/*
 * Makes a random 32-digit hexadecimal identifier from four draws of the system's random device,
 * and reports no platform identifier.
 */
#include "engine/platform/DeviceIdentity.h"

#include <random>

namespace eng {

std::string platformDeviceIdentifier() { return {}; }

std::string randomGuidHex() {
    std::random_device rd;
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        // Each draw gives 32 bits, written lowest nibble first: 0x1234abcd is appended as
        // "dcba4321".
        uint32_t v = rd();
        for (int k = 0; k < 8; ++k, v >>= 4) out.push_back(kHex[v & 0xF]);
    }
    return out;
}

}  // namespace eng
