// Routes over a small street grid: which side of the street the car ends on, where the stop comes in
// reach, no turning back at a junction, going round a block for a point behind the car, the far-side
// stop when it is shorter, fewer corners of two ways as long, and the legs on from a junction.
#include <gtest/gtest.h>

#include <cmath>

#include "game/autopilot/StreetMap.h"

namespace taxi {
namespace {

using eng::Vec3;

// 3 x 3 junctions 100 m apart (x east, z north), streets between all neighbours:
//   6 - 7 - 8
//   |   |   |
//   3 - 4 - 5
//   |   |   |
//   0 - 1 - 2
StreetMap grid() {
    StreetMap m;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) m.junctions.push_back({100.0f * x, 0, 100.0f * z});
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x + 1 < 3; ++x) m.streets.push_back({z * 3 + x, z * 3 + x + 1});
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z + 1 < 3; ++z) m.streets.push_back({z * 3 + x, (z + 1) * 3 + x});
    return m;
}

float lengthOf(const std::vector<Vec3>& line) {
    float len = 0;
    for (size_t i = 1; i < line.size(); ++i) len += Vec3::distance(line[i - 1], line[i]);
    return len;
}

TEST(StreetMap, RoutesEndInTheLaneWithTheKerbOnTheRight) {
    const StreetMap m = grid();
    const Vec3 east{1, 0, 0};
    struct Case {
        const char* what;
        Vec3 from, heading, kerb;
        Vec3 stop;  // expected last point
        float minLength, maxLength;
    };
    // The lane of a street driven east lies 2 m south of its centre line (right-hand traffic), so a
    // kerb point south of the street 0-1 is reached driving east and one north of it driving west.
    const Case cases[] = {
        {"ahead on the same street", {10, 0, -2}, east, {60, 0, -5}, {60, 0, -2}, 49, 51},
        // Behind on the same street: on past 1, up to 4, west to 3, down to 0, east again.
        {"behind: round the block", {60, 0, -2}, east, {20, 0, -5}, {20, 0, -2}, 300, 420},
        // North of 0-1: the west-bound lane 1 -> 0, entered at 1 from 2 or 4, never straight back
        // from 0-1: 1-2-5-4-1-0.
        {"north kerb: the west-bound lane", {10, 0, -2}, east, {50, 0, 5}, {50, 0, 2}, 450, 600},
        // A point in the junction itself (a corner of the traffic's turn): stop at the junction's
        // edge, within a passenger's reach of it, not a safe distance short.
        {"in a junction", {10, 0, -2}, east, {99, 0, -3}, {96, 0, -2}, 85, 87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Vec3> line = m.plan(c.from, c.heading, c.kerb);
        ASSERT_GE(line.size(), 2u);
        EXPECT_NEAR(line.back().x, c.stop.x, 0.01f);
        EXPECT_NEAR(line.back().z, c.stop.z, 0.01f);
        EXPECT_GE(lengthOf(line), c.minLength);
        EXPECT_LE(lengthOf(line), c.maxLength);
    }
}

TEST(StreetMap, StopsWhereThePointComesInReach) {
    // A kerb point 3 m beside the east-bound lane of 0-1. With a reach of 5 m and a car that may
    // halt 1 m short, the stop is 1 m past where the lane comes within 5 m: 4 m before level.
    StreetMap m = grid();
    m.stopReach = 5.0f;
    m.stopSlack = 1.0f;
    const Vec3 east{1, 0, 0}, kerb{60, 0, -5};
    struct Case {
        const char* what;
        Vec3 from;
        float stopX;
        size_t points;  // 2: straight there
    };
    const Case cases[] = {
        {"coming from far back", {10, 0, -2}, 57.0f, 2},
        // Already closer than the stopping room to the first place in reach, with the last one
        // further on: the first it can still stop at, not round the block.
        {"close behind the point", {50, 0, -2}, 62.5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Vec3> line = m.plan(c.from, east, kerb);
        ASSERT_EQ(line.size(), c.points);
        EXPECT_NEAR(line.back().x, c.stopX, 0.01f);
        EXPECT_NEAR(line.back().z, -2.0f, 0.01f);
        // Where the car halts, up to 1 m short, it is in reach.
        EXPECT_LE(Vec3::distance(line.back() - east, kerb), 5.0f + 1e-3f);
    }
    // Past the last place in reach: round the block, as without a reach.
    EXPECT_GT(m.plan({56, 0, -2}, east, kerb).size(), 2u);
    // Out of reach sideways: level with the point.
    m.stopReach = 2.5f;
    EXPECT_NEAR(m.plan({10, 0, -2}, east, kerb).back().x, 60.0f, 0.01f);
}

TEST(StreetMap, PointBesideTheClosedSideOfATJunction) {
    // A T: 0 - 1 - 2 along x, 1 - 3 north, listed first. The point 5 m south of junction 1 is as
    // near the street north as the two along x; it lies beside those, and only inside the junction
    // does the east-bound lane come within a ride's reach of it.
    StreetMap m;
    m.junctions = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {100, 0, 100}};
    m.streets = {{1, 3}, {0, 1}, {1, 2}};
    const Vec3 kerb{100, 0, -5};
    const StreetMap::Leg leg = m.kerbLeg(kerb);
    EXPECT_EQ(leg.from, 0);
    EXPECT_EQ(leg.to, 1);
    m.stopReach = 4.7f;
    m.stopSlack = 1.0f;
    const std::vector<Vec3> line = m.plan({10, 0, -2}, {1, 0, 0}, kerb);
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line.back().z, -2.0f, 0.01f);
    EXPECT_GT(line.back().x, 100.0f - m.junctionHalf);
    EXPECT_LE(Vec3::distance(line.back() - Vec3{1, 0, 0}, kerb), 4.7f + 1e-3f);
}

