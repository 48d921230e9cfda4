// The city walker's choice of heading from a fan of probe directions round the wanted one, as a
// pure function of the clearance the probes measure (so it can be tested and timed without a
// scene). Angles in degrees, distances in metres.
#pragma once

#include <array>
#include <functional>

#include "engine/core/Math.h"

namespace taxi {

struct WalkerSteeringSettings {
    float castDistance = 2.5f;        // length of the clearance probes
    float minClearance = 0.95f;       // a heading with less clearance is not eligible
    float opennessWeight = 0.7f;      // weight of clearance against closeness to the wanted heading
    float fallbackClearance = 0.35f;  // below this even the most open heading is refused
    float blend = 0.65f;              // share of the chosen heading in the result
};

class WalkerSteering {
public:
    static constexpr int ProbeCount = 20;
    using Probes = std::array<eng::Vec3, ProbeCount>;
    using Clearances = std::array<float, ProbeCount>;

    // Probe angles in probing order: straight on, then alternately right and left, wider and wider.
    static constexpr float AvoidAngles[ProbeCount] = {0,   15, -15, 30,  -30,  45,  -45,  60,  -60,  75,
                                                      -75, 90, -90, 110, -110, 135, -135, 160, -160, 180};

    // clearance(direction) gives the free distance along a horizontal unit direction. Returns the
    // horizontal unit heading, or zero when no direction is open enough (the walker stands).
    static eng::Vec3 steer(const eng::Vec3& wanted, const std::function<float(const eng::Vec3&)>& clearance,
                           const WalkerSteeringSettings& s);
    // The same in two halves, for probes measured all at once: the directions round wanted, then
    // the heading from the clearance measured along each.
    static Probes probes(const eng::Vec3& wanted);
    static eng::Vec3 choose(const eng::Vec3& wanted, const Probes& probes, const Clearances& clearance,
                            const WalkerSteeringSettings& s);

    // d turned by degrees about the vertical (positive turns +Z toward +X).
    static eng::Vec3 turn(const eng::Vec3& d, float degrees);
    // Spherical interpolation between two horizontal directions.
    static eng::Vec3 slerpFlat(const eng::Vec3& from, const eng::Vec3& to, float t);
};

}  // namespace taxi
