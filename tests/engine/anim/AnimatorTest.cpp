// Animator parameters, transitions, layers and clip posing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/FigureClips.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {
namespace {

// Drives an Animator by hand on a tiny figure and reads back its parameters, states and the
// rotations of the parts. The fixture builds Figure with a Body below it and LegL and ArmR below
// that, and puts the Animator on the root; clips then reach the parts by name. A test adds
// parameters, states and transitions, changes a parameter, and calls update with a chosen time
// step, so elapsed time is exact. Most checks depend on the steps before them, so inserting an
// update shifts later results.
class AnimatorTest : public ::testing::Test {
protected:
    // Leg and arm get rest positions away from zero, so a clip that wiped the position while
    // rotating a part would show up.
    void SetUp() override {
        figure = world.createObject("Figure");
        body = world.createObject("Body", figure);
        legL = world.createObject("LegL", body);
        legL->setLocalPosition({-0.2f, 0.9f, 0});
        arm = world.createObject("ArmR", body);
        arm->setLocalPosition({0.3f, 1.4f, 0});
        anim = figure->addComponent<Animator>();
    }
    // The world creates the objects that the raw pointers below refer to, so it has to live as
    // long as they are used.
    World world;
    SceneObject* figure = nullptr;
    SceneObject* body = nullptr;
    SceneObject* legL = nullptr;
    SceneObject* arm = nullptr;
    Animator* anim = nullptr;
};

// Pitch of a part in degrees from its local rotation (rest is identity here).
float pitchOf(const SceneObject* o) {
    // Turns the forward axis by the local rotation and takes the angle from its y and z. A turn of
    // 30 degrees about x gives y = -0.5 and z = 0.87, and atan2(0.5, 0.87) is 30; the minus sign
    // makes downward tilt positive.
    Vec3 f = o->localRotation() * Vec3::forward();
    return std::atan2(-f.y, f.z) * kRad2Deg;
}

TEST_F(AnimatorTest, ParametersTable) {
    anim->addFloat("Speed");
    anim->addInt("Lane", 2);
    anim->addBool("Walk");
    anim->addTrigger("Run");
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<bool()> holds;
    };
    // The rows run in order on one animator and build on each other. Speed is set to 4 by the damp
    // time 0 row, and both the frame time 0 row and the wrong type row expect to find that 4
    // untouched. Names are case sensitive: "speed" is not "Speed".
    const Case cases[] = {
        {"float starts at 0", [] {}, [&] { return anim->getFloat("Speed") == 0.0f; }},
        {"float set", [&] { anim->setFloat("Speed", 2.5f); },
         [&] { return anim->getFloat("Speed") == 2.5f; }},
        {"damp time 0 sets at once", [&] { anim->setFloat("Speed", 4.0f, 0.0f, 0.02f); },
         [&] { return anim->getFloat("Speed") == 4.0f; }},
        {"frame time 0 changes nothing", [&] { anim->setFloat("Speed", 9.0f, 0.1f, 0.0f); },
         [&] { return anim->getFloat("Speed") == 4.0f; }},
        {"int initial value", [] {}, [&] { return anim->getInteger("Lane") == 2; }},
        {"int set", [&] { anim->setInteger("Lane", -1); }, [&] { return anim->getInteger("Lane") == -1; }},
        {"bool set", [&] { anim->setBool("Walk", true); }, [&] { return anim->getBool("Walk"); }},
        {"trigger set", [&] { anim->setTrigger("Run"); }, [&] { return anim->getTrigger("Run"); }},
        {"trigger reset", [&] { anim->resetTrigger("Run"); }, [&] { return !anim->getTrigger("Run"); }},
        {"unknown name reads as 0", [&] { anim->setFloat("speed", 3.0f); },
         [&] { return anim->getFloat("speed") == 0.0f; }},
        {"wrong type is ignored", [&] { anim->setBool("Speed", true); },
         [&] { return anim->getFloat("Speed") == 4.0f; }},
    };
    // Starts capturing before the rows run, because the messages checked below are logged while
    // they do.
    LogCapture cap;
    for (const Case& c : cases) {
        c.act();
        EXPECT_TRUE(c.holds()) << c.what;
    }
    // The table has already used this unknown name; using it again must not add a second message.
    anim->setFloat("speed", 1.0f);
    EXPECT_EQ(cap.count("Animator 'Figure': no parameter 'speed'"), 1) << "logged once per name";
    EXPECT_TRUE(cap.contains("Animator 'Figure': parameter 'Speed' is not a bool"));
}

