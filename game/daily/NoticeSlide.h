// The motion both mission notices share: fade in while sliding in from the side, rest, then slide
// and fade out. Each show gets a new number; a pending rest or slide-out of an older notice sees
// that it is no longer the latest and does nothing, so a newer notice always wins.
//   int id = slide.Show(rt, group, onX, offX, [this](int) { panel->setActive(false); });
#pragma once

#include <functional>

#include "engine/tween/Ease.h"

namespace eng {
class FadeGroup;
class RectTransform;
class Tracked;
}  // namespace eng

namespace taxi {

class NoticeSlide {
public:
    float displayDuration = 3.0f;
    float slideInDuration = 0.45f;
    float slideOutDuration = 0.35f;
    eng::Ease easeIn = eng::Ease::OutBack;
    eng::Ease easeOut = eng::Ease::InBack;

    // guard: the behaviour that owns the motion (its callbacks stop when it is destroyed).
    // hidden: run after a slide-out that is still the latest notice's.
    int Show(eng::RectTransform& rt, eng::FadeGroup& group, float onX, float offX, const eng::Tracked* guard,
             std::function<void()> hidden = nullptr);
    void SlideOut(eng::RectTransform& rt, eng::FadeGroup& group, float onX, float offX, int myId,
                  const eng::Tracked* guard, std::function<void()> hidden = nullptr);
    int showId() const { return _showId; }

private:
    int _showId = 0;
};

}  // namespace taxi
