// The animator's ragdoll switch over the figure's limb bodies.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {
namespace {

// Switches a figure between animation and ragdoll and checks both its limb bodies and its pose.
// The bodies on Hips and ArmR start kinematic, turn dynamic with the ragdoll and return
// afterwards, while the body on the root stays kinematic throughout. The steps share one clip's
// progress, so their order matters.
TEST(AnimatorRagdoll, LimbBodiesGoDynamicAndPosingStops) {
    World world;
    SceneObject* figure = world.createObject("Figure");
    RigidBody* own = figure->addComponent<RigidBody>();
    own->setKinematic(true);
    SceneObject* hips = world.createObject("Hips", figure);
    SceneObject* arm = world.createObject("ArmR", hips);
    RigidBody* hipsBody = hips->addComponent<RigidBody>();
    RigidBody* armBody = arm->addComponent<RigidBody>();
    hipsBody->setKinematic(true);
    armBody->setKinematic(true);

    auto* anim = figure->addComponent<Animator>();
    // The angle grows with clip time, so a skipped or resumed pose is visible: half way through it
    // is 45 degrees.
    anim->addState({"Wave", makeClip("Wave", 1.0f, true, [](ClipPose& p, const ClipContext& c) {
                        p.rotate("ArmR", Vec3{0, 0, 90.0f * c.normalizedTime});
                    })});
    anim->update(0.5f);
    Quat posed = arm->localRotation();

    anim->setRagdoll(true);
    EXPECT_TRUE(anim->ragdoll());
    EXPECT_FALSE(hipsBody->isKinematic());
    EXPECT_FALSE(armBody->isKinematic());
    EXPECT_TRUE(own->isKinematic()) << "the figure's own body is left to the game";
    anim->update(0.25f);
    EXPECT_EQ(arm->localRotation(), posed) << "a ragdoll is not posed";

    anim->setRagdoll(false);
    EXPECT_TRUE(hipsBody->isKinematic());
    EXPECT_TRUE(armBody->isKinematic());
    // Any clip time other than the half way point gives an angle different from the saved one.
    anim->update(0.25f);
    EXPECT_FALSE(arm->localRotation() == posed) << "posing resumes";
}

}  // namespace
}  // namespace eng
