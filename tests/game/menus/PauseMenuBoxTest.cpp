// The springing pause box in a scene of its own: the box opens on the real clock with its
// overshoot while the game clock is frozen, the clock comes back only once the box has shrunk
// away, a reopen during the close starts the box from nothing again, Escape and leaving the window
// work as with the other pause, and the menu button saves on the way to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/common/InstallContext.h"
#include "game/menus/PauseMenuController.h"
#include "game/menus/PauseSetup.h"
#include "game/progress/GameManager.h"
#include "game/world/GameScenes.h"
#include "game/world/Services.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

PauseMenuBoxObjects g_box;

class PauseBox : public ::testing::Test {
protected:
    void SetUp() override {
        registerGameScenes();
        eng::World::registerScene("PauseBoxStreet", [](eng::Scene& s) {
            ensurePersistentServices(s);
            InstallContext ctx(s);
            g_box = addPauseMenuBox(ctx);
        });
        ASSERT_TRUE(g->loadScene("PauseBoxStreet"));
        g.frames(2);
        ASSERT_NE(g_box.controller, nullptr);
    }
    float boxScale() const { return c().menuBox->localScale().x; }
    PauseMenuController& c() const { return *g_box.controller; }
    bool layerShown() const { return g_box.root->activeSelf(); }
    testutil::HeadlessWorld g;
};

TEST_F(PauseBox, OpensWithItsOvershootOnTheRealClockWhileTheGameClockStands) {
    EXPECT_FALSE(layerShown());
    EXPECT_EQ(boxScale(), 0.0f);
    g->clock().timeScale = 0.5f;
    g_box.pauseButton->click();
    EXPECT_TRUE(c().isOpen());
    EXPECT_TRUE(layerShown());
    EXPECT_FALSE(g_box.pauseButton->object().activeSelf());
    EXPECT_EQ(g->clock().timeScale, 0.0f);
    const float frozen = g->clock().time;
    float most = 0.0f;
    for (int i = 0; i < 20; ++i) {
        g.frames(1);
        most = std::max(most, boxScale());
    }
    EXPECT_EQ(g->clock().time, frozen);
    EXPECT_NEAR(most, 1.08f, 0.01f);  // the overshoot at 60 % of the opening
    EXPECT_EQ(boxScale(), 1.0f);
    EXPECT_EQ(c().backgroundGroup->alpha, 1.0f);
    EXPECT_EQ(c().menuBoxGroup->alpha, 1.0f);
}

TEST_F(PauseBox, TheClockComesBackOnlyOnceTheBoxHasShrunkAwayAndAReopenStartsFromNothing) {
    g_box.pauseButton->click();
    g.frames(20);
    g_box.resumeButton->click();
    EXPECT_FALSE(c().isOpen());
    g.frames(13);  // 0.26 s of the 0.28 s close
    EXPECT_EQ(g->clock().timeScale, 0.0f);
    EXPECT_TRUE(layerShown());
    EXPECT_LT(boxScale(), 0.15f);
    g.frames(2);
    EXPECT_EQ(g->clock().timeScale, 1.0f);
    EXPECT_FALSE(layerShown());
    EXPECT_TRUE(g_box.pauseButton->object().activeSelf());

    // Reopened half-way through a close (the pause button is hidden meanwhile, so from code): the
    // box grows again from scale openCurve(0) = 0.
    g_box.pauseButton->click();
    g.frames(20);
    g_box.resumeButton->click();
    g.frames(7);
    const float halfClosed = boxScale();
    EXPECT_GT(halfClosed, 0.3f);
    c().OnPauseButtonPressed();
    g.frames(1);
    EXPECT_LT(boxScale(), halfClosed);
    EXPECT_EQ(g->clock().timeScale, 0.0f);
    g.frames(20);
    EXPECT_EQ(boxScale(), 1.0f);
    EXPECT_TRUE(c().isOpen());
}

TEST_F(PauseBox, EscapeOpensAndClosesAndLeavingTheWindowOpens) {
    g.input().tapKey(eng::Key::Escape);
    g.frames(1);
    EXPECT_TRUE(c().isOpen());
    EXPECT_EQ(g->clock().timeScale, 0.0f);
    g.frames(20);
    g.input().tapKey(eng::Key::Escape);
    g.frames(20);
    EXPECT_FALSE(c().isOpen());
    EXPECT_EQ(g->clock().timeScale, 1.0f);
    g->appPause(true);
    EXPECT_TRUE(c().isOpen());
    g->appPause(false);
    g.frames(20);
    EXPECT_TRUE(c().isOpen());  // coming back leaves it open
}

TEST_F(PauseBox, TheMenuButtonSavesAndGoesToTheMenu) {
    g_box.pauseButton->click();
    g.frames(5);
    GameManager::Instance->Data->coins = 4321;
    g_box.menuButton->click();
    g.frames(2);
    EXPECT_EQ(g->activeScene().name(), "Menu");
    EXPECT_EQ(g->clock().timeScale, 1.0f);
    std::ifstream in(g.folder().path() + "/save.json");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("\"coins\": 4321"), std::string::npos);
}

}  // namespace
}  // namespace taxi
