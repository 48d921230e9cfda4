// Configuration of a tween through its handle.
#include "engine/tween/Tween.h"

namespace eng {

// Setters write to the state shared by copies of the handle and return the handle for chaining; an
// empty handle ignores them.
Tween& Tween::setEase(Ease curve) {
    if (s_) s_->curve = curve;
    return *this;
}

// Ignored once the tween has begun; before that, it restarts the countdown.
Tween& Tween::setDelay(float seconds) {
    if (s_ && !s_->begun) {
        s_->delay = seconds > 0.0f ? seconds : 0.0f;
        s_->delayLeft = s_->delay;
    }
    return *this;
}

Tween& Tween::setOnComplete(std::function<void()> action) {
    if (s_) s_->onComplete = std::move(action);
    return *this;
}

Tween& Tween::setLoops(int count, LoopMode mode) {
    if (s_) {
        // 0 becomes one cycle, and -3 becomes -1, endless.
        s_->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        s_->loopMode = mode;
    }
    return *this;
}

Tween& Tween::setClock(TweenClock clock) {
    if (s_) s_->clock = clock;
    return *this;
}

Tween& Tween::setTarget(const void* target) {
    if (s_) s_->target = target;
    return *this;
}

Tween& Tween::setGuard(const Tracked* guard) {
    // A null guard removes the earlier one.
    if (s_) s_->guard = guard ? guard->lifeToken() : nullptr;
    return *this;
}

void Tween::cancel() {
    if (s_) s_->dead = true;
}

}  // namespace eng
