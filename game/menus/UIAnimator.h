// The interface animation kit: springy panel open and close, popup bounce, staggered entries,
// button press feel for a whole tree, and pulsing badges. Stateless; all motion runs on the real
// clock so that panels opened while the game is paused still animate. Open, close and bounce aim
// at the element's rest pose (PanelRestPose), taken while it is at rest, so a call that cuts
// another one short never makes a mid-animation pose the new place of the panel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {
class RectTransform;
class FadeGroup;
class Tweens;
}  // namespace eng

namespace taxi {

class PanelRestPose;

class UIAnimator {
public:
    static void PanelOpen(eng::RectTransform* rt, float delay = 0.0f);
    static void PanelClose(eng::RectTransform* rt, std::function<void()> onComplete = nullptr);
    static void PopupBounce(eng::RectTransform* rt, float delay = 0.0f);
    static void StaggerIn(eng::RectTransform* parent, const std::vector<std::string>& childNames,
                          float staggerDelay = 0.05f);
    static void JuiceAllButtons(eng::RectTransform* root);
    static void PulseAllBadges(eng::RectTransform* root, const std::string& badgeName);
    static void BadgePulse(eng::RectTransform* badge);
    static void LoopPulse(eng::RectTransform* badge, const eng::Vec3& base);
    static void FloatIdle(eng::RectTransform* rt, float amplitude, float duration);

    // The element's scale, or one when it has collapsed to zero.
    static eng::Vec3 BaseScale(const eng::RectTransform& rt);
    // The element's fade group, added when it has none.
    static eng::FadeGroup& FadeGroupOf(eng::RectTransform& rt);
    // Stops every tween on the element's scene object, without their completion actions.
    static void Cancel(eng::RectTransform& rt);
    static eng::Tweens& TweensOf(eng::RectTransform& rt);
    // The element's rest pose, taken now unless an animation of the kit is under way, and marked
    // as moving.
    static PanelRestPose& RestPoseOf(eng::RectTransform& rt);
};

}  // namespace taxi
