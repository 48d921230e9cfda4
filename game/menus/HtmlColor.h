// Colours written as HTML colour strings: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name
// ("red", "orange", "lightblue", ...; case does not matter).
//   eng::Color c;  if (parseHtmlColor("#FF9800", c)) ...
#pragma once

#include <string_view>

#include "engine/core/Math.h"

namespace taxi {

// False, leaving out unchanged, for anything else.
bool parseHtmlColor(std::string_view text, eng::Color& out);

}  // namespace taxi
