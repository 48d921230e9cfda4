// The reward wheel: the weighted draw over many spins, the cooldown as the clock moves (also
// backwards), and the panel landing the wheel on the very segment it pays.
#include <cmath>
#include <set>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/daily/SpinWheelUI.h"
#include "game/daily/StoredDate.h"
#include "tests/game/daily/DailyFixture.h"

namespace {

using dailytest::DailyFixture;
using dailytest::indic;
using taxi::SpinWheelManager;
using taxi::SpinWheelUI;

// Checks the wheel's draw, its cooldown and its landing angle one by one, then all together
// through the panel. The manager decides by weight and by the last spin time in the save record,
// against the fixed clock. The panel turns that choice into a rotation, which SegmentAt turns back
// into an index. Comparing the reward at that index with the change in coins and XP closes the
// circle.
class SpinWheel : public DailyFixture {
protected:
    SpinWheelManager* wm = g->createObject("SpinWheelManager")->addComponent<SpinWheelManager>();
};

TEST_F(SpinWheel, DrawsFollowTheWeights) {
    const int n = 200000;
    std::vector<int> hits(wm->rewards.size());
    for (int i = 0; i < n; ++i) ++hits[wm->PickWeightedIndex()];
    const float total = SpinWheelManager::TotalWeight(wm->rewards);
    double chi2 = 0;
    for (size_t k = 0; k < hits.size(); ++k) {
        // The last segment's share of about 0.0185 gives roughly 3,700 expected hits in 200,000
        // spins.
        const double expected = n * wm->rewards[k].weight / total;
        chi2 += (hits[k] - expected) * (hits[k] - expected) / expected;
    }
    // 7 degrees of freedom: 24.32 is the 99.9 % point.
    EXPECT_LT(chi2, 24.32);
    // The rarest hits get a check of their own. The tolerance is more than six standard deviations
    // at this number of spins, so chance alone hardly breaks it.
    EXPECT_NEAR(hits[7] / double(n), 0.0185, 0.002);
    EXPECT_NEAR(hits[6] / double(n), 0.216, 0.005);
}

TEST(SpinWheelDraw, EdgesOfTheRunningSum) {
    auto rewards = SpinWheelManager::DefaultRewards();
    const float total = SpinWheelManager::TotalWeight(rewards);
    EXPECT_FLOAT_EQ(total, 16.2f);
    EXPECT_EQ(SpinWheelManager::IndexForDraw(rewards, 0.0f), 0);
    // A draw equal to the running sum still belongs to the segment that ends there; just above it
    // the next one begins.
    EXPECT_EQ(SpinWheelManager::IndexForDraw(rewards, 3.0f), 0);
    EXPECT_EQ(SpinWheelManager::IndexForDraw(rewards, 3.0001f), 1);
    // The top of the range must give the last index and not run past the end.
    EXPECT_EQ(SpinWheelManager::IndexForDraw(rewards, total), 7);
    rewards[3].weight = 0;  // keeps a 0.01 share
    // The draw falls inside the thin slice left to index 3, right after the first three segments.
    EXPECT_EQ(SpinWheelManager::IndexForDraw(rewards, 8.005f), 3);
}

TEST_F(SpinWheel, OneSpinPer24HoursWhateverTheClockDoes) {
    struct Case {
        const char* name;
        int64_t advance;
        bool canSpin;
        const char* countdown;
    };
    // After the clock goes back an hour it is 22:00 on December 31, and the next spin is due at
    // 23:00 on January 1, so 25 hours remain.
    const Case cases[] = {
        {"just after", 2, false, "23:59:58"},
        {"a second short", 86399, false, "00:00:01"},
        {"exactly 24 h", 86400, true, ""},
        {"clock set back an hour", -3600, false, "25:00:00"},
        {"clock set back a day", -86400, false, "48:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setNow(2025, 12, 31, 23, 0, 0);  // across the year end
        // Ends the cooldown left by the case before, which would otherwise refuse the first spin.
        wm->DEBUG_ResetCooldown();
        ASSERT_TRUE(wm->ExecuteSpin(0));
        eng::LocalClock::advanceFixed(c.advance);
        EXPECT_EQ(wm->CanSpin(), c.canSpin);
        // A refused spin must not restart the cooldown: the countdown below is still measured from
        // the first spin, 23:59:58 and not a full day.
        EXPECT_EQ(wm->ExecuteSpin(1).has_value(), c.canSpin);
        if (!c.canSpin) {
            EXPECT_EQ(taxi::StoredDate::countdown(wm->GetTimeUntilNextSpin()), c.countdown);
        }
    }
}

TEST_F(SpinWheel, AnUnreadableSpinTimeIsNeverWithAWarning) {
    data().lastSpinTime = "soon";
    eng::LogCapture log;
    EXPECT_TRUE(wm->CanSpin());
    EXPECT_TRUE(log.containsSubstring("lastSpinTime 'soon' is not a date"));
    // The spin is open at this point, so these refusals come from the index; the wheel has
    // segments 0 to 7.
    EXPECT_FALSE(wm->ExecuteSpin(-1));
    EXPECT_FALSE(wm->ExecuteSpin(8));
}

// Turning the wheel clockwise by the final angle puts the drawn segment under the pointer, with the
// jitter at either end of its range.
TEST(SpinWheelLanding, EverySegmentLandsUnderThePointer) {
    for (int k = 0; k < 8; ++k)
        for (float jitter : {-0.35f * 45, 0.0f, 0.35f * 45}) {
            // The jitter reaches 15.75 degrees at most, less than the 22.5 from the middle of a
            // segment to its edge.
            const float f = SpinWheelUI::FinalAngle(k, jitter, 45, 5);
            // Clockwise is a negative rotation, hence the minus sign.
            EXPECT_EQ(SpinWheelUI::SegmentAt(-f, 8), k) << "segment " << k << " jitter " << jitter;
        }
    // Six full turns less the jitter: 2160 − 15.75.
    EXPECT_FLOAT_EQ(SpinWheelUI::FinalAngle(0, -15.75f, 45, 5), 2144.25f);
    // Halfway through the time, 1 − 0.5⁴ of the way is done.
    EXPECT_FLOAT_EQ(SpinWheelUI::EaseOutQuart(2, 4), 1 - 0.0625f);
}

TEST(SpinWheelLanding, TheResultLineCarriesItsNumber) {
    for (const auto& r : SpinWheelManager::DefaultRewards()) {
        const std::string line = SpinWheelUI::ResultLine(r);
        EXPECT_NE(line.find(indic(r.amount)), std::string::npos) << line;
        EXPECT_EQ(line.find('{'), std::string::npos) << line;
    }
}

class SpinWheelPanel : public SpinWheel {
protected:
    void SetUp() override {
        ui = g->createObject("SpinWheelUI")->addComponent<SpinWheelUI>();
        ui->wheelTransform = g->createObject("Wheel")->addComponent<eng::RectTransform>();
        ui->spinButton = g->createObject("Spin")->addComponent<eng::Button>();
        ui->cooldownText = g->createObject("Cooldown")->addComponent<eng::Text>();
        ui->spinButtonText = g->createObject("SpinText")->addComponent<eng::Text>();
        // The parts are wired before the panel's first frame.
        g.frames(1);
    }
    // Spins once and returns the segment under the pointer when the wheel has stopped.
    int spin() {
        ui->OnSpinPressed();
        ui->OnSpinPressed();  // a second press while it turns does nothing
        EXPECT_TRUE(ui->isSpinning());
        g.seconds(4.1f);
        EXPECT_FALSE(ui->isSpinning());
        // Read from the wheel itself and not from the manager, so a wrong angle shows up as a
        // wrong segment.
        return SpinWheelUI::SegmentAt(ui->wheelTransform->rotation, 8);
    }
    SpinWheelUI* ui = nullptr;
};

TEST_F(SpinWheelPanel, TheSegmentShownIsTheSegmentPaid) {
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        const int coins = data().coins, xp = data().totalXPEarned;
        const int shown = spin();
        seen.insert(shown);
        const auto& r = wm->rewards[shown];
        const bool isXp = r.type == SpinWheelManager::RewardType::XP;
        // Both balances are checked, so a right amount paid in the wrong kind fails as well.
        EXPECT_EQ(data().coins - coins, isXp ? 0 : r.amount) << "spin " << i;
        EXPECT_EQ(data().totalXPEarned - xp, isXp ? r.amount : 0) << "spin " << i;
        // World time has moved 4.1 s, but the fixed local clock has not, so the full day is still
        // shown.
        EXPECT_EQ(ui->cooldownText->text, taxi::Fa::faConvert("24:00:00"));  // in Persian digits
        EXPECT_EQ(ui->spinButtonText->text, taxi::Fa::faConvert("منتظر بمان"));
        eng::LocalClock::advanceFixed(2);
        g.seconds(1.1f);  // the panel reads the clock once a second
        EXPECT_EQ(ui->cooldownText->text, taxi::Fa::faConvert("23:59:58"));
        // Reopens the spin for the next pass.
        wm->DEBUG_ResetCooldown();
    }
    // Guards against a wheel that keeps landing on the same few segments and would still pass the
    // checks above.
    EXPECT_GE(seen.size(), 5u);
}

}  // namespace
