// Lifecycle edges: destruction queued then done at once, scene loads during a build, objects that
// hide themselves at creation, clones seeing their whole hierarchy, routines of destroyed owners.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/World.h"

using namespace eng;

namespace {
// Counts go through pointers to variables owned by the test, because the behaviour is gone by the
// time they are read. A null pointer means that instance isn't counted.
struct Mark : Behaviour {
    int* frames = nullptr;
    int* destroys = nullptr;
    void onFrame() override {
        if (frames) ++*frames;
    }
    void onDestroy() override {
        if (destroys) ++*destroys;
    }
};
}  // namespace

TEST(DestroyEdges, QueuedThenImmediateOrSceneLoadLeavesNoDanglingEntry) {
    World::registerScene("EdgeEmpty", [](Scene&) {});
    World w;
    int destroys = 0;
    SceneObject* a = w.createObject("a");
    a->addComponent<Mark>()->destroys = &destroys;
    w.destroy(a);
    // The object is already queued when it is destroyed at once, and onDestroy must still run a
    // single time.
    w.destroyImmediate(a);
    EXPECT_EQ(destroys, 1);

    SceneObject* b = w.createObject("b");
    Mark* mb = b->addComponent<Mark>();
    mb->destroys = &destroys;
    // Here the queue holds the component while its owner is destroyed directly, so the count goes
    // from 1 to 2 and not to 3.
    w.destroy(mb);
    w.destroyImmediate(b);
    EXPECT_EQ(destroys, 2);

    SceneObject* c = w.createObject("c");
    Mark* mc = c->addComponent<Mark>();
    mc->destroys = &destroys;
    // This second Mark has no counter, so the scene load adds only one, from mc. It leaves both a
    // component and its object in the queues.
    w.destroy(c->addComponent<Mark>());
    w.destroy(c);
    ASSERT_TRUE(w.loadScene("EdgeEmpty"));  // between frames: the scene goes at once
    EXPECT_EQ(destroys, 3);
    w.frame(0.02f);  // the queues still hold the gone objects
    w.frame(0.02f);
    EXPECT_EQ(destroys, 3);
}

namespace {
// onCreate runs inside addComponent, so this request arrives while the EdgeBoot builder is still
// halfway through.
struct LoadsMenuAtCreation : Behaviour {
    void onCreate() override { world().loadScene("EdgeMenu"); }
};
}  // namespace

TEST(SceneEdges, LoadRequestedWhileASceneIsBuiltRunsAfterTheBuild) {
    World::registerScene("EdgeMenu", [](Scene& s) { s.createObject("menu-root"); });
    World::registerScene("EdgeBoot", [](Scene& s) {
        s.createObject("boot")->addComponent<LoadsMenuAtCreation>();
        s.createObject("after-boot");  // the builder keeps filling its own scene
    });
    World w;
    std::vector<std::string> loaded;
    w.onSceneLoaded.add([&](Scene& s) { loaded.push_back(s.name()); });
    // When this call returns, the menu load requested during the build has run too, which is why
    // the active scene is already EdgeMenu.
    ASSERT_TRUE(w.loadScene("EdgeBoot"));
    EXPECT_EQ(w.activeScene().name(), "EdgeMenu");
    EXPECT_NE(w.find("menu-root"), nullptr);
    // The object added after the request went into EdgeBoot and left with it. Had the menu
    // replaced the scene in mid-build, it could have ended up there.
    EXPECT_EQ(w.find("after-boot"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"EdgeBoot", "EdgeMenu"}));
    // The postponed request must be used up by now, so a further frame changes nothing.
    w.frame(0.02f);
    EXPECT_EQ(w.activeScene().name(), "EdgeMenu");
}

TEST(SceneEdges, LoadRequestedByASceneLoadedHandlerRunsAfterEveryHandlerSawTheFirst) {
    World::registerScene("EdgeSplash", [](Scene& s) { s.createObject("splash"); });
    World::registerScene("EdgeTitle", [](Scene& s) { s.createObject("title"); });
    World w;
    std::vector<std::string> seen;
    // This handler is registered first on purpose. If its load ran nested, the second handler
    // would hear of EdgeTitle before EdgeSplash.
    w.onSceneLoaded.add([&](Scene& s) {
        if (s.name() == "EdgeSplash") w.loadScene("EdgeTitle");
    });
    // Recording the object count next to the name shows that each scene still held its one object
    // when this handler saw it.
    w.onSceneLoaded.add(
        [&](Scene& s) { seen.push_back(s.name() + ":" + std::to_string(s.objects().size())); });
    ASSERT_TRUE(w.loadScene("EdgeSplash"));
    EXPECT_EQ(seen, (std::vector<std::string>{"EdgeSplash:1", "EdgeTitle:1"}));
    EXPECT_EQ(w.activeScene().name(), "EdgeTitle");
}

