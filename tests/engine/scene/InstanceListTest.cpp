// Live instance lists: World::instances follows enabling, disabling, deactivation and destruction,
// and answers in the order of findObjectsOfType, which it replaces on per-frame paths.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/World.h"

using namespace eng;

namespace {

struct Listed : Behaviour {
    Listed() { listAs<Listed>(); }
};
struct ListedChild : Listed {};
struct NotListed : Behaviour {};

// The list must always give what the slow scan gives for enabled, live instances.
std::vector<Listed*> scanned(World& w) {
    std::vector<Listed*> out;
    for (Listed* l : w.findObjectsOfType<Listed>())
        if (l->isActiveAndEnabled()) out.push_back(l);
    return out;
}

}  // namespace

TEST(InstanceList, FollowsEnableDisableDeactivationAndDestruction) {
    World w;
    SceneObject* a = w.createObject("a");
    SceneObject* b = w.createObject("b");
    Listed* la = a->addComponent<Listed>();
    Listed* lb = b->addComponent<ListedChild>();
    b->addComponent<NotListed>();
    EXPECT_EQ(w.instances<Listed>(), (std::vector<Listed*>{la, lb}));

    la->setEnabled(false);
    EXPECT_EQ(w.instances<Listed>(), (std::vector<Listed*>{lb}));
    la->setEnabled(true);
    b->setActive(false);
    EXPECT_EQ(w.instances<Listed>(), (std::vector<Listed*>{la}));
    b->setActive(true);
    EXPECT_EQ(w.instances<Listed>(), scanned(w));

    // Marked for destruction: gone from the answer at once, as from the scan.
    w.destroy(a);
    EXPECT_EQ(w.instances<Listed>(), (std::vector<Listed*>{lb}));
    w.frame(0.02f);
    EXPECT_EQ(w.instances<Listed>(), (std::vector<Listed*>{lb}));
    w.destroy(lb);
    w.frame(0.02f);
    EXPECT_TRUE(w.instances<Listed>().empty());
    EXPECT_TRUE(w.instances<NotListed>().empty());  // a type without a list has an empty one
}

TEST(InstanceList, OrderIsTheScanOrderAcrossScenesClonesAndLateComponents) {
    World w;
    SceneObject* first = w.createObject("first");
    SceneObject* second = w.createObject("second");
    SceneObject* kept = w.createObject("kept");
    kept->addComponent<Listed>();
    second->addComponent<Listed>();
    // Enabled later but created earlier: a scan finds it first.
    Listed* late = first->addComponent<Listed>();
    late->setEnabled(false);
    late->setEnabled(true);
    first->addComponent<Listed>();  // a second one on the same object comes after the first
    w.keepAcrossScenes(kept);       // the kept scene is scanned after the active one
    SceneObject* clone = w.instantiate(*second);
    EXPECT_TRUE(clone->getComponent<Listed>()->listed());  // a clone is listed as its source
    std::vector<Listed*> got = w.instances<Listed>();
    EXPECT_EQ(got, scanned(w));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got.front(), late);
    EXPECT_EQ(&got.back()->object(), kept);
}

TEST(InstanceList, ASceneLoadEmptiesTheActiveScenesShare) {
    World::registerScene("InstanceListScene", [](Scene& s) { s.createObject("x")->addComponent<Listed>(); });
    World w;
    SceneObject* kept = w.createObject("kept");
    Listed* survivor = kept->addComponent<Listed>();
    w.keepAcrossScenes(kept);
    w.createObject("old")->addComponent<Listed>();
    ASSERT_TRUE(w.loadScene("InstanceListScene"));
    std::vector<Listed*> got = w.instances<Listed>();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->object().name, "x");
    EXPECT_EQ(got[1], survivor);
}
