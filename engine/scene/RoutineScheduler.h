// The world's timed routines: starting, stopping, looking up and resuming them. Records stay in
// start order; a pass that walks them never sees one move (stopped ones are swept between passes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/Routine.h"

namespace eng {

class Behaviour;
struct Clock;
struct RoutineState;

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait; an owner must be active and not destroyed.
    RoutineHandle start(Behaviour* owner, Routine r, const Clock& clock);
    void stop(const RoutineHandle& h);
    void stopAllOf(const Behaviour* owner);
    bool running(const RoutineHandle& h) const;
    int count() const { return static_cast<int>(byId_.size()); }

    // Resumes the routines whose wait is over: those waiting for the physics step on a physics
    // pass, the others on a frame pass. held(owner) keeps an owner's routines waiting.
    void resume(const Clock& clock, bool physicsStep, const std::function<bool(const Behaviour*)>& held);
    // Drops every routine (the world's teardown).
    void clear();

private:
    RoutineState* find(uint64_t id) const;
    void retire(RoutineState* st);
    void sweep();

    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::unordered_map<uint64_t, RoutineState*> byId_;  // live routines only
    int busy_ = 0;                                      // resume passes and first runs on the stack
    size_t dead_ = 0;
    uint64_t nextId_ = 1;
};

}  // namespace eng