TEST_F(AnimatorTest, DampedFloatApproachesSmoothlyWithoutOvershoot) {
    anim->addFloat("Speed");
    const float dt = 0.02f;
    float prev = 0;
    float afterDampTime = 0;
    for (int i = 1; i <= 100; ++i) {
        anim->setFloat("Speed", 1.0f, 0.1f, dt);
        float v = anim->getFloat("Speed");
        EXPECT_GE(v, prev) << "monotonic, step " << i;
        EXPECT_LE(v, 1.0f) << "never overshoots";
        prev = v;
        // Five steps of 0.02 s make 0.1 s, exactly one damp time.
        if (i == 5) afterDampTime = v;
    }
    EXPECT_GT(afterDampTime, 0.4f);
    EXPECT_LT(afterDampTime, 0.8f) << "about halfway after the damp time";
    // The full 100 steps cover 2 s, or twenty damp times, by which the value has practically
    // arrived.
    EXPECT_NEAR(prev, 1.0f, 1e-3f);
    // A longer damp time is slower; the same target from the other side comes back down.
    anim->setFloat("Speed", 0.0f, 0.5f, dt);
    // One 0.02 s step is a small part of the 0.5 s damp time, so the value has barely left 1.
    EXPECT_GT(anim->getFloat("Speed"), 0.9f);
}

