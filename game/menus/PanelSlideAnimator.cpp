// Sliding banner.
#include "game/menus/PanelSlideAnimator.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"

namespace taxi {

void PanelSlideAnimator::onCreate() { Init(); }

// Takes the rest position once, before any slide has moved the banner; taking it again in
// mid-slide would make a passing position the new rest. Show and hide call this too, so an object
// that had no RectTransform at creation gets another chance.
void PanelSlideAnimator::Init() {
    if (_initialized) return;
    _rect = object().getComponent<eng::RectTransform>();
    if (!_rect) return;  // not an interface element (yet): try again on the next call
    _restPos = _rect->anchoredPosition;
    if (eng::Canvas* c = _rect->canvas()) _canvasRect = c->rectTransform();
    _initialized = true;
}

eng::Vec2 PanelSlideAnimator::GetTopOffscreenPos() {
    float screenH = eng::RectTransform::defaultScreenSize().y;
    if (eng::UiSystem* ui = world().findSystem<eng::UiSystem>()) screenH = ui->screenSize().y;
    // Prefers the canvas height, since the banner's position is in canvas units; the screen height
    // stands in when no canvas was found. For a banner resting at y = 0 with H = 1080 and h = 200,
    // the result is 0 + 540 + 100 = 640. If it is anchored and pivoted at the centre, its lower
    // edge then lies at 540, right on the top edge.
    float H = _canvasRect ? _canvasRect->rect().height : screenH;
    float h = _rect ? _rect->rect().height : 0.0f;
    return {_restPos.x, _restPos.y + H * 0.5f + h * 0.5f};
}

// Restarts the slide from above the screen on each call, even if the banner is already in view.
// Without a RectTransform the object is still activated, just not animated.
void PanelSlideAnimator::ShowAnimated() {
    Init();
    object().setActive(true);
    eng::RectTransform* r = _rect.get();
    if (!r) return;
    eng::Tweens& tw = world().system<eng::Tweens>();
    // Drops a slide still running on this object, so that two tweens don't pull the position in
    // different directions.
    tw.cancel(&object());
    r->anchoredPosition = GetTopOffscreenPos();
    eng::UiTweens::anchoredPosition(tw, *r, _restPos, duration).setEase(showEase).setRealClock();
}

void PanelSlideAnimator::HideAnimated() {
    Init();
    // A banner already hidden has nothing to slide out.
    if (!object().activeSelf()) return;
    eng::RectTransform* r = _rect.get();
    if (!r) return;
    eng::Tweens& tw = world().system<eng::Tweens>();
    tw.cancel(&object());
    // The tween may finish after the banner has been destroyed, so its callback holds a Ref and
    // checks it instead of keeping a bare pointer. The object is deactivated at the end, when the
    // banner is out of view.
    eng::Ref<eng::SceneObject> self(&object());
    eng::UiTweens::anchoredPosition(tw, *r, GetTopOffscreenPos(), duration)
        .setEase(hideEase)
        .setRealClock()
        .setOnComplete([self] {
            if (eng::SceneObject* o = self.get()) o->setActive(false);
        });
}

}  // namespace taxi