TEST(StreetMap, NoTurningBackButAtADeadEnd) {
    StreetMap m = grid();
    // From the middle of 0-1 driving east, the legs after 0-1 never drive 1-0 straight away.
    const StreetMap::Leg start = m.nearestLeg({50, 0, -2}, {1, 0, 0});
    const StreetMap::Leg goal = m.kerbLeg({50, 0, 5});  // 1 -> 0
    const auto legs = m.legs(start, goal);
    ASSERT_GE(legs.size(), 3u);
    for (size_t i = 1; i < legs.size(); ++i) EXPECT_FALSE(legs[i].street == legs[i - 1].street) << i;

    // A lone street is a dead end at both ends: turning back is the only way.
    StreetMap lone;
    lone.junctions = {{0, 0, 0}, {100, 0, 0}};
    lone.streets = {{0, 1}};
    const auto back = lone.plan({20, 0, -2}, {1, 0, 0}, {50, 0, 5});
    ASSERT_FALSE(back.empty());
    EXPECT_NEAR(back.back().z, 2.0f, 0.01f);

    // Two pieces with no street between them: no way.
    StreetMap apart = lone;
    apart.junctions.push_back({0, 0, 500});
    apart.junctions.push_back({100, 0, 500});
    apart.streets.push_back({2, 3});
    EXPECT_TRUE(apart.plan({20, 0, -2}, {1, 0, 0}, {50, 0, 495}).empty());
    EXPECT_TRUE(StreetMap{}.plan({0, 0, 0}, {1, 0, 0}, {5, 0, 5}).empty());
}

TEST(StreetMap, FarSideStopWhenItSavesTheLoop) {
    const StreetMap m = grid();
    // The kerb point north of 0-1, the car ahead of it driving east: round the block to come back
    // west-bound, or straight on along the east-bound lane and stop 0.5 m short of the centre line.
    const Vec3 from{10, 0, -2}, kerb{60, 0, 5};
    const auto nearSide = m.plan(from, {1, 0, 0}, kerb);
    const auto farSide = m.plan(from, {1, 0, 0}, kerb, true);
    ASSERT_FALSE(farSide.empty());
    EXPECT_LT(lengthOf(farSide), lengthOf(nearSide));
    EXPECT_NEAR(farSide.back().x, 60.0f, 0.01f);
    EXPECT_NEAR(farSide.back().z, -0.5f, 0.01f);
    // Just behind the car on the other side: turning about beats going round the block once the
    // turn costs less than the block.
    EXPECT_GT(m.plan({50, 0, -2}, {1, 0, 0}, {30, 0, 5}).size(), 2u);
    StreetMap quickTurns = m;
    quickTurns.turnAboutPenalty = 120.0f;
    const auto about = quickTurns.plan({50, 0, -2}, {1, 0, 0}, {30, 0, 5});
    ASSERT_EQ(about.size(), 2u);
    EXPECT_NEAR(about.front().x, 50.0f, 0.01f);
    EXPECT_NEAR(about.front().z, 2.0f, 0.01f);  // the west-bound lane from the start
    EXPECT_NEAR(about.back().x, 30.0f, 0.01f);
    // The kerb on the right anyway: the far side is not taken.
    const auto sameSide = m.plan(from, {1, 0, 0}, {60, 0, -5}, true);
    EXPECT_NEAR(sameSide.back().z, -2.0f, 0.01f);
}

