// Transforms, lookups, cloning and scene loading.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"

using namespace eng;

static void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, YawTurnsForwardTowardRight) {
    World w;
    SceneObject* o = w.createObject("o");
    o->setRotation(Quat::euler(0, 90, 0));
    expectNear(o->forward(), {1, 0, 0});
    expectNear(o->right(), {0, 0, -1});
    o->setRotation(Quat::euler(90, 0, 0));  // positive pitch looks down
    expectNear(o->forward(), {0, -1, 0});
    // Yaw must come back as 200 and not as the equal turn -160. The looser tolerance of 0.01
    // leaves room for rounding on the way through the quaternion.
    Vec3 e = Quat::euler(10, 200, 30).eulerAngles();
    expectNear(e, {10, 200, 30}, 1e-2f);
}

TEST(Transform, ParentChildConversions) {
    World w;
    SceneObject* p = w.createObject("p");
    SceneObject* c = w.createObject("c", p);
    p->setPosition({10, 0, 0});
    p->setRotation(Quat::euler(0, 90, 0));
    p->setLocalScale({2, 2, 2});
    c->setLocalPosition({0, 0, 1});
    // The local point is scaled, turned, then moved: (0,0,1) becomes (0,0,2), yaw 90 makes it
    // (2,0,0), and the parent's position gives (12,0,0).
    expectNear(c->position(), {12, 0, 0});
    expectNear(p->inverseTransformPoint(c->position()), {0, 0, 1});
    // Setting a world position solves for the local one: the offset from the parent is (0,5,0),
    // yaw leaves it alone, and dividing by scale 2 gives 2.5.
    c->setPosition({10, 5, 0});
    expectNear(c->localPosition(), {0, 2.5f, 0});
    c->setParent(nullptr, true);
    expectNear(c->position(), {10, 5, 0});
    // Reparenting has to change the version even though the world position stays the same. The
    // check is for inequality, so it doesn't fix how far the number moves.
    uint64_t v = c->poseVersion();
    c->setParent(p, true);
    EXPECT_NE(c->poseVersion(), v);
    expectNear(c->position(), {10, 5, 0});
    Quat q = Quat::lookRotation({1, 0, 1});
    expectNear(q * Vec3::forward(), Vec3{1, 0, 1}.normalized());
}

TEST(Hierarchy, FindByPathTagAndType) {
    World w;
    SceneObject* canvas = w.createObject("Canvas");
    SceneObject* mc = w.createObject("mobileControls", canvas);
    SceneObject* slider = w.createObject("XP-Slider", mc);
    w.createObject("XP", slider);
    EXPECT_EQ(canvas->find("mobileControls/XP-Slider"), slider);
    EXPECT_EQ(canvas->find("mobileControls/missing"), nullptr);
    // The search must compare whole names. XP-Slider is met on the way down to XP, and a prefix
    // match would return it, with mobileControls as the parent.
    EXPECT_EQ(canvas->findDeep("XP")->parent(), slider);
    slider->tag = "Player";
    EXPECT_EQ(w.findWithTag("Player"), slider);
    // Only the slider's parent is switched off, so the tag lookup has to respect activity
    // inherited from above and not just the object's own flag.
    mc->setActive(false);
    EXPECT_EQ(w.findWithTag("Player"), nullptr);
    // The content names its own slots.
    Layers::defineLayer(10, "npc");
    Layers::defineLayer(9, "Police");
    Layers::defineLayer(8, "Ground");
    EXPECT_EQ(Layers::nameToLayer("npc"), 10);
    EXPECT_EQ(Layers::mask({"Police", "Ground"}), layerBit(9) | layerBit(8));
    EXPECT_EQ(Layers::nameToLayer("UI"), Layers::UI);
    EXPECT_EQ(Layers::nameToLayer("nope"), -1);
}

namespace {
// One reference points inside the cloned hierarchy and the other outside it, so the two copy rules
// can be told apart. Speed is set away from its default of 1 to show that it was copied.
struct Door : Behaviour {
    Ref<SceneObject> panel;
    Ref<SceneObject> outside;
    float speed = 1.0f;
};
}  // namespace

TEST(Cloning, CopiesHierarchyAndRemapsInnerReferences) {
    World w;
    SceneObject* outside = w.createObject("street");
    SceneObject* tmpl = w.createObject("Garage");
    SceneObject* panel = w.createObject("panel", tmpl);
    Door* d = tmpl->addComponent<Door>();
    d->panel = panel;
    d->outside = outside;
    d->speed = 3.0f;
    tmpl->markAsTemplate();
    SceneObject* copy = w.instantiate(*tmpl, {5, 0, 0}, Quat::identity());
    // The template itself is inactive, but its copy must come out active.
    ASSERT_TRUE(copy->activeSelf());
    Door* cd = copy->getComponent<Door>();
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->speed, 3.0f);
    // A reference into the template is redirected to the matching object in the copy, while one
    // that leads outside keeps its target.
    EXPECT_EQ(cd->panel.get(), copy->find("panel"));
    EXPECT_NE(cd->panel.get(), panel);
    EXPECT_EQ(cd->outside.get(), outside);
    EXPECT_FALSE(tmpl->activeSelf());
}

TEST(Scenes, LoadUnknownFailsAndSurvivorsStay) {
    World::registerScene("TestA", [](Scene& s) { s.createObject("a-thing"); });
    World::registerScene("TestB", [](Scene& s) { s.createObject("b-thing"); });
    World w;
    LogCapture cap;
    EXPECT_FALSE(w.loadScene("Nope"));
    EXPECT_TRUE(cap.contains("World: Scene 'Nope' is not registered"));
    ASSERT_TRUE(w.loadScene("TestA"));
    SceneObject* keeper = w.createObject("keeper");
    w.keepAcrossScenes(keeper);
    EXPECT_NE(w.find("a-thing"), nullptr);
    auto op = w.loadSceneAsync("TestB");
    // With activation held back, loading stops at progress 0.9 and isDone stays false however many
    // frames pass. Once it is allowed, a single frame finishes the switch.
    op->allowSceneActivation = false;
    for (int i = 0; i < 10; ++i) w.frame(0.02f);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    op->allowSceneActivation = true;
    w.frame(0.02f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(w.activeScene().name(), "TestB");
    EXPECT_EQ(w.find("a-thing"), nullptr);
    EXPECT_NE(w.find("b-thing"), nullptr);
    EXPECT_NE(w.find("keeper"), nullptr);
}
