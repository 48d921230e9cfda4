// Routine frames, waits and the scheduler state shared with the world.
#include "engine/scene/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/RoutineState.h"

namespace eng {

// Ties coroutine suspension to the scheduler's record of a routine. While a routine is being
// resumed, current points at its record, and a wait writes its kind and threshold there instead of
// keeping the coroutine handle. Nested routines share one record, whose leaf is the innermost
// frame, the one to resume next.
RoutineState* RoutineState::current = nullptr;

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // An awaited routine hands control straight back to its parent, and leaf must follow, or the
    // next resume would enter the finished frame.
    if (p.continuation) {
        if (p.state) p.state->leaf = p.continuation;
        return p.continuation;
    }
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

// Swallowing the exception lets the coroutine reach its final suspend, so an awaiting parent
// carries on as if the routine had returned.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("Routine: stopped by an exception: ") + e.what());
    } catch (...) {
        log::error("Routine: stopped by an unknown exception");
    }
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
    RoutineState* st = RoutineState::current;
    h_.promise().continuation = parent;
    h_.promise().state = st;
    if (st) st->leaf = h_;
    return h_;
}

static void setWait(WaitKind k) {
    if (RoutineState* st = RoutineState::current) st->kind = k;
}

void WaitSeconds::await_suspend(std::coroutine_handle<>) const noexcept {
    if (RoutineState* st = RoutineState::current) {
        st->kind = WaitKind::GameSeconds;
        // At time 12.0 a wait of 0.5 gives 12.5, and the first frame pass at or past that resumes
        // it.
        st->until = st->clock->time + seconds;
    }
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<>) const noexcept {
    if (RoutineState* st = RoutineState::current) {
        st->kind = WaitKind::RealSeconds;
        st->until = st->clock->unscaledTime + seconds;
    }
}

void NextFrame::await_suspend(std::coroutine_handle<>) const noexcept {
    if (RoutineState* st = RoutineState::current) {
        st->kind = WaitKind::NextFrame;
        st->frame = st->clock->frameCount;
    }
}

void NextPhysicsStep::await_suspend(std::coroutine_handle<>) const noexcept {
    setWait(WaitKind::NextPhysicsStep);
}

void WaitUntil::await_suspend(std::coroutine_handle<>) const noexcept {
    if (RoutineState* st = RoutineState::current) {
        st->kind = WaitKind::Until;
        st->condition = condition;
        st->frame = st->clock->frameCount;
    }
}

}  // namespace eng
