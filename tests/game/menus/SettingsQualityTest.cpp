// The picture quality of the record: in effect from a scene's first frame (the settings panel
// sleeps until opened), and changed, saved and applied at once by the panel's buttons.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "game/menus/SettingsPanel.h"
#include "game/progress/GameManager.h"
#include "game/world/GameScenes.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

TEST(SettingsQuality, StoredLevelHoldsFromTheFirstFrameAndTheButtonsChangeIt) {
    testutil::HeadlessWorld g;
    registerGameScenes();
    ASSERT_TRUE(g->loadScene("Menu"));
    g.frames(2);
    ASSERT_NE(GameManager::Instance.get(), nullptr);
    GameManager::Instance->Data->qualityLevel = 0;
    ASSERT_TRUE(g->loadScene("Menu"));
    g.frames(2);
    const eng::RenderSettings& s = g->system<eng::RenderSystem>().settings;
    ASSERT_NE(eng::Camera::main(), nullptr);
    // Low: 260 m of sight, the fog closing in before it, simpler models from half the distance.
    EXPECT_EQ(eng::Camera::main()->farClipPlane, 260.0f);
    EXPECT_FLOAT_EQ(s.fogEnd, 260.0f * 0.7f);
    EXPECT_EQ(s.detailDistanceScale, 0.5f);
    EXPECT_EQ(s.maxPointLights, 2);

    SettingsPanel* panel = g->findObjectOfType<SettingsPanel>(true);
    ASSERT_NE(panel, nullptr);
    panel->Open();
    g.frames(2);
    EXPECT_EQ(s.detailDistanceScale, 0.5f);  // opening it changes nothing
    panel->qualityButtons[2]->onClick.invoke();
    EXPECT_EQ(GameManager::Instance->Data->qualityLevel, 2);
    EXPECT_EQ(eng::Camera::main()->farClipPlane, 900.0f);
    EXPECT_FLOAT_EQ(s.fogEnd, 900.0f * 0.7f);
    EXPECT_EQ(s.detailDistanceScale, 1.0f);
    EXPECT_EQ(s.maxPointLights, 32);
}

}  // namespace
}  // namespace taxi