TEST(StreetMap, FarSideStopOnlyWithinReachOfThePoint) {
    // The way round the block is longer in every case; the far stop is only taken where it is
    // near enough the point to be of use (a ride ends within 5 m, so a kerb point 5 m off the
    // centre line cannot be served from the other half).
    struct Case {
        const char* what;
        Vec3 kerb;
        float reach;
        bool farSide;
    };
    const Case cases[] = {
        {"in reach", {60, 0, 5}, 6.0f, true},
        {"too far across", {60, 0, 5}, 4.0f, false},
        {"at the corner of the next junction", {101, 0, 5}, 6.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreetMap m = grid();
        m.farSideReach = c.reach;
        const auto line = m.plan({10, 0, -2}, {1, 0, 0}, c.kerb, true);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back().z < 0.0f, c.farSide) << line.back().z;
    }
}

TEST(StreetMap, BlockedLegsAreDrivenRound) {
    // The car east-bound on 0-1, the stop on 4-5's east-bound lane: plainly north on 1-4.
    StreetMap m = grid();
    m.turnAboutPenalty = 120.0f;
    const Vec3 from{50, 0, -2}, kerb{150, 0, 95};
    auto crossesLeg14 = [](const std::vector<Vec3>& line) {
        // The north-bound lane of 1-4 runs 2 m east of its centre line.
        for (const Vec3& p : line)
            if (std::fabs(p.x - 102.0f) < 0.5f && p.z > 1.0f && p.z < 99.0f) return true;
        return false;
    };
    ASSERT_TRUE(crossesLeg14(m.plan(from, {1, 0, 0}, kerb)));
    // 1-4 held up: round by 2, 5, 8 and 7 instead.
    StreetMap middle = m;
    middle.penalize({8, 1, 4}, 1000.0f);
    const auto round = middle.plan(from, {1, 0, 0}, kerb);
    ASSERT_FALSE(round.empty());
    EXPECT_FALSE(crossesLeg14(round));
    // The car's own leg held up ahead: it turns about (west-bound lane from the start).
    StreetMap own = m;
    own.penalize({0, 0, 1}, 400.0f);
    const auto about = own.plan(from, {1, 0, 0}, kerb);
    ASSERT_FALSE(about.empty());
    EXPECT_NEAR(about.front().z, 2.0f, 0.01f);
    // Turned about out of that hold-up, west-bound now: turning about again would be shortest but
    // for the jam; it goes on round instead.
    const Vec3 away{80, 0, 2}, west{-1, 0, 0};
    EXPECT_NEAR(m.plan(away, west, kerb).front().z, -2.0f, 0.01f);
    EXPECT_NEAR(own.plan(away, west, kerb).front().z, 2.0f, 0.01f);
    // Cleared: the plain way again.
    own.clearPenalties();
    EXPECT_NEAR(own.plan(from, {1, 0, 0}, kerb).front().z, -2.0f, 0.01f);
}

TEST(StreetMap, OfTwoWaysAsLongTheOneWithFewerCorners) {
    // East-bound on 0-1 to the north-bound lane of 5-8: by 2 and 5 (one corner) or by 4 and 5 (three)
    // is as far; a corner that costs something picks the first, along 1-2's east-bound lane.
    StreetMap m = grid();
    m.turnPenalty = 80.0f;
    const auto line = m.plan({10, 0, -2}, {1, 0, 0}, {205, 0, 150});
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line.back().x, 202.0f, 0.01f);
    bool alongOneTwo = false;
    for (const Vec3& p : line) alongOneTwo |= p.x > 150.0f && p.x < 199.0f && std::fabs(p.z + 2.0f) < 0.01f;
    EXPECT_TRUE(alongOneTwo);
}

TEST(StreetMap, LegsOnFromAJunction) {
    // Streets: 0 = 0-1, 1 = 1-2, 8 = 1-4, 10 = 2-5 (see grid()).
    StreetMap m = grid();
    m.streets[1].trafficFrom = 1;  // the traffic drives 1 -> 2
    struct Case {
        const char* what;
        StreetMap::Leg got, want;
    };
    const Case cases[] = {
        {"straight on over 1", m.straightOn({0, 0, 1}), {1, 1, 2}},
        {"the corner at 2, the grid's edge", m.straightOn({1, 1, 2}), {10, 2, 5}},
        {"quiet: not 1 -> 2 behind the traffic", m.quietLegAfter({0, 0, 1}), {8, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.street, c.want.street);
        EXPECT_EQ(c.got.from, c.want.from);
        EXPECT_EQ(c.got.to, c.want.to);
    }
    EXPECT_TRUE(m.carriesTraffic({1, 1, 2}));
    EXPECT_FALSE(m.carriesTraffic({1, 2, 1}));
    // Only the traffic's leg on: none quiet.
    StreetMap corner = grid();
    corner.streets[10].trafficFrom = 2;
    EXPECT_LT(corner.quietLegAfter({1, 1, 2}).street, 0);
    const auto into = m.legsInto(4);
    EXPECT_EQ(into.size(), 4u);
    for (const StreetMap::Leg& l : into) EXPECT_EQ(l.to, 4);
}

}  // namespace
}  // namespace taxi
