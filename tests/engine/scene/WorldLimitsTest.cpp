// The frame loop's guards against work that feeds itself: a cycle of scenes that ask for each other
// while being built, and destroy callbacks that keep destroying something new. Both stop for the
// frame with an error and carry on in the next one.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace eng {
namespace {

int errorsContaining(const LogCapture& log, const std::string& part) {
    int n = 0;
    for (const auto& e : log.entries())
        n += e.level == LogLevel::Error && e.text.find(part) != std::string::npos;
    return n;
}

TEST(WorldLimits, ACycleOfScenesStopsForTheFrameWithAnError) {
    World::registerScene("CycleA", [](Scene& s) { s.world().loadScene("CycleB"); });
    World::registerScene("CycleB", [](Scene& s) { s.world().loadScene("CycleA"); });
    LogCapture log;
    World world;
    ASSERT_TRUE(world.loadScene("CycleA"));
    EXPECT_EQ(errorsContaining(log, "asked for another while being built"), 1);
    world.frame(0.02f);  // the waiting scene is built and the cycle trips again, without hanging
    EXPECT_EQ(errorsContaining(log, "asked for another while being built"), 2);
}

// Destroyed, it leaves a successor that is destroyed at once, until the count runs out.
class Relay : public Behaviour {
public:
    int* left = nullptr;
    void onDestroy() override {
        if (!left || *left <= 0) return;
        --*left;
        SceneObject* next = world().createObject("relay");
        next->addComponent<Relay>()->left = left;
        world().destroy(next);
    }
};

TEST(WorldLimits, DestroyCallbacksThatKeepDestroyingStopForTheFrameWithAnError) {
    const struct {
        int relays;
        int errors;  // rounds of 16 that end with work left over
    } cases[] = {{10, 0}, {40, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relays);
        LogCapture log;
        World world;
        int left = c.relays;
        SceneObject* first = world.createObject("relay");
        first->addComponent<Relay>()->left = &left;
        world.destroy(first);
        for (int f = 0; f < 4; ++f) world.frame(0.02f);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(errorsContaining(log, "kept queuing destruction"), c.errors);
    }
}

}  // namespace
}  // namespace eng