TEST_F(AnimatorTest, TransitionsFollowParametersAndConsumeTriggers) {
    anim->addBool("Walk");
    anim->addTrigger("Hit");
    anim->addFloat("Speed");
    anim->addState({"Idle"});
    anim->addState({"Walk"});
    anim->addState({"Run"});
    // The clip has no pose function; its 0.5 s length is what the exit time is measured against.
    anim->addState({"Hit", makeClip("hit", 0.5f, false, nullptr)});
    anim->addTransition({"Idle", "Walk", {{"Walk", AnimConditionMode::If}}, 0.0f});
    // The one transition here with a fade, 0.2 s long; the others switch at once.
    anim->addTransition({"Walk", "Idle", {{"Walk", AnimConditionMode::IfNot}}, 0.2f});
    anim->addTransition({"Walk", "Run", {{"Speed", AnimConditionMode::Greater, 3.0f}}, 0.0f});
    // An empty source name lets the transition start from whichever state is current.
    anim->addTransition({"", "Hit", {{"Hit", AnimConditionMode::If}}, 0.0f});
    // With no conditions, the exit time alone triggers this one. It is a fraction of the clip, so
    // 1.0 means the end of the 0.5 s.
    AnimTransition back{"Hit", "Idle", {}, 0.0f};
    back.hasExitTime = true;
    back.exitTime = 1.0f;
    anim->addTransition(back);

    // The first state added is current without any call to play.
    EXPECT_TRUE(anim->isInState("Idle"));
    anim->setBool("Walk", true);
    anim->update(0.02f);
    EXPECT_TRUE(anim->isInState("Walk"));
    anim->setFloat("Speed", 3.5f);
    anim->update(0.02f);
    EXPECT_TRUE(anim->isInState("Run"));

    anim->setTrigger("Hit");
    anim->update(0.02f);
    EXPECT_TRUE(anim->isInState("Hit"));
    EXPECT_FALSE(anim->getTrigger("Hit")) << "consumed by the transition";
    anim->setTrigger("Hit");
    anim->update(0.02f);
    EXPECT_TRUE(anim->isInState("Hit")) << "no transition to self";
    EXPECT_TRUE(anim->getTrigger("Hit")) << "kept until a transition uses it";
    // A trigger left set would pull the figure back into Hit as soon as it returned to Idle.
    anim->resetTrigger("Hit");
    // Walk must be off too, or Idle would move straight on to Walk and the check for Idle below
    // could fail.
    anim->setBool("Walk", false);
    anim->setFloat("Speed", 0.0f);
    // Leaves once its 0.5 s clip has played through.
    for (int i = 0; i < 20; ++i) anim->update(0.02f);
    // Together with the update made while already in Hit, about 0.42 s have passed, short of 0.5
    // s. The next ten steps bring it past the end.
    EXPECT_TRUE(anim->isInState("Hit"));
    for (int i = 0; i < 10; ++i) anim->update(0.02f);
    EXPECT_TRUE(anim->isInState("Idle"));

    // Cross-fade: the source stays current until the fade is over.
    anim->setBool("Walk", true);
    anim->update(0.02f);
    EXPECT_TRUE(anim->isInState("Walk"));
    anim->setBool("Walk", false);
    anim->update(0.02f);
    EXPECT_TRUE(anim->inTransition());
    EXPECT_TRUE(anim->isInState("Walk"));
    EXPECT_EQ(anim->nextState(), "Idle");
    // Ten steps of 0.02 s add up to the 0.2 s fade.
    for (int i = 0; i < 10; ++i) anim->update(0.02f);
    EXPECT_TRUE(anim->isInState("Idle"));
    EXPECT_FALSE(anim->inTransition());

    LogCapture cap;
    // A state name may carry its layer as a prefix, and play switches without waiting for an
    // update. An unknown name, tried next, is logged and leaves the current state alone.
    anim->play("Base Layer.Run");
    EXPECT_TRUE(anim->isInState("Run"));
    anim->play("Flying");
    EXPECT_TRUE(anim->isInState("Run"));
    EXPECT_TRUE(cap.contains("Animator 'Figure': no state 'Flying'"));
}

TEST_F(AnimatorTest, ClipsPoseChildrenFasterWithSpeedAndLayersOverride) {
    anim->addFloat("Speed", 1.0f);
    // The leg swings as a sine over one cycle: 30 degrees at a quarter, -30 at three quarters. The
    // Body offset is constant, to check positions separately.
    auto swing = makeClip("Walk", 1.0f, true, [](ClipPose& p, const ClipContext& c) {
        p.rotate("LegL", Vec3{30.0f * std::sin(c.normalizedTime * 2 * kPi), 0, 0});
        p.offset("Body", {0, 0.05f, 0});
    });
    auto aim = makeClip("Aim", 1.0f, true, [](ClipPose& p, const ClipContext&) {
        p.rotate("ArmR", Vec3{-80, 0, 0});
    });
    anim->addState({"Idle"});
    // Playback speed is the fixed 1.0 scaled by the Speed parameter.
    anim->addState({"Walk", swing, 1.0f, "Speed"});
    // The layer starts at weight 0, so its Aim state has no effect until the weight is raised.
    AnimLayer aiming{"AimingLayer", 0.0f};
    aiming.states.push_back({"Aim", aim});
    int aimLayer = anim->addLayer(aiming);
    EXPECT_EQ(anim->layerIndex("AimingLayer"), aimLayer);

    anim->play("Walk");
    anim->update(0.25f);  // a quarter cycle: full swing forward
    EXPECT_NEAR(pitchOf(legL), 30.0f, 0.5f);
    EXPECT_NEAR(body->localPosition().y, 0.05f, 1e-5f);
    EXPECT_NEAR(legL->localPosition().x, -0.2f, 1e-6f) << "rotation keeps the rest position";

    // Twice the speed parameter: the next 0.25 s cover half a cycle (from 1/4 to 3/4).
    anim->setFloat("Speed", 2.0f);
    anim->update(0.25f);
    EXPECT_NEAR(pitchOf(legL), -30.0f, 0.5f);

    EXPECT_NEAR(pitchOf(arm), 0.0f, 1e-3f) << "layer at weight 0 poses nothing";
    anim->setLayerWeight(aimLayer, 0.5f);
    // A step of zero applies the new weight without moving the clips on. Half of -80 degrees is
    // -40.
    anim->update(0.0f);
    EXPECT_NEAR(pitchOf(arm), -40.0f, 0.5f);
    anim->setLayerWeight(aimLayer, 1.0f);
    anim->update(0.0f);
    EXPECT_NEAR(pitchOf(arm), -80.0f, 0.5f);

    // A state without a clip returns the parts to rest.
    anim->setLayerWeight(aimLayer, 0.0f);
    anim->play("Idle");
    anim->update(0.0f);
    EXPECT_NEAR(pitchOf(legL), 0.0f, 1e-3f);
    EXPECT_NEAR(body->localPosition().y, 0.0f, 1e-6f);
    EXPECT_NEAR(pitchOf(arm), 0.0f, 1e-3f);

    // Runs from the frame loop too.
    anim->play("Walk");
    anim->setFloat("Speed", 1.0f);
    // Play starts Walk from the beginning again, so one 0.25 s frame lands on the quarter cycle
    // and 30 degrees.
    world.frame(0.25f);
    EXPECT_NEAR(pitchOf(legL), 30.0f, 0.5f);
}

