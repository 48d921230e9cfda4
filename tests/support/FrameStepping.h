// Stepping a world at a fixed frame time, for scene tests: a number of frames, a span of game time,
// or until a condition holds.
//   testutil::runSeconds(world, 2.0f);
//   float took = testutil::runUntil(world, 5.0f, [&] { return car->position().z > 10; });
#pragma once

#include "engine/scene/World.h"

namespace testutil {

// The frame time of scene tests.
inline constexpr float kFrameTime = 0.02f;

// Frames in a span of game time, rounded to the nearest whole frame.
inline int framesIn(float seconds, float dt = kFrameTime) { return static_cast<int>(seconds / dt + 0.5f); }

inline void runFrames(eng::World& world, int frames, float dt = kFrameTime) {
    for (int i = 0; i < frames; ++i) world.frame(dt);
}

inline void runSeconds(eng::World& world, float seconds, float dt = kFrameTime) {
    runFrames(world, framesIn(seconds, dt), dt);
}

// Runs the span, calling each() after every frame.
template <class F>
void runSecondsWatching(eng::World& world, float seconds, F&& each, float dt = kFrameTime) {
    const int n = framesIn(seconds, dt);
    for (int i = 0; i < n; ++i) {
        world.frame(dt);
        each();
    }
}

// Runs until pred() holds after a frame, at most maxSeconds; the game time it took, or -1.
template <class P>
float runUntil(eng::World& world, float maxSeconds, P&& pred, float dt = kFrameTime) {
    const int n = framesIn(maxSeconds, dt);
    for (int i = 1; i <= n; ++i) {
        world.frame(dt);
        if (pred()) return static_cast<float>(i) * dt;
    }
    return -1.0f;
}

}  // namespace testutil