namespace {
std::vector<std::string> g_seen;
struct HidesAtCreation : Behaviour {
    void onCreate() override {
        g_seen.push_back("create");
        // Hiding happens before onEnable is due, so that call has to be held back until the object
        // is shown.
        object().setActive(false);
    }
    void onEnable() override { g_seen.push_back("enable"); }
    void onFirstFrame() override { g_seen.push_back("first"); }
    void onFrame() override { g_seen.push_back("frame"); }
    void onDisable() override { g_seen.push_back("disable"); }
};
}  // namespace

TEST(ActivationEdges, ObjectHiddenInCreateGetsNoEnableUntilShown) {
    g_seen.clear();
    World w;
    SceneObject* panel = w.createObject("panel");
    panel->addComponent<HidesAtCreation>();
    w.frame(0.02f);
    EXPECT_FALSE(panel->activeSelf());
    // No disable is recorded either, since the behaviour was never enabled.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"create"}));
    panel->setActive(true);
    w.frame(0.02f);
    // Showing the object continues the lifecycle where it stopped: create isn't repeated, and
    // enable and first come before the first frame call.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"create", "enable", "first", "frame"}));
}

namespace {
struct Wheel : Behaviour {};
struct CarBody : Behaviour {
    // Starting at -1 separates a creation call that never came from one that found no wheels,
    // which would give 0.
    int wheelsAtCreate = -1;
    void onCreate() override {
        wheelsAtCreate = static_cast<int>(object().getComponentsInChildren<Wheel>().size());
    }
};
}  // namespace

TEST(CloneEdges, CreationOfAClonedRootSeesItsChildrensBehaviours) {
    World w;
    SceneObject* tmpl = w.createObject("Car");
    for (int i = 0; i < 4; ++i) w.createObject("wheel", tmpl)->addComponent<Wheel>();
    tmpl->addComponent<CarBody>();
    tmpl->markAsTemplate();
    // Creation callbacks of a clone must wait until its whole hierarchy exists. If the root's ran
    // as soon as the root was copied, it would count fewer than 4 wheels.
    SceneObject* car = w.instantiate(*tmpl);
    EXPECT_EQ(car->getComponent<CarBody>()->wheelsAtCreate, 4);
}

namespace {
// Kept outside the behaviour so that it can still be read after the owner is destroyed.
int g_ticks = 0;
struct Blinker : Behaviour {
    Routine run() {
        while (true) {
            // Waiting before counting means that starting the routine adds nothing and the first
            // frame brings the count to 1.
            co_await NextFrame{};
            ++g_ticks;
        }
    }
};
struct KillsInFrame : Behaviour {
    Ref<SceneObject> target;
    void onFrame() override { world().destroy(target.get()); }
};
}  // namespace

TEST(RoutineEdges, RoutineOfAnOwnerMarkedForDestructionDoesNotResume) {
    g_ticks = 0;
    World w;
    SceneObject* o = w.createObject("blinker");
    Blinker* b = o->addComponent<Blinker>();
    b->startRoutine(b->run());
    w.frame(0.02f);
    ASSERT_EQ(g_ticks, 1);
    w.createObject("killer")->addComponent<KillsInFrame>()->target = o;
    // The killer's first frame callback runs before the routine phase: the blinker is marked for
    // destruction then, and its routine must not act for a gone object.
    w.frame(0.02f);
    // A resumed routine would have made this 2.
    EXPECT_EQ(g_ticks, 1);
    EXPECT_EQ(w.routineCount(), 0);
}

namespace {
struct Pair : Behaviour {
    // Has no initial value, so it must be set before any of the routines starts, as late() writes
    // to it before its first wait.
    std::vector<std::string>* log;
    RoutineHandle other;
    Routine stopper() {
        co_await NextFrame{};
        log->push_back("stopper");
        // The victim is due later in this same pass, so stopping it here must keep it from logging
        // at all.
        stopRoutine(other);
        // A new routine runs up to its first wait inside startRoutine, so "late-start" is logged
        // during the stopper's turn. The wait that follows must not be satisfied in the pass
        // already under way.
        startRoutine(late());
        co_await NextFrame{};
        log->push_back("stopper2");
    }
    Routine victim() {
        co_await NextFrame{};
        log->push_back("victim");
    }
    Routine late() {
        log->push_back("late-start");
        co_await NextFrame{};
        log->push_back("late");
    }
    // Takes a pointer because the handle exists only once startRoutine has returned. It is read
    // after the first wait, when the caller has filled it in.
    Routine selfStop(RoutineHandle* mine) {
        co_await NextFrame{};
        log->push_back("self");
        // Stopping itself doesn't cut the routine off here. It runs on to the next co_await and is
        // then not resumed.
        stopRoutine(*mine);
        co_await NextFrame{};
        log->push_back("self-after-stop");
    }
};
}  // namespace

