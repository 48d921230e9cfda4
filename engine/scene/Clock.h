// The game clock: scaled and real frame time, the fixed physics step and time since start.
#pragma once

#include <cstdint>

namespace eng {

struct Clock {
    float timeScale = 1.0f;                // 0 freezes game time, physics steps and scaled waits
    float deltaTime = 0.0f;                // scaled frame time; the fixed step inside physics-step callbacks
    float unscaledDeltaTime = 0.0f;        // real frame time
    float fixedDeltaTime = 0.02f;          // length of one physics step in game seconds
    float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the game clock accepts
    int maxPhysicsStepsPerFrame = 8;
    float time = 0.0f;          // scaled game seconds since start
    float fixedTime = 0.0f;     // game time of the last physics step
    float unscaledTime = 0.0f;  // real seconds since start
    int64_t frameCount = 0;
    int targetFrameRate = -1;  // -1: as fast as the display allows
    bool inPhysicsStep = false;
};

}  // namespace eng
