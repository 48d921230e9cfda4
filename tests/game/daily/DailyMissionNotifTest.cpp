// Mission notices: a newer completion replaces an older notice, which rests its full time after its
// own slide-in; a completion during a slide-out brings the panel back; a late manager is waited for.
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/daily/DailyMissionNotif.h"
#include "game/daily/DailyMissionNotifController.h"
#include "tests/game/daily/DailyFixture.h"

namespace {

using dailytest::DailyFixture;
using taxi::DailyMissionNotif;
using taxi::DailyMissionNotifController;
using taxi::MissionEntry;

// Announces completed missions by hand and follows how two kinds of notice slide in, rest and
// slide out. Entries built here go straight into the manager's OnMissionCompleted, so no mission
// has to be progressed. The tests then let world time pass and read positions, alpha and the
// active state. Notices must have run their first frames before an announcement, because that is
// when they subscribe.
MissionEntry done(const std::string& title) {
    MissionEntry m;
    m.title = title;
    m.isCompleted = true;
    return m;
}

class MissionNotice : public DailyFixture {
protected:
    void SetUp() override {
        canvas = g->createObject("Canvas");
        canvas->addComponent<eng::Canvas>()->referenceResolution = {1280, 720};
    }
    eng::SceneObject* canvas = nullptr;
};

TEST_F(MissionNotice, TheLaterOfTwoCompletionsRestsItsFullTime) {
    // The manager exists before the notice starts, so the first attempt to subscribe succeeds.
    addMissions();
    eng::LogCapture log;
    eng::SceneObject* o = g->createObject("Notif", canvas);
    o->addComponent<eng::RectTransform>()->fillParent();
    auto* n = o->addComponent<DailyMissionNotif>();
    g.frames(2);
    EXPECT_TRUE(log.contains("DailyMissionNotif: subscribed to OnMissionCompleted"));
    auto* dm = taxi::DailyMissionManager::Instance.get();
    dm->OnMissionCompleted.invoke(done("مسافرکشی"));
    g.seconds(0.2f);
    dm->OnMissionCompleted.invoke(done("رانندگی"));
    EXPECT_EQ(n->text()->text, DailyMissionNotif::NoticeLine("رانندگی"));
    EXPECT_TRUE(log.contains("DailyMissionNotif: mission completed - رانندگی"));
    g.seconds(0.5f);  // slid in
    EXPECT_NEAR(n->root()->anchoredPosition.x, 501.0f, 0.01f);
    EXPECT_NEAR(n->group()->alpha, 1.0f, 0.01f);
    // Now 3.4 s have passed since the later completion and 3.6 s since the first. A timer left
    // over from the first would already be moving the panel out.
    g.seconds(2.9f);  // the first notice's rest would have ended by now
    EXPECT_NEAR(n->root()->anchoredPosition.x, 501.0f, 0.01f);
    g.seconds(0.5f);  // 3.4 s after the later slide-in: out
    EXPECT_NEAR(n->root()->anchoredPosition.x, 790.0f, 0.01f);
    EXPECT_NEAR(n->group()->alpha, 0.0f, 0.01f);
}

TEST_F(MissionNotice, ACompletionDuringTheSlideOutBringsThePanelBack) {
    addMissions();
    eng::SceneObject* panel = g->createObject("NotifPanel", canvas);
    auto* rt = panel->addComponent<eng::RectTransform>();
    // Placed before the controller starts, because this is the position the panel later returns
    // to; the off-screen position lies 400 further right.
    rt->anchoredPosition = {300, 200};
    eng::SceneObject* textObject = g->createObject("Text", panel);
    textObject->addComponent<eng::RectTransform>();
    auto* controller = g->createObject("NotifController")->addComponent<DailyMissionNotifController>();
    controller->notifPanel = panel;
    controller->notifText = textObject->addComponent<eng::Text>();
    g.frames(2);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(controller->offScreenX(), 700.0f);
    auto* dm = taxi::DailyMissionManager::Instance.get();
    dm->OnMissionCompleted.invoke(done("one"));
    // 0.45 s of slide-in, 3 s of rest and 0.3 s into the slide-out.
    g.seconds(0.45f + 3.0f + 0.3f);  // sliding out
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_GT(rt->anchoredPosition.x, 300.0f);
    dm->OnMissionCompleted.invoke(done("two"));
    g.seconds(0.5f);  // the older slide-out would have ended here
    EXPECT_TRUE(panel->activeSelf());
    // The second notice began with the panel part of the way out, yet it must end at the original
    // 300 and not at the point where it was caught.
    EXPECT_NEAR(rt->anchoredPosition.x, 300.0f, 0.01f);
    EXPECT_EQ(controller->notifText->text, DailyMissionNotif::NoticeLine("two"));
    // Four seconds after the second completion, which leaves 0.55 s for the slide-out after the
    // slide-in and the rest.
    g.seconds(3.5f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(MissionNotice, WaitsForAManagerThatComesLate) {
    eng::LogCapture log;
    eng::SceneObject* o = g->createObject("Notif", canvas);
    o->addComponent<eng::RectTransform>()->fillParent();
    o->addComponent<DailyMissionNotif>();
    g.frames(2);
    EXPECT_TRUE(log.contains("DailyMissionNotif: DailyMissionManager.Instance is null - will retry"));
    addMissions();
    g.frames(2);
    EXPECT_TRUE(log.contains("DailyMissionNotif: subscribed to OnMissionCompleted (retry)"));
    // Exactly one handler: the retry must not go on subscribing in later frames.
    EXPECT_EQ(taxi::DailyMissionManager::Instance->OnMissionCompleted.count(), 1u);
    // The manager outlives the notice, so the notice has to take its handler away with it.
    g->destroyImmediate(o);
    EXPECT_EQ(taxi::DailyMissionManager::Instance->OnMissionCompleted.count(), 0u);
}

}  // namespace
