// The wheel panel of the menu: the spin button, the cooldown countdown and its overlay, the badge on
// its open button, and the result popup. A press draws the segment first, then turns the wheel for
// spinDuration seconds with an ease-out to land on it, and only then pays.
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "game/daily/SpinWheelManager.h"

namespace eng {
class Button;
class RectTransform;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

class SpinWheelUI : public eng::Behaviour {
public:
    eng::SceneObject* panel = nullptr;
    eng::Button* openButton = nullptr;
    eng::Button* closeButton = nullptr;
    eng::RectTransform* wheelTransform = nullptr;
    eng::Button* spinButton = nullptr;
    eng::Text* spinButtonText = nullptr;
    eng::Text* cooldownText = nullptr;
    eng::SceneObject* cooldownOverlay = nullptr;
    eng::SceneObject* resultPopup = nullptr;
    eng::Text* resultText = nullptr;
    eng::Button* resultCloseButton = nullptr;
    eng::SceneObject* notifBadge = nullptr;
    eng::Button* testResetButton = nullptr;  // developer aid
    float spinDuration = 4.0f;
    int extraSpins = 5;

    // The angle the wheel turns clockwise to land segment target under the pointer (jitter: inside
    // the segment, in degrees).
    static float FinalAngle(int target, float jitter, float sliceAngle, int extraSpins);
    // The segment under the pointer at this rotation (counter-clockwise degrees).
    static int SegmentAt(float rotation, int count);
    // Eased progress of the turn at t seconds.
    static float EaseOutQuart(float t, float duration);
    static std::string ResultLine(const SpinWheelManager::SpinReward& reward);

    void onFirstFrame() override;
    void onDestroy() override;

    void OpenPanel();
    void ClosePanel();
    void UpdateState();
    void OnSpinPressed();
    bool isSpinning() const { return _isSpinning; }

private:
    eng::Routine StateLoop();
    eng::Routine SpinAnimation(int targetIndex);
    void ShowResult(const SpinWheelManager::SpinReward& reward);

    bool _isSpinning = false;
    float _sliceAngle = 45.0f;
    eng::EventId stateId_ = 0;
};

}  // namespace taxi
