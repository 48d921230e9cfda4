// Button press feel.
#include "game/menus/UIButtonJuice.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/SoundManager.h"

namespace taxi {

using eng::Ease;
using eng::UiTweens;

// Drives a button's scale from pointer events: a press shrinks it and clicks, and the release or
// exit that follows springs it back through a slight overshoot. Each target is worked out from the
// scale captured at creation, so an interrupted tween cannot make the size drift. The pressed flag
// lets just the first of release and exit start the bounce.
void UIButtonJuice::onCreate() {
    rt = object().getComponent<eng::RectTransform>();
    baseScale = object().localScale();
}

void UIButtonJuice::onDisable() {
    // The tween goes first; left running, it would overwrite the restored scale.
    world().system<eng::Tweens>().cancel(&object());
    object().setLocalScale(baseScale);
    pressed = false;
}

void UIButtonJuice::onPointerDown(const eng::PointerEvent&) {
    // The press feel plays whether or not the button is interactable.
    pressed = true;
    eng::Tweens& tw = world().system<eng::Tweens>();
    tw.cancel(&object());
    if (eng::RectTransform* r = rt.get())
        UiTweens::scale(tw, *r, baseScale * 0.92f, 0.08f).setEase(Ease::OutQuad).setRealClock();
    if (auto* sm = SoundManager::Instance.get()) sm->PlaySFX(SoundManager::SoundType::UIClick);
}

void UIButtonJuice::onPointerUp(const eng::PointerEvent&) {
    if (!pressed) return;
    pressed = false;
    PlayReleaseBounce();
}

void UIButtonJuice::onPointerExit(const eng::PointerEvent&) {
    if (!pressed) return;
    pressed = false;
    PlayReleaseBounce();
}

void UIButtonJuice::PlayReleaseBounce() {
    eng::Tweens& tw = world().system<eng::Tweens>();
    tw.cancel(&object());
    eng::RectTransform* r = rt.get();
    if (!r) return;
    eng::Ref<eng::RectTransform> ref(r);
    eng::Vec3 base = baseScale;
    // With a base of 1 the button runs from about 0.92 up to 1.03, and the completion action then
    // settles it at 1.
    UiTweens::scale(tw, *r, base * 1.03f, 0.1f)
        .setEase(Ease::OutBack)
        .setRealClock()
        .setOnComplete([&tw, ref, base] {
            if (eng::RectTransform* p = ref.get())
                UiTweens::scale(tw, *p, base, 0.08f).setEase(Ease::OutQuad).setRealClock();
        });
}

}  // namespace taxi