TEST_F(AnimatorTest, ClonedFigurePosesItsOwnParts) {
    auto lift = makeClip("Lift", 1.0f, true, [](ClipPose& p, const ClipContext&) {
        p.rotate("ArmR", Vec3{-90, 0, 0});
    });
    anim->addState({"Lift", lift});
    anim->update(0.0f);
    SceneObject* copy = world.instantiate(*figure);
    Animator* b = copy->getComponent<Animator>();
    // Must hold before going on, as b is dereferenced next.
    ASSERT_TRUE(b);
    b->update(0.0f);
    // Looks the arm up below the copy, because both figures have a part called ArmR.
    EXPECT_NEAR(pitchOf(copy->findDeep("ArmR")), -90.0f, 0.5f);
    anim->play("Lift");
    EXPECT_TRUE(b->isInState("Lift"));
}

TEST_F(AnimatorTest, FigureClipsPoseTheStandardParts) {
    anim->addTrigger("Die");
    anim->addState({"Walk", FigureClips::walk()});
    anim->addState({"Sit", FigureClips::sit()});
    anim->addState({"Die", FigureClips::die()});
    anim->addTransition({"", "Die", {{"Die", AnimConditionMode::If}}, 0.0f});
    anim->update(0.25f);
    // Negative pitch swings a hanging leg towards +z, which is forward.
    EXPECT_LT(pitchOf(legL), -20.0f) << "left leg forward a quarter into the step";
    anim->play("Sit");
    anim->update(0.0f);
    EXPECT_NEAR(pitchOf(legL), -90.0f, 0.5f);
    // Sitting lowers the body by 0.45 from its rest height of 0.
    EXPECT_NEAR(body->localPosition().y, -0.45f, 1e-5f);
    anim->setTrigger("Die");
    // Runs for 1.2 s and must still be in Die, which has no transition leading out.
    for (int i = 0; i < 60; ++i) anim->update(0.02f);
    EXPECT_TRUE(anim->isInState("Die"));
    // The body's up axis now points along -z, as after a turn of -90 degrees about x.
    EXPECT_NEAR((body->localRotation() * Vec3::up()).z, -1.0f, 0.01f) << "lies on its back and stays there";
}

}  // namespace
}  // namespace eng
