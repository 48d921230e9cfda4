// The wheel's face drawn in code: one coloured wedge per segment around the centre, segment k
// centred k slices clockwise from the top, so that turning the wheel counter-clockwise by k slices
// brings segment k under a pointer at the top.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace taxi {

class SpinWheelGraphic : public eng::Graphic {
public:
    std::vector<eng::Color> segmentColors;
    eng::Color rimColor{0.08f, 0.08f, 0.12f, 1};
    int stepsPerSegment = 12;

    // Clockwise angle from the top of segment k's centre, in degrees.
    static float SegmentCentre(int k, int count) { return 360.0f / static_cast<float>(count) * k; }

    void populate(eng::UiDrawContext& ctx) override;
};

}  // namespace taxi
