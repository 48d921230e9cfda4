// The coin flight: how many coins a burst flies, how long they take, the pool that grows but never
// shrinks, the counter's pulse, and a balance label with thousands separators.
#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/menus/CoinAnimationSystem.h"
#include "game/menus/CoinDisplay.h"
#include "game/progress/GameManager.h"

namespace taxi {
namespace {

constexpr float kDt = 0.01f;

class CoinFlight : public ::testing::Test {
protected:
    eng::World world;
    CoinAnimationSystem* coins = nullptr;
    eng::RectTransform* counter = nullptr;

    void SetUp() override {
        eng::SceneObject* canvas = world.createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
        counter = world.createObject("Counter", canvas)->addComponent<eng::RectTransform>();
        counter->anchorMin = counter->anchorMax = {1, 1};
        counter->anchoredPosition = {-200, -80};
        coins = world.createObject("Coins")->addComponent<CoinAnimationSystem>();
        coins->coinTargetUI = counter;
        world.frame(kDt);
    }
    // Frames until no coin flies; the seconds it took.
    float flyOut() {
        float t = 0;
        do {
            world.frame(kDt);
            t += kDt;
        } while (coins->flying() > 0 && t < 5.0f);
        return t;
    }
};

TEST_F(CoinFlight, BurstSizes) {
    const std::pair<int, int> cases[] = {{0, 7}, {-3, 7}, {3, 3}, {20, 12}};
    for (auto [asked, flown] : cases) {
        SCOPED_TRACE(asked);
        coins->Play({0, 0}, asked);
        int most = 0;
        for (int i = 0; i < 100; ++i) {
            world.frame(kDt);
            most = std::max(most, coins->flying());
        }
        EXPECT_EQ(most, flown);
        flyOut();
    }
    // 12 were made at the start (7 + 5); none had to be added for one burst at a time.
    EXPECT_EQ(coins->coinsCreated(), 12);
    EXPECT_EQ(coins->poolSize(), 12);
}

TEST_F(CoinFlight, SevenCoinsLandAboutOnePointTwoSevenSecondsLaterAtTheCounter) {
    coins->Play({0, 0}, 7);
    bool pulsed = false;
    float t = 0;
    while (coins->flying() > 0 || t == 0) {
        world.frame(kDt);
        t += kDt;
        pulsed = pulsed || coins->pulsing();
    }
    // 6 x 0.07 s to launch the last, which lands 0.85 s later; each wait may end a frame late.
    EXPECT_GE(t, 6 * 0.07f + 0.85f - 0.005f);
    EXPECT_LE(t, 6 * 0.07f + 0.85f + 0.08f);
    EXPECT_TRUE(pulsed);
    for (int i = 0; i < 30; ++i) world.frame(kDt);
    EXPECT_FALSE(coins->pulsing());
    EXPECT_FLOAT_EQ(counter->localScale().x, 1.0f);
}

TEST_F(CoinFlight, OverlappingBurstsGrowThePoolWithoutTargetNoPulse) {
    coins->coinTargetUI = nullptr;
    coins->Play({0, 0}, 12);
    coins->Play({50, 0}, 12);
    bool pulsed = false;
    for (int i = 0; i < 300; ++i) {
        world.frame(kDt);
        pulsed = pulsed || coins->pulsing();
    }
    EXPECT_FALSE(pulsed);
    EXPECT_EQ(coins->flying(), 0);
    // The second burst found the pool empty for (nearly) all its coins; every coin came back.
    EXPECT_GE(coins->coinsCreated(), 22);
    EXPECT_EQ(coins->poolSize(), coins->coinsCreated());
    coins->object().setActive(false);
    coins->Play({0, 0}, 5);
    world.frame(kDt);
    EXPECT_EQ(coins->flying(), 0);
}

TEST(CoinEasing, CurvesMeetTheirEnds) {
    EXPECT_NEAR(CoinAnimationSystem::EaseOutBack(0), 0, 1e-5f);
    EXPECT_NEAR(CoinAnimationSystem::EaseOutBack(1), 1, 1e-5f);
    EXPECT_GT(CoinAnimationSystem::EaseOutBack(0.7f), 1.0f);  // overshoots before settling
    EXPECT_FLOAT_EQ(CoinAnimationSystem::EaseInOutQuart(0.25f), 8 * 0.25f * 0.25f * 0.25f * 0.25f);
    EXPECT_FLOAT_EQ(CoinAnimationSystem::EaseInOutQuart(0.75f), 1 - 0.5f * 0.5f * 0.5f * 0.5f / 2);
    const eng::Vec2 mid = CoinAnimationSystem::BezierQuad({0, 0}, {0, 78}, {40, 130}, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 10);
    EXPECT_FLOAT_EQ(mid.y, 71.5f);
}

TEST(CoinDisplayLabel, ShowsTheBalanceWithSeparatorsAndFollowsChanges) {
    eng::World world;
    GameManager* gm = world.createObject("GameManager")->addComponent<GameManager>();
    gm->Data->coins = 12345;
    eng::SceneObject* o = world.createObject("Coins");
    o->addComponent<eng::RectTransform>();
    auto* text = o->addComponent<eng::Text>();
    o->addComponent<CoinDisplay>()->coinText = text;
    world.frame(0.02f);
    EXPECT_EQ(text->text, "12,345");
    gm->AddCoins(1000000);
    EXPECT_EQ(text->text, "1,012,345");
    world.destroy(o);
    world.frame(0.02f);
    gm->AddCoins(1);  // the label is gone and no longer listens
}

}  // namespace
}  // namespace taxi
