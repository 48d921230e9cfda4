// Timed routines: start, stop, lookup and the resume passes.
#include "engine/scene/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Clock.h"
#include "engine/scene/RoutineState.h"
#include "engine/scene/SceneObject.h"

namespace eng {

namespace {

// Runs routines from their first step to their retirement. start() files a record and runs it to
// its first wait, resume() tests each record's wait and continues those that are ready, and both
// retire a record that finished or was asked to stop. Retiring destroys the coroutine frame but
// leaves the record in the list until sweep(), which does nothing while busy_ shows a pass or
// first run on the stack. Raw record pointers held during a pass therefore survive a stop.
void resumeState(RoutineState* st) {
    // Resumes nest when a routine starts another, so the outer record is put back for the outer
    // routine's next wait.
    RoutineState* prev = RoutineState::current;
    RoutineState::current = st;
    st->kind = WaitKind::None;
    st->condition = nullptr;
    st->running = true;
    st->leaf.resume();
    st->running = false;
    RoutineState::current = prev;
}

}  // namespace

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() = default;

RoutineHandle RoutineScheduler::start(Behaviour* owner, Routine r, const Clock& clock) {
    Routine::Handle h = r.release();
    if (!h) return {};
    if (owner && (owner->destroyed_ || !owner->object_ || !owner->object_->activeInHierarchy())) {
        log::warning("World: a routine cannot start on an inactive or destroyed behaviour");
        // The frame has no other owner after release(), so a refused start must destroy it here.
        h.destroy();
        return {};
    }
    auto st = std::make_unique<RoutineState>();
    st->id = nextId_++;
    st->owner = Ref<Behaviour>(owner);
    // Tells a routine without an owner from one whose owner is gone, since owner reads null in
    // both cases.
    st->hasOwner = owner != nullptr;
    st->clock = &clock;
    st->root = h;
    st->leaf = h;
    // Set before the first run so that the final suspend can mark this record done.
    h.promise().state = st.get();
    RoutineState* raw = st.get();
    routines_.push_back(std::move(st));
    byId_[raw->id] = raw;
    if (owner) owner->ownedRoutines_.push_back(raw);
    RoutineHandle handle(raw->id);
    ++busy_;
    resumeState(raw);
    --busy_;
    if (raw->done || raw->stopRequested) retire(raw);
    return handle;
}

RoutineState* RoutineScheduler::find(uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

void RoutineScheduler::retire(RoutineState* st) {
    if (st->dead) return;
    st->dead = true;
    ++dead_;
    byId_.erase(st->id);
    if (Behaviour* o = st->owner.get()) {
        auto& mine = o->ownedRoutines_;
        auto it = std::find(mine.begin(), mine.end(), st);
        if (it != mine.end()) mine.erase(it);
    }
    // The frame goes now (its locals' destructors run at the stop, as before); the record stays
    // until the next sweep so that a pass walking the list never sees it move.
    if (!st->running && st->root) {
        st->root.destroy();
        st->root = {};
    }
}

void RoutineScheduler::sweep() {
    if (busy_ > 0 || dead_ == 0) return;
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const auto& st) { return st->dead; }),
        routines_.end());
    dead_ = 0;
}

void RoutineScheduler::stop(const RoutineHandle& h) {
    if (!h) return;
    RoutineState* st = find(h.id());
    if (!st) return;
    // A frame that is on the call stack cannot be destroyed, so only a flag is set; start() or
    // resume() retires the routine once it has suspended.
    if (st->running)
        st->stopRequested = true;  // a routine stopping itself ends at its next wait
    else
        retire(st);
}

void RoutineScheduler::stopAllOf(const Behaviour* owner) {
    if (!owner || owner->ownedRoutines_.empty()) return;
    // Copied because retire() erases from the owner's list while this loop walks.
    std::vector<RoutineState*> mine = owner->ownedRoutines_;
    for (RoutineState* st : mine) {
        if (st->dead) continue;
        if (st->running)
            st->stopRequested = true;
        else
            retire(st);
    }
}

// False as soon as a stop is requested, though count() includes the routine until it is retired.
bool RoutineScheduler::running(const RoutineHandle& h) const {
    RoutineState* st = find(h.id());
    return st && !st->done && !st->stopRequested;
}

void RoutineScheduler::resume(const Clock& clock, bool physicsStep,
                              const std::function<bool(const Behaviour*)>& held) {
    sweep();
    ++busy_;
    // Routines started while resuming are appended and wait for the next pass.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* st = routines_[i].get();
        if (st->dead || st->running) continue;
        // A routine ends with its owner, also when the owner is only marked for destruction.
        if (st->done || st->stopRequested ||
            (st->hasOwner && (!st->owner.alive() || st->owner->destroyed_))) {
            retire(st);
            continue;
        }
        if (st->hasOwner && held && held(st->owner.get())) continue;
        bool ready = false;
        switch (st->kind) {
            case WaitKind::NextPhysicsStep:
                ready = physicsStep;
                break;
            case WaitKind::NextFrame:
                // A wait begun in frame 10 needs frame 11, so a routine started earlier in a frame
                // is not resumed by that frame's own pass.
                ready = !physicsStep && clock.frameCount > st->frame;
                break;
            case WaitKind::GameSeconds:
                ready = !physicsStep && clock.time >= st->until;
                break;
            case WaitKind::RealSeconds:
                ready = !physicsStep && clock.unscaledTime >= st->until;
                break;
            case WaitKind::Until:
                ready = !physicsStep && clock.frameCount > st->frame && st->condition && st->condition();
                break;
            case WaitKind::None:
                // Suspended without one of the known waits: simply goes on in the next frame pass.
                ready = !physicsStep;
                break;
        }
        if (!ready) continue;
        resumeState(st);
        if (st->done || st->stopRequested) retire(st);
    }
    --busy_;
}

void RoutineScheduler::clear() {
    routines_.clear();
    byId_.clear();
    dead_ = 0;
}

}  // namespace eng