TEST(RoutineEdges, StoppingOthersAndSelfDuringAPass) {
    World w;
    std::vector<std::string> log;
    Pair* p = w.createObject("p")->addComponent<Pair>();
    p->log = &log;
    // Start order matters, as the pass resumes routines in that order: the stopper has to come
    // before its victim.
    p->startRoutine(p->stopper());
    p->other = p->startRoutine(p->victim());
    RoutineHandle mine;
    mine = p->startRoutine(p->selfStop(&mine));
    EXPECT_EQ(w.routineCount(), 3);
    w.frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"stopper", "late-start", "self"}));
    EXPECT_FALSE(w.routineRunning(p->other));
    EXPECT_FALSE(w.routineRunning(mine));
    EXPECT_EQ(w.routineCount(), 2);  // stopper and late
    w.frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"stopper", "late-start", "self", "stopper2", "late"}));
    EXPECT_EQ(w.routineCount(), 0);
}

namespace {
struct Paused : Behaviour {
    int scaled = 0, real = 0, frames = 0, steps = 0;
    Routine scaledWait() {
        co_await WaitSeconds{0.1f};
        ++scaled;
    }
    Routine realWait() {
        co_await WaitRealSeconds{0.1f};
        ++real;
    }
    Routine eachFrame() {
        while (true) {
            co_await NextFrame{};
            ++frames;
        }
    }
    void onPhysicsStep() override { ++steps; }
};
}  // namespace

TEST(TimeScaleZero, FreezesGameTimeStepsScaledWaitsAndDelayedDestroysOnly) {
    World w;
    Paused* p = w.createObject("p")->addComponent<Paused>();
    Ref<SceneObject> doomed(w.createObject("doomed"));
    w.frame(0.02f);
    w.clock().timeScale = 0.0f;
    float t = w.clock().time;
    int steps = p->steps;
    p->startRoutine(p->scaledWait());
    p->startRoutine(p->realWait());
    p->startRoutine(p->eachFrame());
    // At normal speed this would fall due after three frames of 0.02 s, so the twenty frames below
    // would remove the object if the delay ignored the time scale.
    w.destroy(doomed.get(), 0.05f);
    for (int i = 0; i < 20; ++i) w.frame(0.02f);
    EXPECT_EQ(w.clock().time, t);
    EXPECT_EQ(w.clock().deltaTime, 0.0f);
    EXPECT_EQ(p->steps, steps);
    EXPECT_EQ(p->scaled, 0);
    EXPECT_TRUE(doomed.alive());
    // Twenty frames make 0.4 s of real time, well past the 0.1 s wait, and NextFrame waits go on
    // once per frame too.
    EXPECT_EQ(p->real, 1);
    EXPECT_EQ(p->frames, 20);
    w.clock().timeScale = 1.0f;
    // Six frames add 0.12 s of game time, enough for both the 0.1 s wait and the 0.05 s destroy.
    for (int i = 0; i < 6; ++i) w.frame(0.02f);
    EXPECT_EQ(p->scaled, 1);
    EXPECT_FALSE(doomed.alive());
    EXPECT_GT(p->steps, steps);
}

namespace {
int g_lateCalls = 0;
// Each N makes a separate type, so asking the world for sixteen of them yields sixteen systems.
template <int N>
struct LateSystem : WorldSystem {
    void beginFrame() override { ++g_lateCalls; }
};
// Installs sixteen systems from its own frame call, as a click handler that first asks for the HTTP
// client does: the list of systems grows (and moves) while the frame walks it.
struct InstallingSystem : WorldSystem {
    World* world = nullptr;
    explicit InstallingSystem(World& w) : world(&w) {}
    void beginFrame() override { install(std::make_integer_sequence<int, 16>{}); }
    template <int... N>
    void install(std::integer_sequence<int, N...>) {
        (world->system<LateSystem<N>>(), ...);
    }
};
}  // namespace

TEST(LifecycleEdges, ASystemInstalledDuringTheFrameGetsItsCallThatFrame) {
    g_lateCalls = 0;
    World world;
    world.system<InstallingSystem>();
    world.frame(0.02f);
    EXPECT_EQ(g_lateCalls, 16);
    world.frame(0.02f);
    // Sixteen more calls, not thirty-two: the second frame reuses the installed systems.
    EXPECT_EQ(g_lateCalls, 32);
}
