// Who this device is, for services that tell players apart without accounts.
#pragma once

#include <string>

namespace eng {

// The platform's identifier of this device for this application, or empty when it has none.
// Desktop builds have none: the machine id is private to the host and must not be sent out.
std::string platformDeviceIdentifier();
// A new random identifier from the system's entropy (not the game's seeded random source):
// 32 lower-case hexadecimal digits.
std::string randomGuidHex();

}  // namespace eng
