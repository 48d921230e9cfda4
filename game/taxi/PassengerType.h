// The kinds of taxi customer. The names also appear in the delivery log line.
#pragma once

#include <string>

namespace taxi {

enum class PassengerType { Normal = 0, Rusher = 1, Impatient = 2, VIP = 3, Suspicious = 4, Girl = 5 };

// "Normal", "Rusher", ...; the number for a value outside the list.
std::string passengerTypeName(PassengerType t);

}  // namespace taxi
