// Steps run one after another: tweens (made when their turn comes, so they start from the value
// the previous step left), waits and calls. Cancelling the sequence's target stops it where it is.
//   tweens.sequence(obj).then([&] { return tweens.scale(obj, big, 0.2f); }).wait(0.5f)
//         .then([&] { return tweens.scale(obj, small, 0.2f); }).call([] { ... }).start();
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace eng {

class Tweens;

class TweenSequence {
public:
    TweenSequence() = default;
    TweenSequence(Tweens& owner, const void* target);

    TweenSequence& then(std::function<Tween()> makeTween);
    TweenSequence& wait(float seconds);
    TweenSequence& call(std::function<void()> action);
    TweenSequence& setClock(TweenClock clock);
    TweenSequence& setOnComplete(std::function<void()> action);
    // Runs the first steps at once (calls up to the first tween or wait).
    TweenSequence& start();

    bool running() const;
    void cancel();

private:
    struct Step {
        std::function<Tween()> make;
        float wait = -1.0f;
        std::function<void()> action;
    };
    struct State {
        Tweens* owner = nullptr;
        const void* target = nullptr;
        TweenClock clock = TweenClock::Game;
        bool clockSet = false;
        std::vector<Step> steps;
        size_t next = 0;
        Tween current;
        std::function<void()> onComplete;
        bool started = false, done = false, cancelled = false;
    };
    static void runNext(const std::shared_ptr<State>& s);
    std::shared_ptr<State> s_;
};

}  // namespace eng
