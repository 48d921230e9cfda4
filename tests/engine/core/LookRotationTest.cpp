// Looking straight up or down continues the nearly vertical looks instead of rolling half a turn.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace eng;

TEST(LookRotation, VerticalLooksMatchTheirNearlyVerticalNeighbours) {
    for (float dy : {1.0f, -1.0f}) {
        Quat exact = Quat::lookRotation({0, dy, 0});
        Quat near = Quat::lookRotation({0, dy, 1e-3f});
        Vec3 f = exact * Vec3::forward();
        EXPECT_NEAR(f.y, dy, 1e-5f);
        EXPECT_LT(Quat::angle(exact, near), 1.0f) << "looking along y = " << dy;
        Vec3 r = exact * Vec3::right();
        EXPECT_NEAR(r.x, 1.0f, 1e-5f);
    }
}
