/*
 * Shows a banner that slides in when a daily mission is completed. The banner is built once at the
 * first frame, hidden beyond the screen edge, and reused: each completion replaces its text and
 * starts the slide again. A listener bound to this component delivers the completions until
 * onDestroy stops it.
 */
#include "game/daily/DailyMissionNotif.h"

#include "engine/core/Log.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/daily/DailyMissionManager.h"

namespace taxi {

std::string DailyMissionNotif::NoticeLine(const std::string& title) {
    // The text goes to a plain Text element, so the whole line, title included, is shaped here.
    return Fa::faConvert("ماموریت روزانه: " + title + " تکمیل شد!");
}

void DailyMissionNotif::onFirstFrame() {
    // Built before listening starts, so a completion finds the banner ready.
    CreateUI();
    listener_.Start(*this, "DailyMissionNotif", [this](const MissionEntry& m) { OnMissionDone(m); });
}

void DailyMissionNotif::onDestroy() { listener_.Stop(); }

void DailyMissionNotif::CreateUI() {
    _root = object().scene().createObject("DailyMissionNotif_Root", &object());
    _rootRect = _root->addComponent<eng::RectTransform>();
    // Anchored to the parent's centre, so the on-screen and off-screen positions are offsets from
    // the middle.
    _rootRect->anchorMin = _rootRect->anchorMax = {0.5f, 0.5f};
    _rootRect->pivot = {0.5f, 0.5f};
    _rootRect->sizeDelta = {400, 80};
    _rootRect->anchoredPosition = {offScreenX, positionY};
    auto* bg = _root->addComponent<eng::Image>();
    bg->color = {0, 0, 0, 0.7f};
    bg->raycastTarget = false;
    _group = _root->addComponent<eng::FadeGroup>();
    _group->alpha = 0.0f;
    // The banner is only a notice, so it must not catch touches meant for controls beneath it.
    _group->blocksTouches = false;
    eng::SceneObject* t = object().scene().createObject("NotifText", _root);
    auto* tr = t->addComponent<eng::RectTransform>();
    tr->fillParent();
    _text = t->addComponent<eng::Text>();
    _text->fontSize = 18;
    _text->color = eng::Color::white();
    _text->alignment = eng::TextAnchor::MiddleCenter;
    _text->raycastTarget = false;
}

void DailyMissionNotif::OnMissionDone(const MissionEntry& m) {
    eng::log::info("DailyMissionNotif: mission completed - " + m.title);
    if (_text) _text->text = NoticeLine(m.title);
    ShowNotif();
}

void DailyMissionNotif::ShowNotif() {
    if (!_rootRect || !_group) return;
    // The settings are copied at every show, so values changed while the game runs take effect
    // with the next notice.
    _slide.displayDuration = displayDuration;
    _slide.slideInDuration = slideInDuration;
    _slide.slideOutDuration = slideOutDuration;
    _slide.easeIn = easeIn;
    _slide.easeOut = easeOut;
    _slide.Show(*_rootRect, *_group, onScreenX, offScreenX, this);
}

}  // namespace taxi
