/*
 * Shows each completed mission on a panel that the scene already holds. The first frame records
 * the panel's resting and hidden places, hides it and starts the listener. A completion then
 * writes the text and starts a routine, which passes the current timings and eases to the slide;
 * the slide's end callback deactivates the panel.
 */
#include "game/daily/DailyMissionNotifController.h"

#include "engine/core/Log.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/daily/DailyMissionManager.h"
#include "game/daily/DailyMissionNotif.h"

namespace taxi {

void DailyMissionNotifController::onFirstFrame() {
    if (notifPanel) {
        _panelRect = notifPanel->getComponent<eng::RectTransform>();
        _group = notifPanel->getComponent<eng::FadeGroup>();
        if (!_group) _group = notifPanel->addComponent<eng::FadeGroup>();
        // The laid-out x is read before any slide moves the panel; a panel placed at 500 with the
        // default offset of 400 hides at 900.
        if (_panelRect) _onScreenX = _panelRect->anchoredPosition.x;
        _offScreenX = _onScreenX + extraOffscreenOffset;
        notifPanel->setActive(false);
    }
    listener_.Start(*this, "DailyMissionNotifController",
                    [this](const MissionEntry& m) { OnMissionDone(m); });
}

void DailyMissionNotifController::onDestroy() { listener_.Stop(); }

void DailyMissionNotifController::OnMissionDone(const MissionEntry& m) {
    eng::log::info("DailyMissionNotifController: mission completed - " + m.title);
    if (notifText) notifText->text = DailyMissionNotif::NoticeLine(m.title);
    if (_routine) stopRoutine(_routine);
    _routine = startRoutine(ShowNotifRoutine());
}

eng::Routine DailyMissionNotifController::ShowNotifRoutine() {
    ShowAnimated();
    // Spans the whole slide, 0.45 + 3 + 0.35 + 0.05 = 3.85 s by default; nothing follows the wait,
    // as hiding is left to the slide's callback.
    co_await eng::WaitSeconds{slideInDuration + displayDuration + slideOutDuration + 0.05f};
}

void DailyMissionNotifController::ShowAnimated() {
    if (!notifPanel || !_panelRect || !_group) return;
    notifPanel->setActive(true);
    _slide.displayDuration = displayDuration;
    _slide.slideInDuration = slideInDuration;
    _slide.slideOutDuration = slideOutDuration;
    _slide.easeIn = easeIn;
    _slide.easeOut = easeOut;
    _slide.Show(*_panelRect, *_group, _onScreenX, _offScreenX, this,
                [ref = eng::Ref<eng::SceneObject>(notifPanel)] {
                    if (auto* o = ref.get()) o->setActive(false);
                });
}

}  // namespace taxi
