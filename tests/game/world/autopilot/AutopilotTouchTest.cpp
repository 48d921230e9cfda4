// The bot in the real city works the HUD's touch controls as a phone player does: the gas pedal
// for full throttle (the car then takes 1.5 from it, more than the keys give) and let go again, and
// the steering arrow held with the key in its first turn about.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/autopilot/Autopilot.h"
#include "game/player/CarController.h"
#include "game/player/EnterCar.h"
#include "tests/game/world/autopilot/AutopilotSceneFixture.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

TEST(AutopilotTouch, HoldsTheGasPedalAndTheArrowInATurnAbout) {
    test::AutopilotScene scene("taxi");
    eng::LogCapture log;
    testutil::HeadlessWorld g;
    g.chooseCar();
    ASSERT_TRUE(g->loadScene("Gameplay"));
    Autopilot* bot = test::findBot(g.world());
    ASSERT_NE(bot, nullptr);
    EnterCar* enter = bot->player.get();
    ASSERT_NE(enter, nullptr);
    bool pedal = false, letGo = false, arrow = false;
    const float took = g.until(60.0f, [&] {
        const CarController* car = enter->driving ? enter->currentcar.get() : nullptr;
        if (!car) return false;
        if (car->mobileControls == 1.5f) pedal = true;
        if (pedal && car->mobileControls == 0.0f) letGo = true;
        if (bot->status == "turning about" && car->mobileControls2 != 0.0f) arrow = true;
        return pedal && letGo && arrow;
    });
    EXPECT_GE(took, 0.0f) << "pedal " << pedal << ", let go " << letGo << ", arrow " << arrow << ", "
                          << bot->turnAbouts << " turns about, " << bot->status;
}

}  // namespace
}  // namespace taxi
