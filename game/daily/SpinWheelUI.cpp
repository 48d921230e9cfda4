/*
 * Runs the wheel panel. A press draws the segment, SpinAnimation turns the wheel to it, and only
 * then does the manager pay and the popup open. UpdateState repaints the controls, called by a
 * one-second loop, by the manager's event and after a spin, while _isSpinning marks the time when
 * the button must stay off. If the panel is destroyed during the turn, nothing is paid and no
 * cooldown starts.
 */
#include "game/daily/SpinWheelUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/daily/StoredDate.h"
#include "game/menus/UIAnimator.h"

namespace taxi {

// For target 2 of 8 with no jitter and 5 extra spins: 360 - 90 + 1800 = 2070 degrees clockwise.
// SegmentAt(-2070, 8) leads back to 2.
float SpinWheelUI::FinalAngle(int target, float jitter, float sliceAngle, int extraSpins) {
    return jitter + 360.0f - sliceAngle * static_cast<float>(target) +
           static_cast<float>(extraSpins) * 360.0f;
}

int SpinWheelUI::SegmentAt(float rotation, int count) {
    if (count <= 0) return 0;
    const float slice = 360.0f / static_cast<float>(count);
    float a = std::fmod(rotation, 360.0f);
    // fmod keeps the sign, so -2070 leaves -270, which becomes 90 here.
    if (a < 0) a += 360.0f;
    // Rounding fits segments centred on multiples of the slice. The remainder handles the last
    // half slice: 350 / 45 rounds to 8, which is segment 0 again.
    return static_cast<int>(std::lround(a / slice)) % count;
}

float SpinWheelUI::EaseOutQuart(float t, float duration) {
    // Time past the end counts as the end, so a long last frame cannot overshoot; a zero duration
    // is finished at once.
    const float p = duration > 0.0f ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
    // Halfway through, q is 0.5 and the result 0.9375, so most of the turning happens early.
    const float q = 1.0f - p;
    return std::clamp(1.0f - q * q * q * q, 0.0f, 1.0f);
}

std::string SpinWheelUI::ResultLine(const SpinWheelManager::SpinReward& reward) {
    const char* unit = reward.type == SpinWheelManager::RewardType::XP ? "XP" : "سکه";
    return Fa::faConvert(eng::format("تبریک!\n+{0} {1}", reward.amount, unit));
}

void SpinWheelUI::onFirstFrame() {
    auto* wm = SpinWheelManager::Instance.get();
    const int count = wm ? static_cast<int>(wm->rewards.size()) : 8;
    // An empty reward list counts as one segment to avoid dividing by zero.
    _sliceAngle = 360.0f / static_cast<float>(std::max(count, 1));
    if (openButton) openButton->onClick.add([this] { OpenPanel(); });
    if (closeButton) closeButton->onClick.add([this] { ClosePanel(); });
    if (spinButton) spinButton->onClick.add([this] { OnSpinPressed(); });
    if (resultCloseButton)
        resultCloseButton->onClick.add([this] {
            if (resultPopup) resultPopup->setActive(false);
        });
    if (testResetButton)
        testResetButton->onClick.add([this] {
            if (auto* m = SpinWheelManager::Instance.get()) m->DEBUG_ResetCooldown();
            UpdateState();
        });
    if (wm) stateId_ = wm->OnStateChanged.add([this] { UpdateState(); });
    if (panel) panel->setActive(false);
    if (resultPopup) resultPopup->setActive(false);
    startRoutine(StateLoop());
}

void SpinWheelUI::onDestroy() {
    // The handler holds this, so it must not stay in the manager's list after the panel is gone.
    if (auto* wm = SpinWheelManager::Instance.get()) wm->OnStateChanged.remove(stateId_);
}

eng::Routine SpinWheelUI::StateLoop() {
    while (true) {
        UpdateState();
        // No event is raised when the cooldown runs out, so this loop is what advances the
        // countdown and enables the button again.
        co_await eng::WaitSeconds{1.0f};
    }
}

void SpinWheelUI::OpenPanel() {
    if (panel) {
        panel->setActive(true);
        UIAnimator::PanelOpen(panel->getComponent<eng::RectTransform>(), 0.0f);
    }
    UpdateState();
}

void SpinWheelUI::ClosePanel() {
    if (!panel) return;
    UIAnimator::PanelClose(panel->getComponent<eng::RectTransform>(),
                           [ref = eng::Ref<eng::SceneObject>(panel)] {
                               // The panel is hidden only after the closing animation, and may
                               // have been destroyed by then.
                               if (auto* o = ref.get()) o->setActive(false);
                           });
}

void SpinWheelUI::UpdateState() {
    auto* wm = SpinWheelManager::Instance.get();
    if (!wm) return;
    const bool c = wm->CanSpin();
    if (notifBadge) notifBadge->setActive(c);
    // CanSpin stays true until the payout, so going on here during a turn would enable the button
    // again.
    if (_isSpinning) return;
    if (spinButton) spinButton->interactable = c;
    if (cooldownOverlay) cooldownOverlay->setActive(!c);
    if (!c && cooldownText)
        cooldownText->text = Fa::faConvert(StoredDate::countdown(wm->GetTimeUntilNextSpin()));
    if (spinButtonText) spinButtonText->text = Fa::faConvert(c ? "بچرخون" : "منتظر بمان");
}

void SpinWheelUI::OnSpinPressed() {
    auto* wm = SpinWheelManager::Instance.get();
    if (_isSpinning || !wm || !wm->CanSpin()) return;
    startRoutine(SpinAnimation(wm->PickWeightedIndex()));
}

eng::Routine SpinWheelUI::SpinAnimation(int targetIndex) {
    _isSpinning = true;
    if (spinButton) spinButton->interactable = false;
    // With 8 segments this is at most 15.75 degrees either way, inside the half slice of 22.5, so
    // the stop stays within the drawn segment.
    const float jitter = random().range(-0.35f * _sliceAngle, 0.35f * _sliceAngle);
    const float f = FinalAngle(targetIndex, jitter, _sliceAngle, extraSpins);
    // A second spin starts where the first one stopped and still ends at -F.
    float start = 0.0f;
    if (wheelTransform) {
        // Brings the start into the range above -360 up to 0: a rotation of 90 becomes -270, which
        // looks the same. The path to -f is then always clockwise, more than four full turns with
        // the default settings.
        start = std::fmod(wheelTransform->rotation, 360.0f);
        if (start > 0.0f) start -= 360.0f;
    }
    float t = 0.0f;
    while (t < spinDuration) {
        co_await eng::NextFrame{};
        t += time().deltaTime;
        const float e = EaseOutQuart(t, spinDuration);
        if (wheelTransform) wheelTransform->rotation = start + e * (-f - start);
    }
    auto* wm = SpinWheelManager::Instance.get();
    if (wm) {
        // ExecuteSpin may still refuse, and then no popup appears.
        if (auto reward = wm->ExecuteSpin(targetIndex)) ShowResult(*reward);
    }
    // The event raised by ExecuteSpin reached UpdateState while the flag was set and changed only
    // the badge, so the flag is cleared first and the rest repainted now.
    _isSpinning = false;
    UpdateState();
}

void SpinWheelUI::ShowResult(const SpinWheelManager::SpinReward& reward) {
    if (!resultPopup) return;
    resultPopup->setActive(true);
    UIAnimator::PopupBounce(resultPopup->getComponent<eng::RectTransform>(), 0.0f);
    if (resultText) resultText->text = ResultLine(reward);
}

}  // namespace taxi
