// Easing curves: the standard Penner set (in, out, in-out of quad..bounce) plus linear.
//   float e = eng::ease(Ease::OutBack, 0.5f);   // 1.0877
#pragma once

#include <string_view>

namespace eng {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Eased progress for t in 0..1 (back and elastic leave 0..1 on the way; both ends are exact).
float ease(Ease curve, float t);
// "linear", "easeOutBack", "OutBack", "outBack"... (case-insensitive, optional "ease" prefix).
bool parseEase(std::string_view name, Ease& out);
// "linear", "easeOutBack"...
std::string_view easeName(Ease curve);

}  // namespace eng
