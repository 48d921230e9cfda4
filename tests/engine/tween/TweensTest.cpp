// Tween timing, loops, sequences, cancellation and the two clocks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"

using namespace eng;

namespace {

// Drives tweens with hand-picked time steps and compares the value they write with one worked out
// from the elapsed time. A Box is both the animated value and, through its address, the target by
// which tweens are looked up and cancelled. Most tests call advance() directly with the same step
// for both clocks; the last two go through World::frame, where the clocks can drift apart.
// Completion callbacks count or log, so a test can tell a tween that finished from one that was
// cancelled.
struct Box {
    float v = 0.0f;
};

// The getter and setter hold the Box by reference, so it must stay alive for as long as the tween
// is advanced. The returned handle lets a test chain further settings before the first step.
Tween tweenBox(Tweens& tw, Box& b, float to, float duration) {
    return tw.to<float>(
        &b, [&b] { return b.v; }, [&b](const float& x) { b.v = x; }, to, duration);
}

}  // namespace

TEST(Tweens, ReachesTargetExactlyAndCompletesOnce) {
    Tweens tw;
    Box b;
    int done = 0;
    tweenBox(tw, b, 10.0f, 1.0f).setOnComplete([&] { ++done; });
    tw.advance(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(b.v, 2.5f);
    tw.advance(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(b.v, 7.5f);
    EXPECT_EQ(done, 0);
    // The steps add up to 1.05 s, past the end of the 1 s tween. The excess must not overshoot,
    // hence the exact comparison with 10.
    tw.advance(0.3f, 0.3f);
    EXPECT_EQ(b.v, 10.0f);
    EXPECT_EQ(done, 1);
    // A further step must neither repeat the completion nor find the finished tween still in the
    // list.
    tw.advance(1.0f, 1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tw.count(), 0);
}

TEST(Tweens, StartValueIsReadWhenTheDelayIsOverAndLeftoverTimeCounts) {
    Tweens tw;
    Box b;
    tweenBox(tw, b, 10.0f, 1.0f).setDelay(0.5f);
    b.v = 4.0f;  // changed after the call, before the tween begins
    tw.advance(0.4f, 0.4f);
    EXPECT_EQ(b.v, 4.0f);
    tw.advance(0.35f, 0.35f);  // 0.25 s into the tween
    // The run goes from 4, the value found when the delay ended, and not from 0, the value at the
    // time of the call: 4 + 6 * 0.25 = 5.5.
    EXPECT_FLOAT_EQ(b.v, 4.0f + 6.0f * 0.25f);
}

TEST(Tweens, CancellingATargetRunsNoCompletionAndSparesOthers) {
    Tweens tw;
    Box a, b;
    int aDone = 0, bDone = 0, chained = 0;
    // This completion would start a follow-up tween on the same target. Because cancelling skips
    // the completion, the follow-up must never come into being either.
    tweenBox(tw, a, 1.0f, 0.5f).setOnComplete([&] {
        ++aDone;
        tweenBox(tw, a, 2.0f, 0.5f).setOnComplete([&] { ++chained; });
    });
    tweenBox(tw, a, 1.0f, 2.0f).setOnComplete([&] { ++aDone; });
    tweenBox(tw, b, 1.0f, 0.5f).setOnComplete([&] { ++bDone; });
    EXPECT_TRUE(tw.isTweening(&a));
    tw.advance(0.1f, 0.1f);
    // The return value counts the tweens removed: both of a's, whatever their durations, and not
    // b's.
    EXPECT_EQ(tw.cancel(&a), 2);
    EXPECT_FALSE(tw.isTweening(&a));
    float frozen = a.v;
    // Long enough to finish b's tween and a's shorter one, had it survived.
    tw.advance(1.0f, 1.0f);
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(chained, 0);
    EXPECT_EQ(a.v, frozen);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(tw.cancel(nullptr), 0);
}

TEST(Tweens, CancellingFromInsideAnotherCompletionStopsTheRest) {
    Tweens tw;
    Box a, b;
    int bDone = 0;
    // Both tweens end in the same step. The one on a was made first and its completion runs first,
    // so the cancel has to reach b's completion while that step is still being processed.
    tweenBox(tw, a, 1.0f, 0.1f).setOnComplete([&] { tw.cancel(&b); });
    tweenBox(tw, b, 1.0f, 0.1f).setOnComplete([&] { ++bDone; });
    tw.advance(0.2f, 0.2f);
    EXPECT_EQ(bDone, 0);
}

TEST(Tweens, ChainedTweenStartsFromWhereTheFirstEndedInTheNextFrame) {
    Tweens tw;
    Box b;
    // The new tween is added from inside advance(), while the list is being worked on. It must
    // neither be lost nor move in that same step, so one tween is left and the value stays at 10.
    tweenBox(tw, b, 10.0f, 0.1f).setOnComplete([&] { tweenBox(tw, b, 0.0f, 1.0f); });
    tw.advance(0.1f, 0.1f);
    EXPECT_EQ(b.v, 10.0f);
    EXPECT_EQ(tw.count(), 1);
    tw.advance(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(b.v, 5.0f);
}

TEST(Tweens, PingPongEndlessSwingsBackAndForthAndNeverCompletes) {
    Tweens tw;
    Box b;
    int done = 0;
    tweenBox(tw, b, 1.0f, 1.0f).setPingPong().setOnComplete([&] { ++done; });
    // Samples half a second apart on legs of one second: up to 1, back to 0, and up again.
    const float expect[] = {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f};
    tw.advance(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(b.v, expect[0]);
    for (int i = 1; i < 7; ++i) {
        tw.advance(0.5f, 0.5f);
        EXPECT_NEAR(b.v, expect[i], 1e-5f) << i;
    }
    // About 370 s, or 370 legs, to show that an endless tween neither completes nor drops out over
    // a long run.
    for (int i = 0; i < 1000; ++i) tw.advance(0.37f, 0.37f);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(tw.isTweening(&b));
}

TEST(Tweens, CountedLoopsEndOnTheLastLegValue) {
    struct Case {
        LoopMode mode;
        int cycles;
        float endsAfter;
        float endValue;
    };
    // A ping-pong cycle is there and back, so 2 cycles of a 1 s tween take 4 s and end at the
    // start value 0. A restart cycle is a single leg and ends at 1.
    const Case cases[] = {
        {LoopMode::Restart, 3, 3.0f, 1.0f},
        {LoopMode::PingPong, 2, 4.0f, 0.0f},
        {LoopMode::Restart, 0, 1.0f, 1.0f},  // 0 counts as once
    };
    for (const Case& c : cases) {
        Tweens tw;
        Box b;
        int done = 0;
        tweenBox(tw, b, 1.0f, 1.0f).setLoops(c.cycles, c.mode).setOnComplete([&] { ++done; });
        float t = 0.0f;
        // Stops one step before the end: for endsAfter = 1 the last step taken brings t to 0.9.
        // The small margin absorbs the rounding error that builds up from adding 0.1f.
        while (t + 0.1f < c.endsAfter - 1e-4f) {
            tw.advance(0.1f, 0.1f);
            t += 0.1f;
        }
        EXPECT_EQ(done, 0) << c.cycles;
        // Crosses the end with time to spare, so the final value must be held and not carried into
        // another leg.
        tw.advance(0.2f, 0.2f);
        EXPECT_EQ(done, 1) << c.cycles;
        EXPECT_EQ(b.v, c.endValue) << c.cycles;
    }
}

TEST(Tweens, BigFrameOverManyLegsKeepsPhase) {
    Tweens tw;
    Box b;
    tweenBox(tw, b, 1.0f, 1.0f).setPingPong();
    tw.advance(10.25f, 10.25f);  // 10 legs done, the 11th (forward) a quarter in
    EXPECT_NEAR(b.v, 0.25f, 1e-4f);
}

TEST(Tweens, DelayedCallAndZeroDuration) {
    Tweens tw;
    Box b;
    int called = 0;
    tw.delayedCall(0.3f, [&] { ++called; });
    // With no duration the tween lands on its target in the first step, without dividing by zero.
    tweenBox(tw, b, 5.0f, 0.0f);
    tw.advance(0.2f, 0.2f);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(b.v, 5.0f);
    tw.advance(0.1f, 0.1f);
    EXPECT_EQ(called, 1);
}

TEST(Tweens, SequenceRunsStepsInOrderFromTheValueLeftBefore) {
    Tweens tw;
    Box b;
    std::vector<std::string> log;
    // Each then() takes a function that makes the tween, called only when its turn comes. That is
    // why the second tween starts from 10, the value the first one left.
    tw.sequence(&b)
        .then([&] { return tweenBox(tw, b, 10.0f, 0.1f).setOnComplete([&] { log.push_back("up"); }); })
        .wait(0.2f)
        .call([&] { log.push_back("call"); })
        .then([&] { return tweenBox(tw, b, 0.0f, 1.0f); })
        .setOnComplete([&] { log.push_back("done"); })
        .start();
    tw.advance(0.1f, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"up"}));
    tw.advance(0.1f, 0.1f);  // the wait begins
    tw.advance(0.2f, 0.2f);  // wait over: call, then the second tween is made
    EXPECT_EQ(log, (std::vector<std::string>{"up", "call"}));
    // The second tween was made during this step but has not been given time yet, so the value has
    // not moved.
    EXPECT_EQ(b.v, 10.0f);
    tw.advance(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(b.v, 5.0f);
    tw.advance(0.5f, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"up", "call", "done"}));
}

TEST(Tweens, CancellingTheTargetStopsASequenceMidway) {
    Tweens tw;
    Box b;
    bool second = false, done = false;
    // The handle is kept so that running() can be asked both during the sequence and after the
    // cancel.
    TweenSequence seq = tw.sequence(&b);
    seq.then([&] { return tweenBox(tw, b, 1.0f, 0.5f); })
        .then([&] {
            second = true;
            return tweenBox(tw, b, 2.0f, 0.5f);
        })
        .setOnComplete([&] { done = true; })
        .start();
    tw.advance(0.2f, 0.2f);
    EXPECT_TRUE(seq.running());
    // The sequence was created for &b, so cancelling that target ends the sequence along with the
    // tween it is running.
    tw.cancel(&b);
    // Two seconds, twice what both steps would need, so a sequence that was merely paused would
    // show up.
    for (int i = 0; i < 10; ++i) tw.advance(0.2f, 0.2f);
    EXPECT_FALSE(second);
    EXPECT_FALSE(done);
    EXPECT_FALSE(seq.running());
}

TEST(TweensInWorld, RealClockRunsAtTimeScaleZeroAndGameClockStands) {
    World world;
    Tweens& tw = world.system<Tweens>();
    Box game, real;
    tweenBox(tw, game, 1.0f, 1.0f);
    tweenBox(tw, real, 1.0f, 1.0f).setRealClock();
    // At scale 0 five frames of 0.1 s give the game clock nothing and the real clock 0.5 s. Back
    // at scale 1, five more bring the game tween to 0.5 and the real one to its end.
    world.clock().timeScale = 0.0f;
    for (int i = 0; i < 5; ++i) world.frame(0.1f);
    EXPECT_EQ(game.v, 0.0f);
    EXPECT_NEAR(real.v, 0.5f, 1e-4f);
    world.clock().timeScale = 1.0f;
    for (int i = 0; i < 5; ++i) world.frame(0.1f);
    EXPECT_NEAR(game.v, 0.5f, 1e-4f);
    EXPECT_NEAR(real.v, 1.0f, 1e-6f);
}

TEST(TweensInWorld, SceneObjectTweensAndDestroyedObjects) {
    World world;
    Tweens& tw = world.system<Tweens>();
    SceneObject* a = world.createObject("a");
    SceneObject* gone = world.createObject("gone");
    bool goneDone = false;
    tw.scale(*a, {2, 2, 2}, 0.5f);
    // Halfway through, OutQuad gives 1 - 0.5² = 0.75, so y is 7.5, while the scale tween without a
    // set curve goes evenly from 1 to 1.5.
    tw.moveLocal(*a, {0, 10, 0}, 0.5f).setEase(Ease::OutQuad);
    tw.scale(*gone, {3, 3, 3}, 0.5f).setOnComplete([&] { goneDone = true; });
    world.frame(0.25f);
    EXPECT_NEAR(a->localScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(a->localPosition().y, 7.5f, 1e-4f);
    // Destroyed with its tween half done. The tween must disappear without running its completion,
    // and the count of 0 at the end shows that it does not linger.
    world.destroyImmediate(gone);
    for (int i = 0; i < 4; ++i) world.frame(0.25f);
    EXPECT_EQ(a->localScale(), Vec3(2, 2, 2));
    EXPECT_FALSE(goneDone);
    EXPECT_EQ(tw.count(), 0);
}
