// The street grid as the bot sees it: junction centres joined by two-way streets with one lane each
// way (right-hand traffic). Plans a route from a car's place and heading to a kerbside point, as a
// polyline of lane points that ends beside the point with the point on the right, so the car stops
// on the kerb's side of the street. Pure data and arithmetic: no scene objects.
//   StreetMap m; m.junctions = {...}; m.streets = {{0, 1}, ...};
//   std::vector<eng::Vec3> line = m.plan(carPos, carForward, passengerPos);
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "game/autopilot/Ground.h"

namespace taxi {

class StreetMap {
public:
    struct Street {
        int a = 0, b = 0;      // junction indices
        int trafficFrom = -1;  // the junction the traffic drives it from, -1 for none
    };
    // A street driven one way: from junction `from` to junction `to`.
    struct Leg {
        int street = -1;
        int from = 0, to = 0;
    };

    std::vector<eng::Vec3> junctions;  // centres, on the carriageway surface
    std::vector<Street> streets;
    float laneOffset = 2.0f;    // lane centre right of the street's centre line, metres
    float junctionHalf = 4.0f;  // half the size of a junction square, metres

    bool empty() const { return streets.empty(); }
    // The leg whose lane is nearest p, driven the way `heading` points (ties: the first street).
    Leg nearestLeg(const eng::Vec3& p, const eng::Vec3& heading) const;
    // The leg beside `kerbPoint` that has it on its right-hand side.
    Leg kerbLeg(const eng::Vec3& kerbPoint) const;
    // The leg after l that goes on most nearly straight (back the same street only at a dead end).
    Leg straightOn(const Leg& l) const;
    // Whether the traffic drives leg l (the same way).
    bool carriesTraffic(const Leg& l) const {
        return streets[static_cast<size_t>(l.street)].trafficFrom == l.from;
    }
    // A leg after l that the traffic does not drive, the straightest first; street -1: none.
    Leg quietLegAfter(const Leg& l) const;
    // Every leg that ends at junction j.
    std::vector<Leg> legsInto(int j) const;
    // Legs from `start` to `goal`, both included, without turning back at a junction (unless it is
    // a dead end), shortest by street length; empty when there is no way.
    std::vector<Leg> legs(const Leg& start, const Leg& goal) const;
    // Lane points from `from` (heading `heading`) to the stop beside `kerbPoint`; empty when the map
    // is empty or there is no way. Starts at the car's place projected onto its lane. With
    // farSideAllowed the car may instead come along the other side of the street and stop
    // farSideStop metres from the centre line toward the kerb (negative: still in its own half),
    // when that way is shorter by more than farSidePenalty metres and that stop is no further than
    // farSideReach from the point: a point well back on the pavement, or at a junction's corner,
    // is out of reach from the other half.
    std::vector<eng::Vec3> plan(const eng::Vec3& from, const eng::Vec3& heading, const eng::Vec3& kerbPoint,
                                bool farSideAllowed = false) const;
    float farSideStop = -0.5f;
    // A stop this near the point (metres, on the ground) will do: it is planned where the lane first
    // comes that near, stopSlack metres on for a car that halts that much short of it, so the car
    // stops as soon as it is in reach rather than level with the point. 0: level with it.
    float stopReach = 0.0f;
    float stopSlack = 0.0f;
    float farSideReach = 6.0f;  // a waiting passenger boards within 8 m
    // A leg driven behind the traffic counts this many times its length: the traffic sets the pace.
    float trafficCost = 1.6f;
    // A route may also begin by turning the car about in its street, when that way is shorter by
    // more than turnAboutPenalty metres (what the turn costs in time, as distance).
    float turnAboutPenalty = 600.0f;
    float farSidePenalty = 40.0f;
    // A turn at a junction costs this much beyond its length: the car slows for it and gathers
    // speed again, so of two ways as long the one with fewer turns is quicker.
    float turnPenalty = 0.0f;

    // Direction of a leg (unit, horizontal), its right side, and where along it p lies (metres from
    // the `from` junction's centre).
    eng::Vec3 direction(const Leg& l) const;
    static eng::Vec3 rightOf(const eng::Vec3& d) { return autopilot::rightOf(d); }
    float along(const Leg& l, const eng::Vec3& p) const;
    float length(const Leg& l) const;
    // What driving the whole leg costs in the route search: its length, more behind the traffic,
    // plus what a hold-up on it costs.
    float cost(const Leg& l) const;
    // A leg found blocked (a queue that does not move) costs `metres` more until cleared.
    void penalize(const Leg& l, float metres);
    void clearPenalties() { penalties_.clear(); }
    float penalty(const Leg& l) const;
    // The lane point of leg l at s metres from its `from` junction centre.
    eng::Vec3 lanePoint(const Leg& l, float s) const;

private:
    int legId(const Leg& l) const;
    float laneDistance(const Leg& l, const eng::Vec3& p) const;
    // The straightest leg after l (only those the traffic does not drive, if quietOnly); `none` when
    // there is no such leg.
    Leg straightestAfter(const Leg& l, Leg none, bool quietOnly) const;
    // Lane points from the start leg to `stop` at sGoal metres along the goal leg; empty: no way.
    // `turns` is what the way's turns cost.
    std::vector<eng::Vec3> route(const Leg& start, float sFrom, const Leg& goal, float sGoal,
                                 const eng::Vec3& stop, float& turns) const;
    // Where along leg l a stop on the line `lateral` metres right of its centre line may lie to be
    // in reach of p: the first such place, the one level with p and the last, kept clear of the
    // junctions unless only a junction is in reach (all three the same without a reach).
    struct StopSpan {
        float first = 0.0f, level = 0.0f, last = 0.0f;
    };
    StopSpan stopSpan(const Leg& l, float lateral, const eng::Vec3& p) const;
    // What turning from leg a into leg b costs beyond b's length.
    float turnCost(const Leg& a, const Leg& b) const;
    static float polylineLength(const std::vector<eng::Vec3>& points);

    std::vector<float> penalties_;  // by leg id; empty: none
};

}  // namespace taxi
