// Routes over the street grid: a shortest search over streets driven one way, then lane points.
#include "game/autopilot/StreetMap.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "game/autopilot/Ground.h"

namespace taxi {

using autopilot::flat;
using eng::Vec3;

namespace {

// Distance from p to the segment a-b, on the ground plane.
float segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 q = flat(p), fa = flat(a), ab = flat(b) - fa;
    const float len2 = ab.sqrLength();
    const float t = len2 > 0.0f ? std::clamp(Vec3::dot(q - fa, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Vec3::distance(q, fa + ab * t);
}

}  // namespace

Vec3 StreetMap::direction(const Leg& l) const {
    return flat(junctions[static_cast<size_t>(l.to)] - junctions[static_cast<size_t>(l.from)]).normalized();
}

float StreetMap::along(const Leg& l, const Vec3& p) const {
    return Vec3::dot(flat(p - junctions[static_cast<size_t>(l.from)]), direction(l));
}

float StreetMap::length(const Leg& l) const {
    return flat(junctions[static_cast<size_t>(l.to)] - junctions[static_cast<size_t>(l.from)]).length();
}

float StreetMap::cost(const Leg& l) const {
    const bool behindTraffic = streets[static_cast<size_t>(l.street)].trafficFrom == l.from;
    return (behindTraffic ? length(l) * trafficCost : length(l)) + penalty(l);
}

int StreetMap::legId(const Leg& l) const {
    return l.street * 2 + (l.from == streets[static_cast<size_t>(l.street)].a ? 0 : 1);
}

void StreetMap::penalize(const Leg& l, float metres) {
    if (l.street < 0 || static_cast<size_t>(l.street) >= streets.size()) return;
    penalties_.resize(streets.size() * 2, 0.0f);
    penalties_[static_cast<size_t>(legId(l))] += metres;
}

float StreetMap::penalty(const Leg& l) const {
    const size_t k = static_cast<size_t>(legId(l));
    return k < penalties_.size() ? penalties_[k] : 0.0f;
}

Vec3 StreetMap::lanePoint(const Leg& l, float s) const {
    const Vec3 d = direction(l);
    return junctions[static_cast<size_t>(l.from)] + d * s + rightOf(d) * laneOffset;
}

float StreetMap::laneDistance(const Leg& l, const Vec3& p) const {
    return segmentDistance(p, lanePoint(l, 0.0f), lanePoint(l, length(l)));
}

StreetMap::Leg StreetMap::nearestLeg(const Vec3& p, const Vec3& heading) const {
    Leg best;
    float bestD = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < streets.size(); ++i) {
        const Street& s = streets[i];
        const float d =
            segmentDistance(p, junctions[static_cast<size_t>(s.a)], junctions[static_cast<size_t>(s.b)]);
        if (d < bestD) {
            bestD = d;
            best = {static_cast<int>(i), s.a, s.b};
        }
    }
    if (best.street >= 0 && Vec3::dot(flat(heading), direction(best)) < 0.0f) std::swap(best.from, best.to);
    return best;
}

StreetMap::Leg StreetMap::kerbLeg(const Vec3& kerbPoint) const {
    // The nearest street, driven with the point on the right. Of streets as near (a point level
    // with a junction, beside the closed side of a T): one the point lies alongside rather than off
    // the end of, and of those the one that comes to it, so the stop can be in the junction ahead.
    Leg best;
    float bestD = std::numeric_limits<float>::infinity();
    bool bestBeside = false;
    float bestAlong = 0.0f;
    for (size_t i = 0; i < streets.size(); ++i) {
        const Street& st = streets[i];
        Leg l{static_cast<int>(i), st.a, st.b};
        const Vec3 a = junctions[static_cast<size_t>(st.a)], b = junctions[static_cast<size_t>(st.b)];
        if (Vec3::dot(flat(kerbPoint - a), rightOf(direction(l))) < 0.0f) std::swap(l.from, l.to);
        const float d = segmentDistance(kerbPoint, a, b), len = length(l), s = along(l, kerbPoint);
        const bool beside = s > -0.5f && s < len + 0.5f;
        const float alongShare = len > 0.0f ? s / len : 0.0f;
        const bool tie = d < bestD + 0.01f;
        if (d < bestD - 0.01f || (tie && beside && !bestBeside) ||
            (tie && beside == bestBeside && alongShare > bestAlong + 0.01f)) {
            bestD = std::min(d, bestD);
            bestBeside = beside;
            bestAlong = alongShare;
            best = l;
        }
    }
    return best;
}

StreetMap::Leg StreetMap::straightestAfter(const Leg& l, Leg best, bool quietOnly) const {
    float bestDot = -2.0f;
    const Vec3 d = direction(l);
    for (size_t i = 0; i < streets.size(); ++i) {
        const Street& s = streets[i];
        if (static_cast<int>(i) == l.street || (s.a != l.to && s.b != l.to)) continue;
        const Leg next{static_cast<int>(i), l.to, s.a == l.to ? s.b : s.a};
        if (quietOnly && carriesTraffic(next)) continue;
        const float dot = Vec3::dot(d, direction(next));
        if (dot > bestDot) {
            bestDot = dot;
            best = next;
        }
    }
    return best;
}

StreetMap::Leg StreetMap::straightOn(const Leg& l) const {
    return straightestAfter(l, Leg{l.street, l.to, l.from}, false);
}

StreetMap::Leg StreetMap::quietLegAfter(const Leg& l) const { return straightestAfter(l, Leg{}, true); }

std::vector<StreetMap::Leg> StreetMap::legsInto(int j) const {
    std::vector<Leg> out;
    for (size_t i = 0; i < streets.size(); ++i) {
        const Street& s = streets[i];
        if (s.a == j) out.push_back({static_cast<int>(i), s.b, s.a});
        if (s.b == j) out.push_back({static_cast<int>(i), s.a, s.b});
    }
    return out;
}

float StreetMap::turnCost(const Leg& a, const Leg& b) const {
    // Straight on through a junction is no turn; a corner of either hand is.
    return Vec3::dot(direction(a), direction(b)) < 0.7f ? turnPenalty : 0.0f;
}

std::vector<StreetMap::Leg> StreetMap::legs(const Leg& start, const Leg& goal) const {
    // States are legs: street * 2, plus 1 when driven from b to a.
    const int n = static_cast<int>(streets.size()) * 2;
    auto id = [this](const Leg& l) { return legId(l); };
    auto leg = [this](int state) {
        const Street& s = streets[static_cast<size_t>(state / 2)];
        return state % 2 == 0 ? Leg{state / 2, s.a, s.b} : Leg{state / 2, s.b, s.a};
    };
    std::vector<std::vector<int>> at(junctions.size());
    for (size_t i = 0; i < streets.size(); ++i) {
        at[static_cast<size_t>(streets[i].a)].push_back(static_cast<int>(i));
        at[static_cast<size_t>(streets[i].b)].push_back(static_cast<int>(i));
    }
    auto next = [&](const Leg& l, auto&& visit) {
        const std::vector<int>& out = at[static_cast<size_t>(l.to)];
        for (int s : out) {
            if (s == l.street && out.size() > 1) continue;  // no turning back but at a dead end
            const Street& st = streets[static_cast<size_t>(s)];
            visit(Leg{s, l.to, st.a == l.to ? st.b : st.a});
        }
    };
    if (start.street < 0 || goal.street < 0) return {};
    std::vector<float> dist(static_cast<size_t>(n), std::numeric_limits<float>::infinity());
    std::vector<int> prev(static_cast<size_t>(n), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    const int startId = id(start), goalId = id(goal);
    // The start leg is where the car already is: the search begins with the legs after it, so a
    // goal behind the car on its own leg is reached by going round.
    next(start, [&](const Leg& l) {
        const int k = id(l);
        const float c = cost(l) + turnCost(start, l);
        if (c < dist[static_cast<size_t>(k)]) {
            dist[static_cast<size_t>(k)] = c;
            prev[static_cast<size_t>(k)] = startId;
            open.push({c, k});
        }
    });
    while (!open.empty()) {
        auto [d, k] = open.top();
        open.pop();
        if (d > dist[static_cast<size_t>(k)]) continue;
        if (k == goalId) break;
        const Leg from = leg(k);
        next(from, [&](const Leg& l) {
            const int j = id(l);
            const float c = d + cost(l) + turnCost(from, l);
            if (c < dist[static_cast<size_t>(j)]) {
                dist[static_cast<size_t>(j)] = c;
                prev[static_cast<size_t>(j)] = k;
                open.push({c, j});
            }
        });
    }
    if (prev[static_cast<size_t>(goalId)] < 0) return {};
    std::vector<Leg> out;
    for (int k = goalId;; k = prev[static_cast<size_t>(k)]) {
        out.push_back(leg(k));
        if (k == startId && out.size() > 1) break;
        if (prev[static_cast<size_t>(k)] < 0) break;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

float StreetMap::polylineLength(const std::vector<Vec3>& points) {
    float len = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) len += Vec3::distance(points[i - 1], points[i]);
    return len;
}

namespace {
// Metres ahead on its own leg a car needs to stop at a point there rather than go round the block.
constexpr float kStoppingRoom = 12.0f;
}  // namespace

StreetMap::StopSpan StreetMap::stopSpan(const Leg& l, float lateral, const Vec3& p) const {
    const float len = length(l), s = along(l, p);
    const float across = Vec3::dot(flat(p - junctions[static_cast<size_t>(l.from)]), rightOf(direction(l)));
    const float h = std::fabs(across - lateral);
    const float half = stopReach > h ? std::sqrt(stopReach * stopReach - h * h) : 0.0f;
    // A little way from either junction; for a point at a junction itself (a corner of the
    // traffic's turn) at the junction's edge, the nearest the lane comes to it.
    const float margin = junctionHalf + 2.0f;
    const float lo = s < margin ? junctionHalf : margin;
    const float hi = std::max(lo, s > len - margin ? len - junctionHalf : len - margin);
    const float first = std::min(s - half + stopSlack, s), last = std::max(s + half - stopSlack, s);
    StopSpan span{std::clamp(first, lo, hi), std::clamp(s, lo, hi), std::clamp(last, lo, hi)};
    // In reach only inside the junction (a point beside the closed side of a T): the stop is there.
    if (half > stopSlack && first > hi && first < len) span = {first, std::min(s, len), std::min(last, len)};
    return span;
}

std::vector<Vec3> StreetMap::route(const Leg& start, float sFrom, const Leg& goal, float sGoal,
                                   const Vec3& stop, float& turns) const {
    turns = 0.0f;
    // Far enough ahead on the same leg to stop in time: straight there.
    if (start.street == goal.street && start.from == goal.from && sGoal > sFrom + kStoppingRoom)
        return {lanePoint(start, sFrom), stop};
    const std::vector<Leg> way = legs(start, goal);
    if (way.empty()) return {};
    for (size_t i = 1; i < way.size(); ++i) turns += turnCost(way[i - 1], way[i]);
    std::vector<Vec3> out{lanePoint(start, sFrom)};
    if (sFrom < length(start) - junctionHalf) out.push_back(lanePoint(start, length(start) - junctionHalf));
    for (size_t i = 1; i + 1 < way.size(); ++i) {
        out.push_back(lanePoint(way[i], junctionHalf));
        out.push_back(lanePoint(way[i], length(way[i]) - junctionHalf));
    }
    out.push_back(lanePoint(goal, junctionHalf));
    // In the lane until shortly before the stop, which may lie off it.
    constexpr float kPullOver = 12.0f;
    if (sGoal - kPullOver > junctionHalf) out.push_back(lanePoint(goal, sGoal - kPullOver));
    out.push_back(stop);
    return out;
}

std::vector<Vec3> StreetMap::plan(const Vec3& from, const Vec3& heading, const Vec3& kerbPoint,
                                  bool farSideAllowed) const {
    if (empty()) return {};
    const Leg ahead = nearestLeg(from, heading);
    const Leg about{ahead.street, ahead.to, ahead.from};
    const Leg goal = kerbLeg(kerbPoint);
    const Leg far{goal.street, goal.to, goal.from};
    // The far side's stops lie -farSideStop right of its centre line.
    const StopSpan near = stopSpan(goal, laneOffset, kerbPoint),
                   across = stopSpan(far, -farSideStop, kerbPoint);
    auto farStopAt = [&](float s) {
        return lanePoint(far, s) - rightOf(direction(far)) * (laneOffset + farSideStop);
    };
    const bool farSide =
        farSideAllowed && Vec3::distance(flat(farStopAt(across.level)), flat(kerbPoint)) <= farSideReach;
    // The first place in reach, or, on the car's own leg with too little room to stop there, the
    // first it can still stop at.
    auto stopOn = [&](const Leg& start, float sFrom, const Leg& l, const StopSpan& span) {
        const bool ownLeg = start.street == l.street && start.from == l.from;
        if (ownLeg && span.first <= sFrom + kStoppingRoom && sFrom + kStoppingRoom + 0.5f < span.last)
            return sFrom + kStoppingRoom + 0.5f;
        return span.first;
    };
    // Every way considered, with what it costs beyond its length: the shortest wins, the plain
    // one on a tie.
    std::vector<Vec3> best;
    float bestCost = std::numeric_limits<float>::infinity();
    for (const Leg& start : {ahead, about}) {
        const float sFrom = std::clamp(along(start, from), 0.0f, length(start));
        // The leg the car starts on is not in the search: its hold-up counts here, the way it was
        // met too when the car turns about into it (else it turns back into the jam it just left).
        const float turn = penalty(start) + (start.from == ahead.from ? 0.0f : turnAboutPenalty);
        for (int side = 0; side < (farSide ? 2 : 1); ++side) {
            float turns = 0.0f;
            const float sGoal = stopOn(start, sFrom, goal, near), sFar = stopOn(start, sFrom, far, across);
            const Vec3 nearStop = lanePoint(goal, sGoal);
            std::vector<Vec3> way = side == 0 ? route(start, sFrom, goal, sGoal, nearStop, turns)
                                              : route(start, sFrom, far, sFar, farStopAt(sFar), turns);
            if (way.empty()) continue;
            const float cost = polylineLength(way) + turn + turns + (side == 0 ? 0.0f : farSidePenalty);
            if (cost < bestCost) {
                bestCost = cost;
                best = std::move(way);
            }
        }
    }
    return best;
}

}  // namespace taxi
