// Sequences chain their steps through completion actions, so cancelling the current step (by
// target) ends the whole sequence without running what is left.
#include "engine/tween/TweenSequence.h"

#include "engine/tween/Tweens.h"

namespace eng {

TweenSequence::TweenSequence(Tweens& owner, const void* target) : s_(std::make_shared<State>()) {
    s_->owner = &owner;
    s_->target = target;
    s_->clock = owner.defaultClock;
}

TweenSequence& TweenSequence::then(std::function<Tween()> makeTween) {
    if (s_) s_->steps.push_back({std::move(makeTween), -1.0f, nullptr});
    return *this;
}

TweenSequence& TweenSequence::wait(float seconds) {
    if (s_) s_->steps.push_back({nullptr, seconds > 0.0f ? seconds : 0.0f, nullptr});
    return *this;
}

TweenSequence& TweenSequence::call(std::function<void()> action) {
    if (s_) s_->steps.push_back({nullptr, -1.0f, std::move(action)});
    return *this;
}

TweenSequence& TweenSequence::setClock(TweenClock clock) {
    if (s_) {
        s_->clock = clock;
        s_->clockSet = true;
    }
    return *this;
}

TweenSequence& TweenSequence::setOnComplete(std::function<void()> action) {
    if (s_) s_->onComplete = std::move(action);
    return *this;
}

TweenSequence& TweenSequence::start() {
    if (s_ && !s_->started) {
        s_->started = true;
        runNext(s_);
    }
    return *this;
}

bool TweenSequence::running() const {
    return s_ && s_->started && !s_->done && !s_->cancelled && s_->current.running();
}

void TweenSequence::cancel() {
    if (!s_) return;
    s_->cancelled = true;
    s_->current.cancel();
}

void TweenSequence::runNext(const std::shared_ptr<State>& s) {
    while (!s->cancelled && s->next < s->steps.size()) {
        Step& st = s->steps[s->next++];
        if (st.action) {
            st.action();
            continue;
        }
        // The running step holds the sequence alive; the tween system drops the action (and with it
        // this reference) once the step ends or is cancelled.
        auto keep = s;
        if (st.wait >= 0.0f) {
            s->current = s->owner
                             ->delayedCall(
                                 st.wait, [keep] { runNext(keep); }, s->target)
                             .setClock(s->clock);
            return;
        }
        Tween t = st.make ? st.make() : Tween();
        if (!t.running()) continue;  // nothing was made: go on at once
        if (!t.target()) t.setTarget(s->target);
        if (s->clockSet) t.setClock(s->clock);
        // Keep the step's own completion action and go on after it.
        auto own = t.state()->onComplete;
        t.setOnComplete([own, keep] {
            if (own) own();
            if (!keep->cancelled) runNext(keep);
        });
        s->current = t;
        return;
    }
    if (!s->cancelled && !s->done) {
        s->done = true;
        if (s->onComplete) s->onComplete();
    }
}

}  // namespace eng
