// Advancing, finishing and cancelling tweens.
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"

namespace eng {

// Keeps a list of shared tween states and moves the live ones forward once per frame:
// afterRoutines reads the world clock, advance picks the clock for each tween, and step counts
// down the delay, captures the start value and applies eased progress. The factories get a state
// from make and fill in its callbacks, so step needs no knowledge of what is animated. Cancelling
// only sets a flag; the entry leaves the list at the end of the next advance. The destructor flags
// and empties the states because Tween handles may still share them.
Tweens::~Tweens() {
    for (auto& s : tweens_) {
        s->dead = true;
        release(*s);
    }
}

void Tweens::release(TweenState& s) {
    s.begin = nullptr;
    s.apply = nullptr;
    s.onComplete = nullptr;
}

Tweens* Tweens::current() {
    World* w = World::current();
    return w ? &w->system<Tweens>() : nullptr;
}

void Tweens::afterRoutines() {
    if (!world_) return;
    const Clock& c = world_->clock();
    advance(c.deltaTime, c.unscaledDeltaTime);
}

std::shared_ptr<TweenState> Tweens::make(const void* target, float duration) {
    auto s = std::make_shared<TweenState>();
    s->id = nextId_++;
    s->target = target;
    // NaN, infinite and negative durations become 0, which step finishes as soon as the delay is
    // over.
    s->duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
    s->clock = defaultClock;
    tweens_.push_back(s);
    return s;
}

Tween Tweens::progress(const void* target, float duration, std::function<void(float)> set) {
    auto s = make(target, duration);
    s->apply = std::move(set);
    return Tween(s);
}

// The whole wait is the delay: with zero duration, step returns true in the same call that ends
// the delay, and advance then runs the action.
Tween Tweens::delayedCall(float seconds, std::function<void()> action, const void* target) {
    auto s = make(target, 0.0f);
    Tween t(s);
    t.setDelay(seconds);
    s->onComplete = std::move(action);
    return t;
}

// The lambdas hold a raw pointer. The guard makes advance retire the tween once the guarded
// pointer is null, before step could call them.
Tween Tweens::move(SceneObject& o, const Vec3& worldPos, float duration) {
    SceneObject* p = &o;
    return to<Vec3>(
               p, [p] { return p->position(); }, [p](const Vec3& v) { p->setPosition(v); }, worldPos,
               duration)
        .setGuard(p);
}

Tween Tweens::moveLocal(SceneObject& o, const Vec3& localPos, float duration) {
    SceneObject* p = &o;
    return to<Vec3>(
               p, [p] { return p->localPosition(); }, [p](const Vec3& v) { p->setLocalPosition(v); },
               localPos, duration)
        .setGuard(p);
}

Tween Tweens::scale(SceneObject& o, const Vec3& localScale, float duration) {
    SceneObject* p = &o;
    return to<Vec3>(
               p, [p] { return p->localScale(); }, [p](const Vec3& v) { p->setLocalScale(v); }, localScale,
               duration)
        .setGuard(p);
}

Tween Tweens::rotateLocal(SceneObject& o, const Quat& localRot, float duration) {
    SceneObject* p = &o;
    // begin writes this value and apply reads it, so the two lambdas must share one slot.
    auto from = std::make_shared<Quat>();
    Tween t = progress(p, duration, [p, from, localRot](float e) {
        // Overshooting curves extrapolate along the same great circle.
        p->setLocalRotation(Quat::slerp(*from, localRot, e));
    });
    t.state()->begin = [p, from] { *from = p->localRotation(); };
    return t.setGuard(p);
}

// Frame times summed in floats miss round figures by a hair; a tween due within this is due now.
constexpr float kSlack = 1e-5f;

bool Tweens::step(TweenState& s, float dt) {
    if (!(dt >= 0.0f)) dt = 0.0f;  // also catches NaN
    if (!s.begun) {
        s.delayLeft -= dt;
        if (s.delayLeft > kSlack) return false;
        // Time left over from the delay goes into the animation: a delay of 0.10 and a frame of
        // 0.16 start it 0.06 in.
        dt = s.delayLeft < 0.0f ? -s.delayLeft : 0.0f;
        s.delayLeft = 0.0f;
        s.begun = true;
        if (s.begin) s.begin();
    }
    const bool ping = s.loopMode == LoopMode::PingPong;
    // A leg is one pass over the duration: 3 ping-pong loops make 6 legs, and -1 means endless.
    const long totalLegs = s.loops < 0 ? -1 : static_cast<long>(s.loops) * (ping ? 2 : 1);
    auto legValue = [&](int leg, float p) {
        bool forward = !ping || (leg % 2 == 0);
        return ease(s.curve, forward ? p : 1.0f - p);
    };
    if (s.duration <= 0.0f) {
        // Nothing to animate: land on the value the last leg ends at.
        if (s.apply) s.apply(legValue(totalLegs < 0 ? 0 : static_cast<int>(totalLegs - 1), 1.0f));
        return true;
    }
    s.elapsed += dt;
    if (s.elapsed >= s.duration - kSlack) {
        // A long frame may finish several legs: duration 0.25 and elapsed 0.6 give 2 legs, with
        // 0.1 carried into the next.
        float legsDone = std::floor((s.elapsed + kSlack) / s.duration);
        if (totalLegs >= 0 && s.leg + legsDone >= totalLegs) {
            if (s.apply) s.apply(legValue(static_cast<int>(totalLegs - 1), 1.0f));
            return true;
        }
        // The wrap is an even number, so a ping-pong leg keeps its direction: 1000001 becomes 1,
        // both odd.
        s.leg = static_cast<int>((s.leg + static_cast<long>(legsDone)) % 1000000L);
        if (ping && totalLegs < 0) s.leg %= 2;
        s.elapsed -= legsDone * s.duration;
        // The slack can count a leg just before its end, which leaves elapsed slightly negative.
        if (s.elapsed < 0.0f) s.elapsed = 0.0f;
    }
    if (s.apply) s.apply(legValue(s.leg, s.elapsed / s.duration));
    return false;
}

void Tweens::advance(float gameDeltaTime, float realDeltaTime) {
    // Tweens made during this pass (by completion actions) wait for the next frame.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Copied, not referenced: a callback may add tweens, and the vector could then reallocate
        // under a reference.
        std::shared_ptr<TweenState> s = tweens_[i];
        if (s->dead) continue;
        if (s->guard && !s->guard->ptr) {
            s->dead = true;
            continue;
        }
        float dt = s->clock == TweenClock::Real ? realDeltaTime : gameDeltaTime;
        if (step(*s, dt)) {
            // Flagged before its action runs, so isTweening and count called from the action no
            // longer see this tween.
            s->dead = true;
            if (s->onComplete) {
                auto action = std::move(s->onComplete);
                s->onComplete = nullptr;
                action();
            }
        }
    }
    // Dropping the actions of finished tweens also breaks reference cycles through captured handles.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const auto& s) {
                                     if (!s->dead) return false;
                                     release(*s);
                                     return true;
                                 }),
                  tweens_.end());
}

// Flagging instead of erasing keeps the list steady when a callback cancels during advance. A null
// target matches nothing, so tweens without a target can't be stopped this way.
int Tweens::cancel(const void* target) {
    if (!target) return 0;
    int n = 0;
    for (auto& s : tweens_)
        if (!s->dead && s->target == target) {
            s->dead = true;
            ++n;
        }
    return n;
}

bool Tweens::isTweening(const void* target) const {
    for (auto& s : tweens_)
        if (!s->dead && s->target == target && (!s->guard || s->guard->ptr)) return true;
    return false;
}

int Tweens::count() const {
    int n = 0;
    for (auto& s : tweens_)
        if (!s->dead) ++n;
    return n;
}

void Tweens::cancelAll() {
    for (auto& s : tweens_) s->dead = true;
}

}  // namespace eng
