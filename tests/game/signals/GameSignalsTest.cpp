/*
 * Checks that listeners on a world's signals come and go with the behaviours that own them. The
 * listener subscribes on enable and drops its subscriptions on disable, so deactivating its object
 * or unloading its scene is enough to silence it. The tests read this from calls heard and from
 * the subscriber count.
 */
#include <gtest/gtest.h>

#include "engine/scene/Behaviour.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/signals/GameSignals.h"

namespace taxi::test {

namespace {

// Listens to thefts while enabled, as a subsystem's behaviour does.
class TheftListener : public eng::Behaviour {
public:
    int heard = 0;
    void onEnable() override {
        // The callback captures this, so it must not outlive the listener; clearing in onDisable
        // ends it.
        subs_.add(GameSignals::of(world()).carStolen, [this](eng::SceneObject*) { ++heard; });
    }
    void onDisable() override { subs_.clear(); }

private:
    SignalSubscriptions subs_;
};

}  // namespace

TEST(GameSignals, SubscribersComeAndGoWithTheirBehaviours) {
    eng::World world;
    GameSignals& signals = GameSignals::of(world);
    auto* a = world.createObject("Wanted")->addComponent<TheftListener>();
    auto* b = world.createObject("Missions")->addComponent<TheftListener>();
    signals.carStolen.invoke(nullptr);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard, 1);
    EXPECT_TRUE(signals.wantedSystemListening());

    a->object().setActive(false);
    signals.carStolen.invoke(nullptr);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard, 2);
    a->object().setActive(true);
    signals.carStolen.invoke(nullptr);
    EXPECT_EQ(a->heard, 2);
    // Two, not three: enabling again replaced the dropped subscription instead of adding a
    // duplicate.
    EXPECT_EQ(signals.carStolen.count(), 2u);
}

TEST(GameSignals, ASceneUnloadLeavesNoSubscriber) {
    eng::World::registerScene("SignalsA", [](eng::Scene& s) {
        s.createObject("Listener")->addComponent<TheftListener>();
        s.createObject("Listener2")->addComponent<TheftListener>();
    });
    eng::World::registerScene("SignalsB", [](eng::Scene&) {});
    eng::World world;
    ASSERT_TRUE(world.loadScene("SignalsA"));
    EXPECT_EQ(GameSignals::of(world).carStolen.count(), 2u);
    ASSERT_TRUE(world.loadScene("SignalsB"));
    // SignalsB creates no listeners, so anything above zero would be left over from SignalsA.
    EXPECT_EQ(GameSignals::of(world).carStolen.count(), 0u);
    EXPECT_FALSE(GameSignals::of(world).wantedSystemListening());
}

}  // namespace taxi::test
