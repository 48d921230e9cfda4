// One running tween and the handle that configures it. Tweens are made by the Tweens system
// (engine/tween/Tweens.h); the handle is a weak view and may outlive the tween.
//   tweens.scale(obj, {1, 1, 1}, 0.4f).setEase(Ease::OutBack).setDelay(0.1f).setOnComplete([] { ... });
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/scene/Ref.h"
#include "engine/tween/Ease.h"

namespace eng {

// Game clock: scaled time, frozen at time scale 0. Real clock: runs while the game is paused.
enum class TweenClock { Game, Real };
// Restart jumps back to the start each cycle; PingPong plays forward then back (each leg one duration).
enum class LoopMode { Restart, PingPong };

struct TweenState {
    uint64_t id = 0;
    const void* target = nullptr;      // cancellation key (usually the scene object)
    std::shared_ptr<LifeToken> guard;  // the tween ends silently once this is destroyed
    float duration = 0.0f;
    float delay = 0.0f;
    Ease curve = Ease::Linear;
    TweenClock clock = TweenClock::Game;
    LoopMode loopMode = LoopMode::Restart;
    int loops = 1;                     // cycles; -1 endless
    std::function<void()> begin;       // reads the start value when the delay is over
    std::function<void(float)> apply;  // eased progress, 0 = start value, 1 = target
    std::function<void()> onComplete;  // after the last cycle; never for cancelled or endless tweens

    // run-time
    float delayLeft = 0.0f;
    float elapsed = 0.0f;
    int leg = 0;
    bool begun = false;
    bool dead = false;
};

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}

    Tween& setEase(Ease curve);
    Tween& setDelay(float seconds);
    Tween& setOnComplete(std::function<void()> action);
    // count cycles (-1: endless); a ping-pong cycle is one way there and one back.
    Tween& setLoops(int count, LoopMode mode = LoopMode::Restart);
    Tween& setPingPong(int cycles = -1) { return setLoops(cycles, LoopMode::PingPong); }
    Tween& setClock(TweenClock clock);
    Tween& setRealClock() { return setClock(TweenClock::Real); }
    // Key used by Tweens::cancel(target).
    Tween& setTarget(const void* target);
    // The tween stops silently once this object or behaviour is destroyed.
    Tween& setGuard(const Tracked* guard);

    bool valid() const { return s_ != nullptr; }
    bool running() const { return s_ && !s_->dead; }
    // Stops it without its completion action.
    void cancel();
    uint64_t id() const { return s_ ? s_->id : 0; }
    const void* target() const { return s_ ? s_->target : nullptr; }
    float duration() const { return s_ ? s_->duration : 0.0f; }
    float delay() const { return s_ ? s_->delay : 0.0f; }
    Ease curve() const { return s_ ? s_->curve : Ease::Linear; }
    TweenClock clock() const { return s_ ? s_->clock : TweenClock::Game; }
    int loops() const { return s_ ? s_->loops : 0; }
    LoopMode loopMode() const { return s_ ? s_->loopMode : LoopMode::Restart; }
    std::shared_ptr<TweenState> state() const { return s_; }

private:
    std::shared_ptr<TweenState> s_;
};

}  // namespace eng
