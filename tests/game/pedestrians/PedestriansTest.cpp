// Reactive pedestrians in a small scene: car contact, shots heard, damage, boosts, the road check.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "game/common/InstallContext.h"
#include "game/pedestrians/PedestrianSetup.h"
#include "tests/game/pedestrians/PedestrianScene.h"

namespace taxi::test {
namespace {

using eng::Vec3;

class ReactivePedestrian : public PedestrianScene {
protected:
    Pedestrians* ped = nullptr;
    CountingVoice* voice = nullptr;

    void spawn(const Vec3& at) {
        bake();
        ped = pedestrianAt(at);
        voice = ped->object().addComponent<CountingVoice>();
        run(0.2f);
        // A fatal assertion needs a function returning void, so results go out through the fields.
        // On failure it leaves spawn() only, and the calling test goes on.
        ASSERT_TRUE(ped->agent && ped->agent->isOnNavMesh());
    }
    // A car body floating at hip height, moving along +z at a constant speed.
    eng::RigidBody* car(const Vec3& at, float speed) {
        eng::SceneObject* c = world().createObject("TrafficCar");
        c->tag = "Car";
        c->setPosition(at);
        c->addComponent<eng::BoxCollider>()->setSize({1.8f, 1.0f, 4.2f});
        auto* rb = c->addComponent<eng::RigidBody>();
        rb->setMass(1200.0f);
        // With gravity off the body stays at hip height and loses no speed to the ground before
        // contact, which matters when the cases are as close as 4.0 and 4.05.
        rb->setUseGravity(false);
        rb->setVelocity({0, 0, speed});
        return rb;
    }
};

TEST_F(ReactivePedestrian, OnlyACarFasterThanFourMetresASecondKillsAndOnlyWhileThePlayerDrives) {
    struct Case {
        float speed;
        bool playerDriving;
        bool dies;
    };
    // 4.0 exactly only nudges; just above kills; on foot nobody is run over at any speed.
    const Case cases[] = {{4.0f, true, false}, {4.05f, true, true}, {12.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        reset();
        spawn({10, 0, 0});
        // The player counts as driving while onFoot is disabled.
        onFoot->setEnabled(!c.playerDriving);
        run(0.1f);
        // The body is 4.2 m long, so its front starts 4.0 - 2.1 = 1.9 m from the pedestrian's
        // centre. Even at 4 m/s it arrives within 0.48 s, well inside the 1.5 s run.
        car(ped->object().position() + Vec3{0, 0.9f, -4.0f}, c.speed);
        run(1.5f);
        EXPECT_EQ(ped->dead, c.dies);
        EXPECT_EQ(voice->reactions, 0);  // a car plays no voice
        // Health stays at 3 even when the car kills: being run over sets dead without spending
        // health, unlike TakeDamage.
        EXPECT_EQ(ped->health, 3);
        if (!c.dies) continue;
        EXPECT_EQ(ped->object().layer, GameLayers::Dead);
        EXPECT_EQ(ped->object().find("Body")->layer, GameLayers::Dead);
        EXPECT_FALSE(ped->agent->enabled());
        EXPECT_FALSE(ped->rb->isKinematic());
        // The object gets destroyed below, after which ped dangles until the next spawn(); the Ref
        // can still be asked whether it is alive.
        eng::Ref<eng::SceneObject> body(&ped->object());
        // At 4.05 m/s death comes at most 0.47 s into the 1.5 s run. The body is then dead for
        // about 9 s after this run and just over 10 s after the next.
        run(8.0f);
        EXPECT_TRUE(body.alive());
        run(1.0f);
        EXPECT_FALSE(body.alive());  // removed 10 s after death
    }
}

TEST_F(ReactivePedestrian, ThreeBodyHitsOrOneHeadHitKillAndNothingReachesTheDead) {
    struct Case {
        std::vector<int> hits;
        int health;
        bool dead;
        int reactions;  // a lethal hit still reacts; hits after death do not
    };
    // Health starts at 3 and is not clamped: a hit of 10 leaves 3 - 10 = -7. In the last case the
    // third hit kills, so the fourth and fifth change neither health nor the reaction count.
    const Case cases[] = {
        {{1, 1}, 1, false, 2}, {{1, 1, 1}, 0, true, 3}, {{10}, -7, true, 1}, {{1, 1, 1, 1, 10}, 0, true, 3}};
    for (const Case& c : cases) {
        reset();
        spawn({10, 0, 0});
        for (int h : c.hits) ped->TakeDamage(h);
        EXPECT_EQ(ped->health, c.health);
        EXPECT_EQ(ped->dead, c.dead);
        EXPECT_EQ(voice->reactions, c.reactions);
        EXPECT_EQ(ped->agent->enabled(), !c.dead);
        if (!c.dead) {
            EXPECT_FLOAT_EQ(ped->agent->speed, ped->boostedSpeed);
        }
    }
}

TEST_F(ReactivePedestrian, HearsAShotUpToTwentyMetresAway) {
    struct Case {
        float distance;
        bool heard;
    };
    const Case cases[] = {{20.0f, true}, {20.01f, false}};
    for (const Case& c : cases) {
        reset();
        spawn({10, 0, 0});
        const float walking = ped->agent->speed;
        ped->OnHeardShooting(ped->object().position() + Vec3{0, 0, c.distance});
        EXPECT_FLOAT_EQ(ped->agent->speed, c.heard ? 6.0f : walking) << c.distance;
        // A boosted pedestrian does not pause at all, hence the idle of 0; one that heard nothing
        // keeps its 3 s.
        EXPECT_FLOAT_EQ(ped->idleDuration, c.heard ? 0.0f : 3.0f);
        EXPECT_EQ(voice->reactions, c.heard ? 1 : 0);
    }
}

TEST_F(ReactivePedestrian, ASecondShotExtendsTheBoostAndItsEndRestoresAnIdleOfThree) {
    spawn({10, 0, 0});
    ped->idleDuration = 7.0f;  // the scene's own value is not what comes back
    const float walking = ped->defaultSpeed;
    ped->OnHeardShooting(ped->object().position());
    // The second shot falls inside the first boost. Without an extension the speed would drop 10 s
    // after the first shot, long before the check at 14.8 s.
    run(5.0f);
    ped->OnHeardShooting(ped->object().position());
    run(9.8f);  // 14.8 s after the first shot
    EXPECT_FLOAT_EQ(ped->agent->speed, 6.0f);
    EXPECT_FLOAT_EQ(ped->idleDuration, 0.0f);
    run(0.4f);  // 10.2 s after the second
    EXPECT_FLOAT_EQ(ped->agent->speed, walking);
    EXPECT_FLOAT_EQ(ped->idleDuration, 3.0f);
}

TEST_F(ReactivePedestrian, OnTheRoadItHeadsForTheNearestPavementWithinASecond) {
    waypoint({-2, 0, 25});  // its wandering goal lies across the road
    spawn({0.5f, 0, 0});
    // The wandering goal has |x| = 2, so it cannot satisfy this condition by itself. A negative
    // result means the time ran out.
    const float t = runUntil(1.2f, [&] { return std::abs(ped->agent->destination().x) >= 2.9f; });
    ASSERT_GE(t, 0.0f) << "no turn off the road";
    EXPECT_LT(Vec3::distance(ped->agent->destination(), ped->object().position()), 10.0f);
    EXPECT_NEAR(ped->agent->destination().z, ped->object().position().z, 1.0f);
    run(2.5f);
    // The destination alone proves only the intention; this checks that the pedestrian really
    // reached the pavement.
    eng::NavHit hit;
    ASSERT_TRUE(world().system<eng::NavMesh>().samplePosition(ped->object().position(), hit, 1.0f));
    EXPECT_EQ(hit.area, eng::NavAreas::Walkable);
}

TEST_F(ReactivePedestrian, AThrownOutDriverWakesAsAReactivePedestrianAndRuns) {
    bake();
    eng::SceneObject* seated = world().createObject("Driver");
    figureParts(seated);
    seated->markAsTemplate();
    InstallContext ctx(world().activeScene());
    ctx.drivers = {seated};
    ctx.player = player;
    // The component goes onto the template, so the copy instantiated next already carries it.
    addPedestrians(ctx, CityPedestrians::None);
    eng::SceneObject* driver = world().instantiate(*seated, {10, 0, 0}, eng::Quat::identity());
    auto* p = driver->getComponent<Pedestrians>();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->enabled());  // asleep while it sits in the car
    run(0.5f);
    EXPECT_FALSE(p->agent);
    // What the car-entry logic does with the driver it throws out.
    p->setEnabled(true);
    // The agent appears only once the enabled component has run, so these frames come before the
    // boost and the checks on it.
    run(0.1f);
    p->BoostSpeed();
    ASSERT_TRUE(p->agent && p->agent->isOnNavMesh());
    EXPECT_FLOAT_EQ(p->agent->speed, 6.0f);
    p->TakeDamage(10);
    EXPECT_TRUE(p->dead);
}

TEST_F(ReactivePedestrian, AnUnknownLayerIsReportedAndChangesNothing) {
    eng::LogCapture log;
    eng::SceneObject* o = world().createObject("Figure");
    world().createObject("Arm", o)->layer = 3;
    Pedestrians::SetLayerRecursively(o, "NoSuchLayer");
    // The whole text has to match, so rewording the log message breaks this test.
    EXPECT_TRUE(log.contains("Layer 'NoSuchLayer' وجود نداره!"));
    EXPECT_EQ(o->layer, 0);
    EXPECT_EQ(o->child(0)->layer, 3);
}

}  // namespace
}  // namespace taxi::test
