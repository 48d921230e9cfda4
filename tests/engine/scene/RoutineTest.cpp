// Timed routines: waits, nesting, stopping and owners going away.
#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace eng;

namespace {
struct Runner : Behaviour {
    std::vector<std::string> log;
    Routine child() {
        log.push_back("child-start");
        co_await WaitSeconds{0.1f};
        log.push_back("child-end");
    }
    Routine main() {
        log.push_back("start");
        co_await NextFrame{};
        log.push_back("frame");
        // Awaiting a child runs it at once up to its own wait, so a single frame logs both "frame"
        // and "child-start". The parent goes on only after the child has ended.
        co_await child();
        log.push_back("after-child");
        co_await WaitRealSeconds{0.1f};
        log.push_back("real");
    }
    Routine forever() {
        while (true) {
            // Counts before waiting, so starting the routine already gives one tick.
            ++ticks;
            co_await NextPhysicsStep{};
        }
    }
    int ticks = 0;
};
}  // namespace

TEST(Routines, WaitsAndNesting) {
    World w;
    Runner* r = w.createObject("r")->addComponent<Runner>();
    RoutineHandle h = r->startRoutine(r->main());
    EXPECT_TRUE(h.valid());
    // The routine has run to its first wait inside startRoutine, with no frame needed.
    EXPECT_EQ(r->log, (std::vector<std::string>{"start"}));
    w.frame(0.02f);
    EXPECT_EQ(r->log.back(), "child-start");
    // Four frames are 0.08 s of the child's 0.1 s wait. The two after them take it to 0.12 s.
    for (int i = 0; i < 4; ++i) w.frame(0.02f);
    EXPECT_EQ(r->log.back(), "child-start");
    w.frame(0.02f);
    w.frame(0.02f);
    EXPECT_EQ(r->log.back(), "after-child");
    // Real-time waits run at time scale 0.
    w.clock().timeScale = 0.0f;
    // These frames add 0.12 s of real time, enough for the 0.1 s wait.
    for (int i = 0; i < 6; ++i) w.frame(0.02f);
    EXPECT_EQ(r->log.back(), "real");
    EXPECT_FALSE(w.routineRunning(h));
}

TEST(Routines, StopByHandleDeactivationAndDestruction) {
    World w;
    SceneObject* o = w.createObject("r");
    Runner* r = o->addComponent<Runner>();
    RoutineHandle h = r->startRoutine(r->forever());
    w.frame(0.02f);
    int t = r->ticks;
    EXPECT_GT(t, 0);
    r->stopRoutine(h);
    r->stopRoutine(h);  // twice is harmless
    w.frame(0.02f);
    EXPECT_EQ(r->ticks, t);

    r->startRoutine(r->forever());
    // Deactivating the owner ends its routines for good, so after it is shown again a fresh one
    // has to be started for the destruction case.
    o->setActive(false);
    EXPECT_EQ(w.routineCount(), 0);
    o->setActive(true);
    r->startRoutine(r->forever());
    w.destroy(o);
    w.frame(0.02f);
    EXPECT_EQ(w.routineCount(), 0);
}

TEST(Routines, WaitUntilChecksFromNextFrame) {
    World w;
    struct U : Behaviour {
        bool flag = false, done = false;
        Routine run() {
            // The condition reads the flag through the owner each time it is checked, so a change
            // made between frames is noticed in the next one.
            co_await WaitUntil{[this] { return flag; }};
            done = true;
        }
    };
    U* u = w.createObject("u")->addComponent<U>();
    u->startRoutine(u->run());
    w.frame(0.02f);
    EXPECT_FALSE(u->done);
    u->flag = true;
    w.frame(0.02f);
    EXPECT_TRUE(u->done);
}
