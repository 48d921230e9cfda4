// Internal: the scheduler's record of one running routine.
#pragma once

#include <functional>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Routine.h"

namespace eng {

struct RoutineState {
    static RoutineState* current;  // the routine being resumed, read by the waits

    uint64_t id = 0;
    Ref<Behaviour> owner;
    bool hasOwner = false;
    const Clock* clock = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    WaitKind kind = WaitKind::None;
    float until = 0.0f;
    int64_t frame = 0;
    std::function<bool()> condition;
    bool done = false;
    bool running = false;
    bool stopRequested = false;
    bool dead = false;  // finished or stopped; its record goes at the next sweep

    ~RoutineState() {
        if (root) root.destroy();
    }
};

}  // namespace eng
