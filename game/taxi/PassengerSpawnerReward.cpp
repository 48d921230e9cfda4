// The second half of the dispatch loop: pricing a delivery and the reward display that shows the
// fare line by line, flies coins to the counter and pays at the total line.
#include <algorithm>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/hud/GameplayHud.h"
#include "game/menus/CoinAnimationSystem.h"
#include "game/player/EnterCar.h"
#include "game/progress/GameManager.h"
#include "game/signals/GameSignals.h"
#include "game/taxi/PassengerSpawner.h"

namespace taxi {

using eng::SceneObject;
using eng::Vec3;

// Ends a ride by computing its fare and playing it back as a timed sequence of lines.
// OnPassengerDelivered clears the ride, stops an earlier display and starts RewardSequenceRoutine,
// which awaits ShowRewardStep for each part of the fare and then hands the final sum to
// GameManager. Until that point only the displayed counter moves. The punch helpers animate the
// two texts alongside, each with its own routine handle, so that a new punch or a reset can stop
// the old one.
void PassengerSpawner::OnPassengerDelivered(Passenger* passenger, float distance, float tripDuration,
                                            int crashCount) {
    _ridingPassenger.reset();
    // A missing passenger is priced as a Normal one with an expected trip time of 0.
    const PassengerType type = passenger ? passenger->type : PassengerType::Normal;
    _lastResultPassengerType = type;
    TripFigures trip;
    trip.distance = distance;
    trip.tripDuration = tripDuration;
    trip.expectedTripTime = passenger ? passenger->expectedTripTime : 0.0f;
    trip.crashCount = crashCount;
    const Fare fare = computeFare(type, trip, baseFare, farePerMeter);
    HideArrow();
    stopExitCountdown();
    // The old sequence has to stop before ClearRideResult, which resets the texts and flags but
    // leaves the sequence itself running.
    if (_rewardSequenceRoutine) stopRoutine(_rewardSequenceRoutine);
    _rewardSequenceRoutine = {};
    ClearRideResult();
    _rewardSequenceRoutine =
        startRoutine(RewardSequenceRoutine(type, distance, std::max(crashCount, 0), fare));
}

// The arguments are held by value, so they stay valid across the waits, even once the passenger is
// gone. While the active flag is set, spawning is refused and the panel shows the reward text in
// place of the ride.
eng::Routine PassengerSpawner::RewardSequenceRoutine(PassengerType type, float distance, int crashCount,
                                                     Fare fare) {
    _rewardSequenceActive = true;
    _rewardSequenceText.clear();
    HideRewardAmountText();
    UpdateUI();
    co_await eng::WaitSeconds{rewardStartDelay};

    _rewardSequenceText = "رسیدی!";
    _statusTextRuntimeColor = rewardIntroColor;
    UpdateUI();
    PlayStatusPunch(stepPunchScale);
    co_await eng::WaitSeconds{rewardIntroDuration};

    // The starting balance is taken after the intro, so a change of coins during the intro is
    // already included in the count.
    _rewardCoinsStart = _coins;
    _rewardApplied = 0;
    // This lambda is not a coroutine itself; it returns the one ShowRewardStep creates, which
    // copies the label into its own string.
    auto line = [&](const char* label, int amount, bool positive) -> eng::Routine {
        return ShowRewardStep(label, amount, positive);
    };
    const struct {
        const char* label;
        int amount;
        bool positive;
    } steps[] = {
        {"کرایه سفر", fare.baseAmount, true},           {"پاداش سرعت", fare.speedBonus, true},
        {"رانندگی تمیز", fare.cleanDrivingBonus, true}, {"رضایت مسافر", fare.satisfactionBonus, true},
        {"جریمه تصادف", fare.crashPenalty, false},      {"جریمه دیرکرد", fare.latePenalty, false}};
    for (const auto& s : steps) {
        if (s.amount <= 0) continue;
        co_await line(s.label, s.amount, s.positive);
    }
    // Fills the gap when the lines add up to less than the final fare. With 15 for the trip, a
    // penalty of 20 and a final fare of 10, the lines stand at -5 and this one adds 15.
    if (_rewardApplied < fare.finalFare) co_await line("حداقل کرایه", fare.finalFare - _rewardApplied, true);

    _rewardSequenceText = "جمع کل";
    _statusTextRuntimeColor = rewardTotalColor;
    UpdateUI();
    PlayStatusPunch(totalPunchScale);
    SetRewardAmountText(eng::format("+{0} سکه", fare.finalFare), rewardTotalColor, totalPunchScale);

    // The whole fare is paid in one call. The experience bar is refreshed afterwards, so that it
    // reads the data as the delivery left it.
    if (GameManager* gm = GameManager::Instance.get()) gm->DeliverPassenger(fare.finalFare);
    UpdateXPDisplay();
    GameSignals::of(world()).passengerDelivered.invoke(static_cast<int>(type), fare.finalFare);

    debugLastEvent = eng::format("تحویل [{0}]! فاصله: {1:F0}m | تصادف: {2} | کرایه: {3} | کل: {4}",
                                 passengerTypeName(type), distance, crashCount, fare.finalFare, _coins);
    eng::log::info(debugLastEvent);
    co_await eng::WaitSeconds{resultDisplayDuration};

    // The flag drops before UpdateUI, so the redraw leaves reward mode and MainLoop may spawn
    // again.
    _rewardSequenceActive = false;
    _rewardSequenceText.clear();
    _rewardSequenceRoutine = {};
    HideRewardAmountText();
    UpdateUI();
}

eng::Routine PassengerSpawner::ShowRewardStep(std::string label, int amount, bool positive) {
    if (amount <= 0) co_return;
    // The counter shows the balance before the delivery plus the lines so far, never below 0. (Stepping
    // it line by line with a floor at 0 would leave it above the balance after a lifted fare.)
    _rewardApplied += positive ? static_cast<long long>(amount) : -static_cast<long long>(amount);
    // The running sum is kept unclamped and only the shown value is limited. From a balance of 0,
    // lines of +15, -20 and +15 show 15, 0 and 10, which matches a final fare of 10; the upper
    // limit keeps the cast within int.
    _coins = static_cast<int>(std::clamp<long long>(_rewardCoinsStart + _rewardApplied, 0, 2147483647LL));
    _rewardSequenceText = label;
    _statusTextRuntimeColor = rewardIntroColor;
    UpdateUI();
    PlayStatusPunch(stepPunchScale);
    SetRewardAmountText(eng::format("{0}{1}", positive ? "+" : "-", amount),
                        positive ? rewardPositiveColor : rewardNegativeColor, rewardAmountPunchScale);
    // Coins fly only for gains, and their number comes from rewardCoinCount with the two visual
    // limits, so it is separate from the amount paid.
    if (positive) PlayRewardCoins(amount);
    co_await eng::WaitSeconds{rewardStepDelay};
}

void PassengerSpawner::PlayRewardCoins(int amount) {
    if (CoinAnimationSystem* coins = CoinAnimationSystem::Instance.get())
        coins->Play({0, 0}, rewardCoinCount(amount, minVisualCoinsPerReward, maxVisualCoinsPerReward));
}

// The object is activated first, because HideRewardAmountText leaves it inactive between displays.
void PassengerSpawner::SetRewardAmountText(const std::string& text, const eng::Color& color,
                                           float punchScale) {
    eng::Text* t = rewardAmountText.get();
    if (!t) return;
    t->object().setActive(true);
    t->text = FormatPersian(text);
    t->color = color;
    PlayRewardAmountPunch(punchScale);
}

// Stopping a punch midway leaves the text stretched, so the recorded rest scale is put back before
// hiding.
void PassengerSpawner::HideRewardAmountText() {
    eng::Text* t = rewardAmountText.get();
    if (!t) return;
    if (_rewardAmountPunchRoutine) stopRoutine(_rewardAmountPunchRoutine);
    _rewardAmountPunchRoutine = {};
    t->object().setLocalScale(_rewardAmountOriginalScale);
    t->text.clear();
    t->object().setActive(false);
}

void PassengerSpawner::PlayStatusPunch(float scaleMultiplier) {
    if (!statusText) return;
    // Two punches on the same text would both write its scale each frame, so the earlier one is
    // stopped.
    if (_statusPunchRoutine) stopRoutine(_statusPunchRoutine);
    _statusPunchRoutine = {};
    _statusPunchRoutine = startRoutine(StatusPunchRoutine(scaleMultiplier));
}

// Returns the shared punchRoutine instead of being a coroutine, and passes the address of its own
// handle so that the routine can blank it when done.
eng::Routine PassengerSpawner::StatusPunchRoutine(float scaleMultiplier) {
    return punchRoutine(statusText, _statusOriginalScale, scaleMultiplier, punchDuration,
                        &_statusPunchRoutine);
}

void PassengerSpawner::PlayRewardAmountPunch(float scaleMultiplier) {
    if (!rewardAmountText) return;
    if (_rewardAmountPunchRoutine) stopRoutine(_rewardAmountPunchRoutine);
    _rewardAmountPunchRoutine = {};
    _rewardAmountPunchRoutine = startRoutine(RewardAmountPunchRoutine(scaleMultiplier));
}

eng::Routine PassengerSpawner::RewardAmountPunchRoutine(float scaleMultiplier) {
    return punchRoutine(rewardAmountText, _rewardAmountOriginalScale, scaleMultiplier,
                        rewardAmountPunchDuration, &_rewardAmountPunchRoutine);
}

// Jumps to the enlarged scale and eases back to rest, fast at first. With a factor of 1.12 over
// 0.18 s, halfway through e is 0.875 and the scale is 1.015. The rest scale is passed in rather
// than read from the text, so interrupted punches do not add up. The handle must outlive the
// routine.
eng::Routine PassengerSpawner::punchRoutine(eng::Ref<eng::Text> text, Vec3 rest, float scaleMultiplier,
                                            float duration, eng::RoutineHandle* handle) {
    const Vec3 big = rest * scaleMultiplier;
    if (eng::Text* t = text.get()) t->object().setLocalScale(big);
    float t = 0.0f;
    while (true) {
        eng::Text* txt = text.get();
        if (!txt) co_return;
        // Sets the exact rest scale at the end. A duration of 0 lands here on the first pass, so
        // the punch is over at once.
        if (t >= duration) {
            txt->object().setLocalScale(rest);
            *handle = {};
            co_return;
        }
        t += time().deltaTime;
        const float p = std::clamp(duration > 0.0f ? t / duration : 1.0f, 0.0f, 1.0f);
        const float e = 1.0f - (1.0f - p) * (1.0f - p) * (1.0f - p);
        txt->object().setLocalScale(big + (rest - big) * e);
        co_await eng::NextFrame{};
    }
}

// Puts both texts back to rest and returns to ride mode. Code that may interrupt a display has to
// stop _rewardSequenceRoutine itself beforehand, as OnPassengerDelivered does.
void PassengerSpawner::ClearRideResult() {
    _rewardSequenceText.clear();
    _rewardSequenceActive = false;
    _statusTextRuntimeColor = rideInfoColor;
    if (_statusPunchRoutine) stopRoutine(_statusPunchRoutine);
    _statusPunchRoutine = {};
    if (eng::Text* t = statusText.get()) t->object().setLocalScale(_statusOriginalScale);
    HideRewardAmountText();
}

void PassengerSpawner::UpdateXPDisplay() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->Data) return;
    const GameData& d = *gm->Data;
    // The bar is found by name on each call, so renaming Canvas or the path below it makes this
    // method return without updating anything.
    SceneObject* canvas = world().find("Canvas");
    SceneObject* bar = canvas ? canvas->find("mobileControls/XP-Slider") : nullptr;
    if (!bar) return;
    const int need = d.GetXPForCurrentLevel();
    writeXPTexts(*bar, d);
    eng::Slider* slider = bar->getComponent<eng::Slider>();
    if (!slider) slider = bar->getComponentInChildren<eng::Slider>(true);
    if (slider) {
        // The range is set before the value, so the value is applied against the current level's
        // range: 50 of 200 needed puts the slider a quarter of the way along.
        slider->minValue = 0;
        slider->maxValue = static_cast<float>(need);
        slider->setValue(static_cast<float>(d.currentXP));
    }
}

}  // namespace taxi
