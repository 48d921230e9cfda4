// The sliding message panel.
#include "game/taxi/PassengerMessageToast.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"

namespace taxi {

// Slides a message panel in, holds it and slides it out, using tweens on its x position and alpha.
// Creation parks the panel off screen and transparent, adding a fade group if there is none. Show
// cancels running tweens, restarts from the parked position and chains slide-in, pause and
// SlideOut. A counter numbers the messages, so a callback left from an earlier one sees a
// different number and does nothing.
void PassengerMessageToast::onCreate() {
    if (!panelRect) panelRect = object().getComponent<eng::RectTransform>();
    if (!canvasGroup) {
        eng::FadeGroup* g = object().getComponent<eng::FadeGroup>();
        if (!g) g = object().addComponent<eng::FadeGroup>();
        canvasGroup = g;
    }
    SetX(offScreenX);
    if (eng::FadeGroup* g = canvasGroup.get()) g->alpha = 0.0f;
}

void PassengerMessageToast::SetX(float x) {
    if (eng::RectTransform* rt = panelRect.get()) rt->anchoredPosition.x = x;
}

float PassengerMessageToast::x() const {
    eng::RectTransform* rt = panelRect.get();
    return rt ? rt->anchoredPosition.x : 0.0f;
}

void PassengerMessageToast::Show(const std::string& message) {
    if (eng::Text* t = messageText.get()) t->text = Fa::faConvert(message);
    const int id = ++_showId;
    eng::Tweens& tw = world().system<eng::Tweens>();
    tw.cancel(this);
    if (eng::RectTransform* rt = panelRect.get()) tw.cancel(rt);
    tw.cancel(&object());
    SetX(offScreenX);
    eng::Ref<eng::FadeGroup> group = canvasGroup;
    // The fade takes 60% of the slide, 0.27 s of 0.45 s, so the panel is opaque before it comes to
    // rest.
    tw.value<float>(this, 0.0f, 1.0f, 0.6f * slideInDuration, [group](const float& a) {
          if (eng::FadeGroup* g = group.get()) g->alpha = a;
      }).setGuard(this);
    tw.value<float>(this, offScreenX, onScreenX, slideInDuration, [this](const float& v) { SetX(v); })
        .setEase(easeIn)
        .setGuard(this)
        .setOnComplete([this, id] {
            if (id != _showId) return;
            // The pause starts only after the slide-in: with the default times the slide-out
            // begins at 2.25 s and ends at 2.6 s.
            world()
                .system<eng::Tweens>()
                .delayedCall(
                    displayDuration,
                    [this, id] {
                        if (id == _showId) SlideOut();
                    },
                    this)
                .setGuard(this);
        });
}

// Starts from the resting position and full alpha, so it relies on the slide-in having finished.
// Its tweens belong to this object, which lets the next Show cancel them.
void PassengerMessageToast::SlideOut() {
    eng::Tweens& tw = world().system<eng::Tweens>();
    tw.value<float>(this, onScreenX, offScreenX, slideOutDuration, [this](const float& v) { SetX(v); })
        .setEase(easeOut)
        .setGuard(this);
    eng::Ref<eng::FadeGroup> group = canvasGroup;
    tw.value<float>(this, 1.0f, 0.0f, slideOutDuration, [group](const float& a) {
          if (eng::FadeGroup* g = group.get()) g->alpha = a;
      }).setGuard(this);
}

}  // namespace taxi
