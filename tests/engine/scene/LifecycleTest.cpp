// Behaviour lifecycle order, activation, destruction and weak references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"

using namespace eng;

namespace {
// Outlives the probes, so calls made during their destruction can still be read afterwards.
std::vector<std::string> g_calls;

struct Probe : Behaviour {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void onCreate() override { g_calls.push_back(tag + ".create"); }
    void onEnable() override { g_calls.push_back(tag + ".enable"); }
    void onFirstFrame() override { g_calls.push_back(tag + ".first"); }
    void onPhysicsStep() override { g_calls.push_back(tag + ".physics"); }
    void onFrame() override { g_calls.push_back(tag + ".frame"); }
    void onAfterFrame() override { g_calls.push_back(tag + ".after"); }
    void onDisable() override { g_calls.push_back(tag + ".disable"); }
    void onDestroy() override { g_calls.push_back(tag + ".destroy"); }
};

struct Spawner : Behaviour {
    void onFrame() override {
        // Without this flag each frame would spawn another object.
        if (!done) {
            done = true;
            world().createObject("late")->addComponent<Probe>("late");
        }
    }
    bool done = false;
};
}  // namespace

class Lifecycle : public ::testing::Test {
protected:
    // The call log is global and would otherwise carry entries over from the previous test,
    // whereas the world is built anew for each one.
    void SetUp() override { g_calls.clear(); }
    World world;
};

TEST_F(Lifecycle, CallOrderOfOneFrame) {
    world.createObject("a")->addComponent<Probe>("a");
    // Both calls happen inside addComponent, before any frame has run.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.enable"}));
    g_calls.clear();
    world.frame(0.02f);
    // A frame of 0.02 s is worth exactly one physics step, which falls between the first-frame
    // call and the frame call.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.first", "a.physics", "a.frame", "a.after"}));
}

TEST_F(Lifecycle, CreatedDuringFrameGetsFirstFrameBeforeAnyUpdate) {
    world.createObject("s")->addComponent<Spawner>();
    world.frame(0.02f);
    // The new probe is created and enabled at once but gets nothing more in this frame, not even
    // its after-frame call.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late.create", "late.enable"}));
    g_calls.clear();
    world.frame(0.02f);
    EXPECT_EQ(g_calls.front(), "late.first");
}

TEST_F(Lifecycle, InactiveObjectDefersCreationAndDeactivationDisables) {
    SceneObject* parent = world.createObject("parent");
    SceneObject* child = world.createObject("child", parent);
    parent->setActive(false);
    child->addComponent<Probe>("c");
    // Under an inactive parent even creation is put off. It happens when the parent is shown,
    // directly inside setActive.
    EXPECT_TRUE(g_calls.empty());
    parent->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.create", "c.enable"}));
    g_calls.clear();
    parent->setActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.disable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // Hiding the parent leaves the child's own flag set, so the child returns when the parent
    // does.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(Lifecycle, DestroyAtEndOfFrameAndRefsReadAbsent) {
    SceneObject* o = world.createObject("x");
    Probe* p = o->addComponent<Probe>("x");
    Ref<SceneObject> ro(o);
    Ref<Probe> rp(p);
    world.frame(0.02f);
    g_calls.clear();

    struct Killer : Behaviour {
        Ref<SceneObject> target;
        void onFrame() override { world().destroy(target.get()); }
    };
    world.createObject("k")->addComponent<Killer>()->target = ro;
    world.frame(0.02f);
    // The target was destroyed from a frame callback, yet by the time the frame returns both
    // references read absent, the one to the component included.
    EXPECT_FALSE(ro.alive());
    EXPECT_FALSE(rp.alive());
    EXPECT_EQ(g_calls.back(), "x.destroy");
    EXPECT_EQ(world.find("x"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTime) {
    SceneObject* o = world.createObject("x");
    Ref<SceneObject> r(o);
    world.destroy(o, 0.1f);
    // Four frames make 0.08 s, short of the delay, and six make 0.12 s, past it. The fifth lands
    // on 0.1 s, where rounding could decide, so nothing is checked there.
    for (int i = 0; i < 4; ++i) world.frame(0.02f);
    EXPECT_TRUE(r.alive());
    for (int i = 0; i < 2; ++i) world.frame(0.02f);
    EXPECT_FALSE(r.alive());
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoCallbacks) {
    Probe* p = world.createObject("a")->addComponent<Probe>("a");
    p->setEnabled(false);
    // Drops the calls made by adding and disabling the probe, so that what follows shows the frame
    // alone.
    g_calls.clear();
    world.frame(0.02f);
    EXPECT_TRUE(g_calls.empty());
    p->setEnabled(true);
    world.frame(0.02f);
    // Enabling again doesn't repeat creation, but the first-frame call is still owed because no
    // frame ran while the probe was enabled.
    EXPECT_EQ(g_calls[0], "a.enable");
    EXPECT_EQ(g_calls[1], "a.first");
}

TEST_F(Lifecycle, PhysicsStepsFollowScaledTime) {
    int steps = 0;
    struct Counter : Behaviour {
        // Has no initial value and must be set before the first physics step.
        int* n;
        void onPhysicsStep() override { ++*n; }
    };
    world.createObject("c")->addComponent<Counter>()->n = &steps;
    // Each frame is worth two and a half steps, so the remainder has to carry over. Dropping it
    // would give 20 steps.
    for (int i = 0; i < 10; ++i) world.frame(0.05f);  // 0.5 s = 25 steps
    EXPECT_EQ(steps, 25);
    world.clock().timeScale = 0.0f;
    for (int i = 0; i < 10; ++i) world.frame(0.05f);
    EXPECT_EQ(steps, 25);
}

namespace {
struct Manager : Behaviour {
    // Static, so it is shared by every world and outlasts each of them.
    static inline Ref<Manager> Instance;
    void onCreate() override { claimInstance(Instance, this); }
};
}  // namespace

TEST_F(Lifecycle, SingleInstanceSecondCopyDestroysItself) {
    Manager* a = world.createObject("m1")->addComponent<Manager>();
    world.createObject("m2")->addComponent<Manager>();
    // The second copy is only marked when it finds the slot taken, and this frame removes it
    // together with its object.
    world.frame(0.02f);
    EXPECT_EQ(Manager::Instance.get(), a);
    EXPECT_EQ(world.find("m2"), nullptr);
    // Leaves the slot empty for whatever uses it next in this process.
    Manager::Instance.reset();
}
