#include "game/leaderboard/LeaderboardSetup.h"

#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RtlText.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/leaderboard/LeaderboardPanel.h"
#include "game/leaderboard/LeaderboardScoreReporter.h"
#include "game/leaderboard/LoadingSpinner.h"
#include "game/leaderboard/RankRowUI.h"
#include "game/leaderboard/SimpleLeaderboardAPI.h"

namespace taxi::Leaderboard {

using eng::Color;
using eng::RectTransform;
using eng::SceneObject;
using eng::Vec2;

namespace {

const Color kCard{0.07f, 0.09f, 0.15f, 0.96f};
const Color kRowA{0.13f, 0.16f, 0.24f, 1};
const Color kGold{1.0f, 0.80f, 0.12f, 1};

RectTransform* element(eng::Scene& s, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                       Vec2 size) {
    SceneObject* o = s.createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

eng::Text* label(eng::Scene& s, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                 Vec2 size, float fontSize, eng::TextAnchor align, Color c = Color::white()) {
    RectTransform* rt = element(s, parent, name, anchor, pos, size);
    auto* t = rt->object().addComponent<eng::Text>();
    t->fontSize = fontSize;
    t->alignment = align;
    t->color = c;
    t->wrap = false;
    t->raycastTarget = false;
    return t;
}

eng::Button* button(eng::Scene& s, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                    Vec2 size, const std::string& persian, Color c) {
    RectTransform* rt = element(s, parent, name, anchor, pos, size);
    rt->object().addComponent<eng::Image>()->color = c;
    auto* b = rt->object().addComponent<eng::Button>();
    eng::Text* t =
        label(s, &rt->object(), "Text", {0.5f, 0.5f}, {0, 0}, size, 44, eng::TextAnchor::MiddleCenter);
    t->text = Fa::faConvert(persian);
    return b;
}

// rank | name | level | score, right to left as a Persian reader expects.
SceneObject* buildRowTemplate(eng::Scene& s, SceneObject* parent) {
    RectTransform* row = element(s, parent, "RankRow", {0.5f, 1}, {0, 0}, {1040, 76});
    row->object().addComponent<eng::Image>()->color = kRowA;
    auto* ui = row->object().addComponent<RankRowUI>();
    const auto mid = eng::TextAnchor::MiddleCenter;
    ui->rankText = label(s, &row->object(), "Rank", {1, 0.5f}, {-70, 0}, {120, 70}, 42, mid, kGold);
    ui->nameText =
        label(s, &row->object(), "Name", {1, 0.5f}, {-390, 0}, {480, 70}, 40, eng::TextAnchor::MiddleRight);
    ui->levelText = label(s, &row->object(), "Level", {0, 0.5f}, {330, 0}, {160, 70}, 34, mid,
                          Color{0.7f, 0.8f, 1.0f, 1});
    ui->scoreText = label(s, &row->object(), "Score", {0, 0.5f}, {130, 0}, {220, 70}, 40, mid, kGold);
    row->object().markAsTemplate();
    return &row->object();
}

}  // namespace

SimpleLeaderboardAPI* ensureLeaderboardClient(eng::Scene& scene) {
    if (auto* api = SimpleLeaderboardAPI::Instance.get()) return api;
    SceneObject* o = scene.createObject("SimpleLeaderboardAPI");
    auto* api = o->addComponent<SimpleLeaderboardAPI>();
    o->addComponent<LeaderboardScoreReporter>();
    return api;
}

LeaderboardObjects addLeaderboard(eng::Scene& s, SceneObject* canvas) {
    LeaderboardObjects lb;
    lb.api = ensureLeaderboardClient(s);

    // The button first, so the open screen is drawn over it.
    lb.openButton = button(s, canvas, "LeaderboardButton", {1, 0}, {-260, 170}, {420, 130}, "لیدربرد",
                           Color{0.55f, 0.35f, 0.85f, 0.92f});

    // The screen: a dimmed backdrop over the whole menu with a card in the middle.
    RectTransform* screen = element(s, canvas, "LeaderboardPanel", {0.5f, 0.5f}, {0, 0}, {0, 0});
    screen->fillParent();
    screen->object().addComponent<eng::Image>()->color = {0, 0, 0, 0.6f};
    SceneObject* panelObject = &screen->object();
    // Hidden from the start: the screen loads only when a player opens it.
    panelObject->setActive(false);
    RectTransform* card = element(s, panelObject, "Card", {0.5f, 0.5f}, {0, 0}, {1120, 980});
    card->object().addComponent<eng::Image>()->color = kCard;
    auto* title = element(s, &card->object(), "Title", {0.5f, 1}, {0, -70}, {900, 110})
                      ->object()
                      .addComponent<eng::RtlText>();
    title->text = "جدول امتیازات";
    title->fontSize = 72;
    title->color = kGold;
    title->alignment = eng::TextAnchor::MiddleCenter;
    title->raycastTarget = false;

    RectTransform* view = element(s, &card->object(), "List", {0.5f, 1}, {0, -440}, {1060, 560});
    view->clipChildren = true;
    view->object().addComponent<eng::Image>()->color = {0.03f, 0.04f, 0.08f, 0.9f};
    RectTransform* content = element(s, &view->object(), "Rows", {0.5f, 1}, {0, 0}, {1060, 0});
    content->pivot = {0.5f, 1};
    auto* scroll = view->object().addComponent<eng::ScrollList>();
    scroll->content = content;
    scroll->viewport = view;
    scroll->spacing = 8;
    scroll->paddingTop = 8;
    scroll->paddingBottom = 8;

    auto* panel = panelObject->addComponent<LeaderboardPanel>();
    panel->api = lb.api;
    panel->rowsContainer = &content->object();
    panel->rowTemplate = buildRowTemplate(s, &card->object());
    panel->statusText = label(s, &view->object(), "Status", {0.5f, 0.5f}, {0, 0}, {1000, 100}, 46,
                              eng::TextAnchor::MiddleCenter, Color{1, 1, 1, 0.9f});
    panel->myRankText = label(s, &card->object(), "MyRank", {0.5f, 0}, {0, 200}, {1000, 80}, 46,
                              eng::TextAnchor::MiddleCenter, kGold);
    panel->refreshButton = button(s, &card->object(), "RefreshButton", {0.5f, 0}, {-230, 80}, {400, 110},
                                  "بارگذاری دوباره", Color{0.15f, 0.45f, 0.75f, 0.95f});
    panel->closeButton = button(s, &card->object(), "CloseButton", {0.5f, 0}, {230, 80}, {400, 110}, "بستن",
                                Color{0.6f, 0.18f, 0.18f, 0.95f});
    RectTransform* spin = element(s, &view->object(), "Spinner", {0.5f, 0.5f}, {0, 90}, {56, 56});
    spin->object().addComponent<eng::Image>()->color = kGold;
    spin->object().addComponent<LoadingSpinner>()->panel = panel;
    lb.panel = panel;

    lb.openButton->onClick.add([ref = eng::Ref<LeaderboardPanel>(panel)] {
        if (auto* p = ref.get()) p->OpenPanel();
    });
    return lb;
}

}  // namespace taxi::Leaderboard
