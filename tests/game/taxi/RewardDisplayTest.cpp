// The reward display after a delivery: its lines in order and on time, the coin counter stepping
// without going below zero, and the payment (coins, XP, counters, the delivery signal, the XP bar)
// arriving together at the total line.
#include <string>
#include <vector>

#include "engine/ui/Slider.h"
#include "game/common/Fa.h"
#include "tests/game/taxi/TaxiSceneFixture.h"

namespace taxi::test {
namespace {

struct Line {
    std::string text;
    float at;  // seconds after the delivery
};

class RewardDisplay : public TaxiScene {
protected:
    eng::Text* xpText = nullptr;
    eng::Text* levelText = nullptr;
    eng::Slider* xpSlider = nullptr;

    void SetUp() override {
        TaxiScene::SetUp();
        eng::SceneObject* canvas = world.find("Canvas");
        eng::SceneObject* mc = world.createObject("mobileControls", canvas);
        eng::SceneObject* bar = world.createObject("XP-Slider", mc);
        bar->addComponent<eng::RectTransform>();
        xpSlider = bar->addComponent<eng::Slider>();
        xpText = text(bar, "XP");
        levelText = text(bar, "level");
    }

    // Boards a passenger of `type` at the origin for a trip of `metres`, lets `rideSeconds` pass
    // against an allowance, sets the car's crashes and delivers; returns the status lines shown
    // with their times and the coin balance of the record at each change.
    std::vector<Line> deliver(PassengerType type, float metres, float allowance, float rideSeconds,
                              int crashes, std::vector<int>* counterSteps = nullptr,
                              float* paidAt = nullptr) {
        eng::SceneObject* car = makeCar("Taxi", {3, 0.6f, 0});
        Passenger* p = placePassenger({0, 0, 0}, {0, 0, metres}, type, allowance);
        drive(car);
        run(0.4f);
        EXPECT_EQ(p->currentState, Passenger::State::InCar);
        run(rideSeconds);
        car->getComponent<CarCrashDetector>()->crashCount = crashes;
        const int coinsBefore = gm->Data->coins;
        const float t0 = world.clock().time;
        p->Deliver();
        std::vector<Line> lines;
        std::string last;
        while (spawner->rewardSequenceActive() && world.clock().time - t0 < 10.0f) {
            if (spawner->rewardSequenceText() != last) {
                last = spawner->rewardSequenceText();
                lines.push_back({last, world.clock().time - t0});
            }
            if (counterSteps && (counterSteps->empty() || counterSteps->back() != spawner->Coins()))
                counterSteps->push_back(spawner->Coins());
            if (paidAt && *paidAt < 0 && gm->Data->coins != coinsBefore) *paidAt = world.clock().time - t0;
            world.frame(kDt);
        }
        lines.push_back({"(end)", world.clock().time - t0});
        return lines;
    }
};

// Each wait of the display ends in the first frame after its time is up, so line i may come up to
// i + 1 frames after its nominal time, never before it.
void expectLines(const std::vector<Line>& got, const std::vector<Line>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << i;
        EXPECT_GE(got[i].at, want[i].at - 0.001f) << want[i].text;
        EXPECT_LE(got[i].at, want[i].at + 0.021f * static_cast<float>(i + 1)) << want[i].text;
    }
}

TEST_F(RewardDisplay, CleanTripWithoutLimitShowsFareCleanAndTotalThenPays) {
    std::vector<int> delivered;
    signals().passengerDelivered.add([&](int type, int fare) { delivered = {type, fare}; });
    float paidAt = -1;
    // 200 m, no time limit, no crash: fare 115 and 30 for clean driving, 145 in all.
    const auto lines = deliver(PassengerType::Normal, 200, 0, 1, 0, nullptr, &paidAt);
    // 0.15 + 0.45 + 0.75 x 2 lines + 1.5 s; paid at the total line.
    expectLines(
        lines,
        {{"رسیدی!", 0.15f}, {"کرایه سفر", 0.6f}, {"رانندگی تمیز", 1.35f}, {"جمع کل", 2.1f}, {"(end)", 3.6f}});
    EXPECT_NEAR(paidAt, 2.1f + 0.04f, 0.045f);
    EXPECT_EQ(gm->Data->coins, 145);
    EXPECT_EQ(gm->Data->currentXP, 50);
    EXPECT_EQ(gm->Data->passengersDelivered, 1);
    EXPECT_EQ(gm->Data->totalPassengersEver, 1);
    EXPECT_EQ(delivered, (std::vector<int>{0, 145}));
    EXPECT_EQ(spawner->Coins(), 145);
    // Persian digits, as every figure on screen.
    EXPECT_EQ(xpText->text, Fa::faConvert("50 / " + std::to_string(gm->Data->GetXPForCurrentLevel())));
    EXPECT_EQ(levelText->text, Fa::faConvert("Lv.1"));
    EXPECT_FLOAT_EQ(xpSlider->value(), 50);
    EXPECT_FALSE(amount->object().activeSelf());
}

TEST_F(RewardDisplay, PenalisedTripEndsOnTheMinimumFareAndTheCounterNeverGoesNegative) {
    std::vector<int> steps;
    // Impatient, 10 m, late, 3 crashes: 22 - 90 - 10 lifted to the minimum of 5.
    const auto lines = deliver(PassengerType::Impatient, 10, 0.1f, 1, 3, &steps);
    expectLines(lines, {{"رسیدی!", 0.15f},
                        {"کرایه سفر", 0.6f},
                        {"جریمه تصادف", 1.35f},
                        {"جریمه دیرکرد", 2.1f},
                        {"حداقل کرایه", 2.85f},
                        {"جمع کل", 3.6f},
                        {"(end)", 5.1f}});
    EXPECT_EQ(steps, (std::vector<int>{0, 22, 0, 5}));
    EXPECT_EQ(gm->Data->coins, 5);
}

TEST_F(RewardDisplay, LeavingTheSceneBeforeTheTotalPaysNothing) {
    eng::SceneObject* car = makeCar("Taxi", {3, 0.6f, 0});
    Passenger* p = placePassenger({0, 0, 0}, {0, 0, 200});
    drive(car);
    run(0.4f);
    p->Deliver();
    run(1.0f);
    world.destroy(&spawner->object());
    run(3.0f);
    EXPECT_EQ(gm->Data->coins, 0);
    EXPECT_EQ(gm->Data->passengersDelivered, 0);
}

}  // namespace
}  // namespace taxi::test
