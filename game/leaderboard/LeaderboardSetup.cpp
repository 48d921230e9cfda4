/*
 * Builds the leaderboard's objects in code and wires them together. The client comes first,
 * because the panel needs a pointer to it; then the open button, the hidden screen with its card
 * and scrolling list, and last the panel component with its references. After that, control runs
 * through callbacks: the open button calls the panel, and the spinner reads the panel's loading
 * state. Calling it again in another scene builds a new screen but reuses the living client.
 */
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
#include "game/common/UiBuild.h"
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
const Color kRow{0.13f, 0.16f, 0.24f, 1};
const Color kGold{1.0f, 0.80f, 0.12f, 1};

// A one-line text in its own anchored element.
eng::Text* line(UiBuild& ui, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                float fontSize, eng::TextAnchor align, Color c = Color::white()) {
    eng::Text* t = ui.label(&ui.element(parent, name, anchor, pos, size)->object(), "", fontSize, c);
    t->alignment = align;
    // Without wrapping, a long name stays on one line and cannot grow into a second one inside the
    // fixed row height.
    t->wrap = false;
    return t;
}

// rank | name | level | score, right to left as a Persian reader expects.
SceneObject* buildRowTemplate(UiBuild& ui, SceneObject* parent) {
    // Anchor fraction times the row width of 1040 plus the offset gives each column's x: rank 970,
    // name 650, level 330, score 130. Changing the width therefore moves rank and name away from
    // level and score, since the pairs hang from opposite edges.
    RectTransform* row = ui.element(parent, "RankRow", {0.5f, 1}, {0, 0}, {1040, 76});
    row->object().addComponent<eng::Image>()->color = kRow;
    auto* r = row->object().addComponent<RankRowUI>();
    SceneObject* o = &row->object();
    const auto mid = eng::TextAnchor::MiddleCenter;
    r->rankText = line(ui, o, "Rank", {1, 0.5f}, {-70, 0}, {120, 70}, 42, mid, kGold);
    r->nameText = line(ui, o, "Name", {1, 0.5f}, {-390, 0}, {480, 70}, 40, eng::TextAnchor::MiddleRight);
    r->levelText = line(ui, o, "Level", {0, 0.5f}, {330, 0}, {160, 70}, 34, mid, Color{0.7f, 0.8f, 1.0f, 1});
    r->scoreText = line(ui, o, "Score", {0, 0.5f}, {130, 0}, {220, 70}, 40, mid, kGold);
    // Marked once all four texts are attached and referenced, so that clones of the row come
    // complete.
    o->markAsTemplate();
    return o;
}

}  // namespace

SimpleLeaderboardAPI* ensureLeaderboardClient(eng::Scene& scene) {
    // An existing client keeps its own object and reporter, so returning here also prevents a
    // second reporter from submitting the same score.
    if (auto* api = SimpleLeaderboardAPI::Instance.get()) return api;
    SceneObject* o = scene.createObject("SimpleLeaderboardAPI");
    auto* api = o->addComponent<SimpleLeaderboardAPI>();
    o->addComponent<LeaderboardScoreReporter>();
    return api;
}

LeaderboardObjects addLeaderboard(eng::Scene& s, SceneObject* canvas) {
    UiBuild ui{s};
    LeaderboardObjects lb;
    lb.api = ensureLeaderboardClient(s);

    // The button first, so the open screen is drawn over it.
    lb.openButton = ui.button(canvas, "LeaderboardButton", {1, 0}, {-260, 170}, {420, 130},
                              Fa::faConvert("لیدربرد"), Color{0.55f, 0.35f, 0.85f, 0.92f}, 52);

    // The screen: a dimmed backdrop over the whole menu with a card in the middle. Hidden from the
    // start: it loads only when a player opens it.
    SceneObject* panelObject = &ui.fill(canvas, "LeaderboardPanel")->object();
    // Deactivated before the LeaderboardPanel is attached further down, so the panel is not
    // enabled while its references are still unset.
    panelObject->setActive(false);
    panelObject->addComponent<eng::Image>()->color = {0, 0, 0, 0.6f};
    SceneObject* card = &ui.element(panelObject, "Card", {0.5f, 0.5f}, {0, 0}, {1120, 980})->object();
    card->addComponent<eng::Image>()->color = kCard;
    ui.rtlText(&ui.element(card, "Title", {0.5f, 1}, {0, -70}, {900, 110})->object(), "جدول امتیازات", 72,
               kGold);

    RectTransform* view = ui.element(card, "List", {0.5f, 1}, {0, -440}, {1060, 560});
    // The row content can be taller than the view, so whatever scrolls past its edges has to be
    // cut off.
    view->clipChildren = true;
    view->object().addComponent<eng::Image>()->color = {0.03f, 0.04f, 0.08f, 0.9f};
    RectTransform* content = ui.element(&view->object(), "Rows", {0.5f, 1}, {0, 0}, {1060, 0});
    // The pivot on the top edge makes the content grow downwards when its height, zero at first,
    // is increased.
    content->pivot = {0.5f, 1};
    auto* scroll = view->object().addComponent<eng::ScrollList>();
    scroll->content = content;
    scroll->viewport = view;
    // With rows 76 high, a spacing of 8 and 8 above the first, six rows end at 504 and a seventh
    // would end at 588, so the 560 high view shows six whole rows and part of the next.
    scroll->spacing = 8;
    scroll->paddingTop = 8;
    scroll->paddingBottom = 8;

    auto* panel = panelObject->addComponent<LeaderboardPanel>();
    panel->api = lb.api;
    panel->rowsContainer = &content->object();
    // The template hangs under the card and not under Rows, so the container the panel fills
    // starts out empty.
    panel->rowTemplate = buildRowTemplate(ui, card);
    panel->statusText = line(ui, &view->object(), "Status", {0.5f, 0.5f}, {0, 0}, {1000, 100}, 46,
                             eng::TextAnchor::MiddleCenter, Color{1, 1, 1, 0.9f});
    panel->myRankText =
        line(ui, card, "MyRank", {0.5f, 0}, {0, 200}, {1000, 80}, 46, eng::TextAnchor::MiddleCenter, kGold);
    // The two buttons are 400 wide with centres 460 apart, which leaves a gap of 60 between them.
    panel->refreshButton = ui.button(card, "RefreshButton", {0.5f, 0}, {-230, 80}, {400, 110},
                                     Fa::faConvert("بارگذاری دوباره"), Color{0.15f, 0.45f, 0.75f, 0.95f}, 52);
    panel->closeButton = ui.button(card, "CloseButton", {0.5f, 0}, {230, 80}, {400, 110},
                                   Fa::faConvert("بستن"), Color{0.6f, 0.18f, 0.18f, 0.95f}, 52);
    // Placed 90 above the status text, which sits at the centre of the same view, so both can show
    // while loading.
    RectTransform* spin = ui.element(&view->object(), "Spinner", {0.5f, 0.5f}, {0, 90}, {56, 56});
    spin->object().addComponent<eng::Image>()->color = kGold;
    spin->object().addComponent<LoadingSpinner>()->panel = panel;
    lb.panel = panel;

    // The button holds a Ref, so a click after the panel has been destroyed finds null and does
    // nothing.
    lb.openButton->onClick.add([ref = eng::Ref<LeaderboardPanel>(panel)] {
        if (auto* p = ref.get()) p->OpenPanel();
    });
    return lb;
}

}  // namespace taxi::Leaderboard
