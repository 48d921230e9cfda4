/*
 * Moves a notice through a chain of callbacks: the slide-in's completion schedules the rest, the
 * rest calls SlideOut, and the end of that slide runs hidden. The number drawn from _showId
 * travels along the chain and is compared at each link. With the default durations a notice takes
 * 0.45 + 3 + 0.35 = 3.8 s.
 */
#include "game/daily/NoticeSlide.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/menus/UIAnimator.h"

namespace taxi {

using eng::UiTweens;

int NoticeSlide::Show(eng::RectTransform& rt, eng::FadeGroup& group, float onX, float offX,
                      const eng::Tracked* guard, std::function<void()> hidden) {
    const int myId = ++_showId;
    eng::Tweens& tw = UIAnimator::TweensOf(rt);
    // Motion left from an earlier show must go before the notice is placed at offX, or two tweens
    // would move the same rectangle.
    tw.cancel(&rt.object());
    rt.anchoredPosition.x = offX;
    group.alpha = 0.0f;
    // The fade takes 60% of the slide, 0.27 s of 0.45 by default, so the notice is opaque before
    // it settles.
    UiTweens::alpha(tw, group, 1.0f, 0.6f * slideInDuration).setGuard(guard);
    const eng::Vec2 shown{onX, rt.anchoredPosition.y};
    eng::RectTransform* r = &rt;
    eng::FadeGroup* g = &group;
    UiTweens::anchoredPosition(tw, rt, shown, slideInDuration)
        .setEase(easeIn)
        .setGuard(guard)
        .setOnComplete([this, r, g, onX, offX, myId, guard, hidden, &tw] {
            if (myId != _showId) return;
            // The rest is tied to the same object that Show passes to cancel.
            tw.delayedCall(
                  displayDuration,
                  [this, r, g, onX, offX, myId, guard, hidden] {
                      if (myId == _showId) SlideOut(*r, *g, onX, offX, myId, guard, hidden);
                  },
                  &r->object())
                .setGuard(guard);
        });
    return myId;
}

void NoticeSlide::SlideOut(eng::RectTransform& rt, eng::FadeGroup& group, float onX, float offX, int myId,
                           const eng::Tracked* guard, std::function<void()> hidden) {
    eng::Tweens& tw = UIAnimator::TweensOf(rt);
    // The exit starts from exactly onX, wherever the notice stands; its height is kept.
    rt.anchoredPosition.x = onX;
    UiTweens::anchoredPosition(tw, rt, {offX, rt.anchoredPosition.y}, slideOutDuration)
        .setEase(easeOut)
        .setGuard(guard)
        .setOnComplete([this, myId, hidden] {
            if (myId == _showId && hidden) hidden();
        });
    UiTweens::alpha(tw, group, 0.0f, slideOutDuration).setGuard(guard);
}

}  // namespace taxi
