/*
 * Builds the menu's login, missions and wheel panels as scene objects and hands their pieces to
 * the UI components through public fields. Each builder makes a backdrop and card with panel(),
 * creates the component on an object of its own, then adds the contents and stores the pointers.
 * The open button is made beforehand, because the builders take it and look up its badge by name.
 * No click handlers are attached here; that is left to the components.
 */
#include "game/daily/DailyPanels.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/daily/DailyLoginUI.h"
#include "game/daily/DailyMissionUI.h"
#include "game/daily/SpinWheelGraphic.h"
#include "game/daily/SpinWheelUI.h"

namespace taxi {

using eng::Color;
using eng::RectTransform;
using eng::SceneObject;
using eng::Vec2;

namespace {

const Color kCard{0.07f, 0.09f, 0.15f, 0.97f};
const Color kRow{0.13f, 0.16f, 0.24f, 1};
const Color kGold{1.0f, 0.80f, 0.12f, 1};
const Color kGreen{0.15f, 0.62f, 0.3f, 0.95f};
const Color kRed{0.6f, 0.18f, 0.18f, 0.95f};

}  // namespace

// The label starts empty: titles get their text from the caller at once, while other pointers are
// kept for a component to fill later. With wrapping off, a line breaks only where its text holds a
// newline.
eng::Text* DailyPanels::text(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                             float fontSize, Color color) {
    eng::Text* t = ui_.label(&ui_.element(parent, name, anchor, pos, size)->object(), "", fontSize, color);
    t->wrap = false;
    return t;
}

eng::Button* DailyPanels::openButton(const std::string& name, const std::string& caption, Color color,
                                     int slot) {
    // Slots 0, 1 and 2 sit at y 170, 320 and 470; a step of 150 with a height of 120 leaves 30
    // between buttons.
    eng::Button* b = ui_.button(canvas_, name, {0, 0}, {230, 170.0f + 150.0f * slot}, {360, 120},
                                Fa::faConvert(caption), color, 36);
    // The panel builders find this child by the name "NotifBadge", so the name must change in all
    // of those places together.
    RectTransform* badge = ui_.element(&b->object(), "NotifBadge", {1, 1}, {-10, -10}, {44, 44});
    auto* img = badge->object().addComponent<eng::Image>();
    img->color = {0.9f, 0.12f, 0.12f, 1};
    // Keeps the badge's image from catching taps meant for the button beneath it.
    img->raycastTarget = false;
    ui_.label(&badge->object(), "!", 34);
    badge->object().setActive(false);
    return b;
}

// Hands back two objects: panelObject, the root to switch on and off, and the card, to which the
// contents are added. Nothing here deactivates the root; DailyMissionUI does that for its own
// panel on its first frame.
SceneObject* DailyPanels::panel(const std::string& name, Vec2 cardSize, SceneObject*& panelObject) {
    panelObject = &ui_.fill(canvas_, name)->object();
    panelObject->addComponent<eng::Image>()->color = {0, 0, 0, 0.6f};
    SceneObject* card = &ui_.element(panelObject, "Card", {0.5f, 0.5f}, {0, 0}, cardSize)->object();
    card->addComponent<eng::Image>()->color = kCard;
    return card;
}

eng::Button* DailyPanels::developerButton(SceneObject* card, const std::string& name,
                                          const std::string& caption, float x) {
    // Without developer aids the component's field is set to null, so its user has to test the
    // pointer before wiring it, as DailyMissionUI does.
    if (!developer_) return nullptr;
    return ui_.button(card, name, {0, 1}, {x, -50}, {220, 70}, caption, Color{0.35f, 0.35f, 0.4f, 0.95f}, 28);
}

DailyLoginUI* DailyPanels::loginPanel(eng::Button* open) {
    SceneObject* panelObject = nullptr;
    SceneObject* card = panel("DailyLoginPanel", {1700, 720}, panelObject);
    text(card, "Title", {0.5f, 1}, {0, -70}, {1000, 100}, 64, kGold)->text =
        Fa::faConvert("جایزه ورود روزانه");
    // The component sits beside the panel under the canvas, not inside it, so deactivating the
    // panel does not deactivate the component as well.
    auto* ui = scene_.createObject("DailyLoginUI", canvas_)->addComponent<DailyLoginUI>();
    ui->panel = panelObject;
    ui->openButton = open;
    ui->notifBadge = open ? open->object().find("NotifBadge") : nullptr;
    for (int i = 0; i < 7; ++i) {
        // The centres run 700, 467, 234, 1, -232, -465, -698, which is all but symmetric on the
        // card and leaves 23 between slots 210 wide.
        const float x = 700.0f - 233.0f * i;  // day 1 on the right, as a Persian reader expects
        // Made before the slot so that it lies behind it; being 226 x 326 against 210 x 310, it
        // shows as a rim 8 wide on each side.
        SceneObject* glow =
            &ui_.element(card, "Glow" + std::to_string(i + 1), {0.5f, 0.5f}, {x, 10}, {226, 326})->object();
        glow->addComponent<eng::Image>()->color = {1.0f, 0.9f, 0.4f, 0.9f};
        RectTransform* slot =
            ui_.element(card, "Day" + std::to_string(i + 1), {0.5f, 0.5f}, {x, 10}, {210, 310});
        DayRewardSlotUI s;
        s.root = &slot->object();
        s.background = slot->object().addComponent<eng::Image>();
        s.glowToday = glow;
        s.dayLabel = text(&slot->object(), "DayLabel", {0.5f, 1}, {0, -45}, {200, 70}, 40, kGold);
        s.rewardText = text(&slot->object(), "Reward", {0.5f, 0.5f}, {0, -20}, {200, 120}, 34);
        RectTransform* check = ui_.element(&slot->object(), "Check", {0.5f, 0}, {0, 40}, {150, 50});
        check->object().addComponent<eng::Image>()->color = kGreen;
        ui_.label(&check->object(), Fa::faConvert("گرفتی"), 30);
        s.checkmark = &check->object();
        // The struct is copied into the list, so every pointer has to be set before this line;
        // later changes to s would not reach the component.
        ui->daySlots.push_back(s);
    }
    ui->claimButton = ui_.button(card, "ClaimButton", {0.5f, 0}, {0, 90}, {620, 120}, " ", kGreen, 48);
    // The button is built with a blank caption, and its Text child is kept so that the component
    // can write the caption to suit the state.
    ui->claimButtonText = ui->claimButton->object().getComponentInChildren<eng::Text>();
    ui->closeButton =
        ui_.button(card, "CloseButton", {1, 1}, {-110, -60}, {170, 80}, Fa::faConvert("بستن"), kRed, 36);
    ui->testResetButton = developerButton(card, "DebugResetStreak", "DEBUG reset", 140);
    ui->testSkipDayButton = developerButton(card, "DebugSkipDay", "DEBUG next day", 380);
    return ui;
}

DailyMissionUI* DailyPanels::missionsPanel(eng::Button* open) {
    SceneObject* panelObject = nullptr;
    SceneObject* card = panel("DailyMissionsPanel", {1300, 860}, panelObject);
    text(card, "Title", {0.5f, 1}, {0, -70}, {1000, 100}, 64, kGold)->text =
        Fa::faConvert("ماموریت‌های روزانه");
    auto* ui = scene_.createObject("DailyMissionUI", canvas_)->addComponent<DailyMissionUI>();
    ui->panel = panelObject;
    ui->openButton = open;
    ui->notifBadge = open ? open->object().find("NotifBadge") : nullptr;
    ui->timerText = text(card, "Timer", {0.5f, 1}, {0, -145}, {400, 60}, 40, Color{0.75f, 0.85f, 1.0f, 1});
    for (int i = 0; i < 3; ++i) {
        // Rows are placed at y -290, -480 and -670 from the card's top; a step of 190 with a
        // height of 170 leaves 20 between them.
        RectTransform* row = ui_.element(card, "Mission" + std::to_string(i + 1), {0.5f, 1},
                                         {0, -290.0f - 190.0f * i}, {1200, 170});
        row->object().addComponent<eng::Image>()->color = kRow;
        SceneObject* r = &row->object();
        MissionSlotUI s;
        s.root = r;
        // Taking positions as centres, the title and the description both end 120 from the row's
        // right edge (340 - 220 and 470 - 350), clear of the completed mark, which spans 20 to
        // 100.
        s.titleText = text(r, "Title", {1, 1}, {-340, -35}, {440, 60}, 42, kGold);
        s.titleText->alignment = eng::TextAnchor::MiddleRight;
        s.descText = text(r, "Description", {1, 0.5f}, {-470, -5}, {700, 56}, 34);
        s.descText->alignment = eng::TextAnchor::MiddleRight;
        s.rewardText = text(r, "Reward", {1, 1}, {-800, -35}, {400, 60}, 34, Color{1.0f, 0.9f, 0.5f, 1});
        RectTransform* bar = ui_.element(r, "ProgressBar", {0.5f, 0}, {120, 30}, {900, 26});
        bar->object().addComponent<eng::Image>()->color = {0.05f, 0.06f, 0.1f, 1};
        RectTransform* fillArea = ui_.fill(&bar->object(), "Fill Area");
        RectTransform* fill = ui_.fill(&fillArea->object(), "Fill");
        auto* fi = fill->object().addComponent<eng::Image>();
        fi->color = {0.25f, 0.75f, 0.95f, 0.95f};
        fi->raycastTarget = false;
        // The slider sits on the bar's background and drives the nested Fill through fillRect. It
        // is not interactable because it only displays progress and must not be dragged.
        s.progressBar = bar->object().addComponent<eng::Slider>();
        s.progressBar->fillRect = fill;
        s.progressBar->interactable = false;
        s.progressText = text(r, "Progress", {0, 0}, {140, 30}, {240, 50}, 32);
        s.claimButton = ui_.button(r, "ClaimButton", {0, 0.5f}, {140, 15}, {240, 80}, Fa::faConvert("دریافت"),
                                   kGreen, 36);
        RectTransform* done = ui_.element(r, "Completed", {1, 1}, {-60, -35}, {80, 50});
        done->object().addComponent<eng::Image>()->color = kGreen;
        ui_.label(&done->object(), "OK", 30);
        s.completedCheck = &done->object();
        // Covers the whole row and is added last, so that it dims the texts, bar and button made
        // before it.
        RectTransform* claimed = ui_.fill(r, "Claimed");
        claimed->object().addComponent<eng::Image>()->color = {0, 0, 0, 0.55f};
        ui_.label(&claimed->object(), Fa::faConvert("دریافت شد"), 44, Color{0.7f, 1.0f, 0.7f, 1});
        s.claimedOverlay = &claimed->object();
        ui->slots.push_back(s);
    }
    ui->closeButton =
        ui_.button(card, "CloseButton", {1, 1}, {-110, -60}, {170, 80}, Fa::faConvert("بستن"), kRed, 36);
    ui->testButton = developerButton(card, "DebugProgress", "DEBUG progress", 140);
    ui->skipDayButton = developerButton(card, "DebugSkipDay", "DEBUG next day", 380);
    // Parented to the canvas and not to the card, since a level-up has to show while the missions
    // panel is closed.
    RectTransform* popup = ui_.element(canvas_, "LevelUpPopup", {0.5f, 0.5f}, {0, 300}, {520, 140});
    popup->object().addComponent<eng::Image>()->color = {0.95f, 0.65f, 0.1f, 0.95f};
    ui->levelUpText = ui_.label(&popup->object(), "", 64);
    ui->levelUpPopup = &popup->object();
    return ui;
}

// Reads the wheel's rewards once, while building, so the list must be filled before the call;
// later changes to it do not reach the face or the labels.
SpinWheelUI* DailyPanels::wheelPanel(eng::Button* open, const SpinWheelManager& wheel) {
    SceneObject* panelObject = nullptr;
    SceneObject* card = panel("SpinWheelPanel", {1000, 1000}, panelObject);
    text(card, "Title", {0.5f, 1}, {0, -60}, {800, 90}, 60, kGold)->text = Fa::faConvert("گردونه شانس");
    auto* ui = scene_.createObject("SpinWheelUI", canvas_)->addComponent<SpinWheelUI>();
    ui->panel = panelObject;
    ui->openButton = open;
    ui->notifBadge = open ? open->object().find("NotifBadge") : nullptr;

    RectTransform* wheelRt = ui_.element(card, "Wheel", {0.5f, 0.5f}, {0, 40}, {620, 620});
    auto* face = wheelRt->object().addComponent<SpinWheelGraphic>();
    const int count = static_cast<int>(wheel.rewards.size());
    // Colours and labels are both taken in the order of the rewards, which keeps segment k's
    // colour and label matched.
    for (const auto& r : wheel.rewards) face->segmentColors.push_back(r.color);
    for (int k = 0; k < count; ++k) {
        // Labels read outward from the centre along their segment.
        const float a = SpinWheelGraphic::SegmentCentre(k, count);
        RectTransform* slot =
            ui_.element(&wheelRt->object(), "Segment" + std::to_string(k), {0.5f, 0.5f}, {0, 0}, {10, 10});
        // The slot lies at the wheel's centre and its label 215 above it, so turning the slot
        // swings the label round a circle of radius 215, inside the wheel's 310.
        slot->rotation = -a;
        // As wide as the segment is at the label's inner edge, so that a long label ("JACKPOT")
        // shrinks to stay inside its segment instead of spilling over the next.
        eng::Text* t = text(&slot->object(), "Label", {0.5f, 0.5f}, {0, 215}, {130, 100}, 34,
                            Color{0.08f, 0.06f, 0.1f, 1});
        t->bold = true;
        t->bestFit = true;
        t->minSize = 18;
        t->maxSize = 34;
        t->text = Fa::faConvert(wheel.rewards[k].label);
    }
    // The labels are children of this transform and turn with it, while the pointer belongs to the
    // card and stays still.
    ui->wheelTransform = wheelRt;
    RectTransform* pointer = ui_.element(card, "Pointer", {0.5f, 0.5f}, {0, 360}, {56, 56});
    // Turns the 56-wide square into a diamond reaching about 40 from its centre. Its lower tip
    // comes to y 320, some 30 inside the wheel's top edge at 40 + 310 = 350.
    pointer->rotation = 45;
    pointer->object().addComponent<eng::Image>()->color = {0.95f, 0.95f, 1.0f, 1};

    ui->spinButton = ui_.button(card, "SpinButton", {0.5f, 0}, {0, 80}, {460, 110}, " ", kGreen, 48);
    ui->spinButtonText = ui->spinButton->object().getComponentInChildren<eng::Text>();
    RectTransform* overlay = ui_.element(card, "CooldownOverlay", {0.5f, 0}, {0, 200}, {460, 80});
    overlay->object().addComponent<eng::Image>()->color = {0, 0, 0, 0.7f};
    ui->cooldownText = ui_.label(&overlay->object(), "", 44, Color{0.8f, 0.9f, 1.0f, 1});
    ui->cooldownOverlay = &overlay->object();
    ui->closeButton =
        ui_.button(card, "CloseButton", {1, 1}, {-110, -60}, {170, 80}, Fa::faConvert("بستن"), kRed, 36);
    ui->testResetButton = developerButton(card, "DebugResetCooldown", "DEBUG reset", 140);

    // A child of the panel made after the card, so it lies over the wheel and still disappears
    // when the panel is deactivated.
    RectTransform* popup = ui_.element(panelObject, "ResultPopup", {0.5f, 0.5f}, {0, 40}, {560, 360});
    popup->object().addComponent<eng::Image>()->color = {0.12f, 0.1f, 0.2f, 0.98f};
    ui->resultText = text(&popup->object(), "Result", {0.5f, 1}, {0, -120}, {520, 200}, 60, kGold);
    ui->resultCloseButton = ui_.button(&popup->object(), "ResultClose", {0.5f, 0}, {0, 70}, {260, 90},
                                       Fa::faConvert("باشه"), kGreen, 40);
    ui->resultPopup = &popup->object();
    return ui;
}

}  // namespace taxi
