// Layout of the menu scene's interface and the wiring of its controllers.
#include "game/menus/MenuSetup.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RtlText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/MenuHUD.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/PanelDataController.h"
#include "game/menus/SceneLoadingScreen.h"
#include "game/menus/SettingsPanel.h"

namespace taxi {

using eng::Color;
using eng::Ref;
using eng::SceneObject;
using eng::Vec2;

// Builds the menu's object tree in code and hands its elements to the components that drive them.
// addMainMenu runs first and returns a MenuShell; the other functions build single panels or add
// buttons, sharing the shell's count of slots taken. Positions are offsets from an anchor on the
// parent, with y up, on canvases laid out for 1920 x 1080. Several object names are also lookup
// keys for MenuHUD, so renaming one here breaks its wiring or its entrance animation.
SceneLoadingScreen* addLoadingScreen(eng::Scene& s, const std::string& fixedText) {
    MenuWidgets ui{s};
    SceneObject* root = s.createObject("LoadingCanvas");
    auto* canvas = root->addComponent<eng::Canvas>();
    canvas->referenceResolution = {1920, 1080};
    // A high sort order puts this canvas above the menu's, which keeps its default order.
    canvas->sortOrder = 1000;
    eng::RectTransform* prt = ui.fill(root, "Loading");
    // Full opacity, so that nothing of the scene shows through while the panel is up.
    prt->object().addComponent<eng::Image>()->color = {0.04f, 0.05f, 0.09f, 1};
    prt->object().addComponent<eng::FadeGroup>();
    ui.labelAt(&prt->object(), "Title", {0.5f, 0.5f}, {0, 160}, {1200, 220}, "تاکسی", 170,
               MenuWidgets::kAccent);
    eng::Image* fill = ui.bar(&prt->object(), "LoadingFill", {0.5f, 0.5f}, {0, -60}, {900, 34});
    eng::Text* text = ui.labelAt(&prt->object(), "LoadingText", {0.5f, 0.5f}, {0, -140}, {900, 80}, "", 44);
    // The component goes on the root and not on the panel, because the panel is switched off below
    // while the root stays active. MenuHUD::loadingScreen relies on this too, as it searches from
    // the panel upwards.
    auto* screen = root->addComponent<SceneLoadingScreen>();
    screen->panel = Ref<SceneObject>(&prt->object());
    screen->fill = Ref<eng::Image>(fill);
    screen->text = Ref<eng::Text>(text);
    screen->fixedText = fixedText;
    prt->object().setActive(false);
    return screen;
}

// Makes a full-size holder with the controller on it and the visible panel as its child. The
// controller is given references to the figures, the slider and the close button, and fills them
// in itself; the zeros here are only placeholders. The panel is hidden last, once its contents are
// in place.
PanelDataController* addStatisticsPanel(eng::Scene& s, eng::SceneObject* canvas) {
    MenuWidgets ui{s};
    // The controller stays active beside its panel, so that it starts while the panel is hidden.
    SceneObject* holder = &ui.fill(canvas, "Statistics")->object();
    auto* c = holder->addComponent<PanelDataController>();
    eng::Image* bg =
        ui.panel(holder, "Panel_Data", {0.5f, 0.5f}, {0, 0}, {820, 760}, Color{0.07f, 0.09f, 0.15f, 0.97f});
    SceneObject* p = &bg->object();
    c->panelData = Ref<SceneObject>(p);
    ui.labelAt(p, "Title", {0.5f, 1}, {0, -60}, {700, 80}, "آمار", 60, MenuWidgets::kAccent);
    // Caption on the right, figure on the left, one row each.
    auto row = [&](const char* key, float y, const std::string& caption) {
        ui.labelAt(p, std::string(key) + "Label", {1, 1}, {-210, y}, {360, 60}, caption, 40);
        return Ref<eng::Text>(ui.labelAt(p, std::string(key) + "Text", {0, 1}, {200, y}, {320, 60}, "0", 44,
                                         Color::white(), false));
    };
    c->coinText = row("Coins", -160, "سکه");
    c->deliverPassengerText = row("Delivered", -240, "مسافر رسانده");
    c->escapePoliceText = row("Escapes", -320, "فرار از پلیس");
    c->levelText = row("Level", -400, "سطح");
    c->xpText = row("XP", -480, "امتیاز تجربه");
    c->xpSlider = Ref<eng::Slider>(ui.slider(p, "XPSlider", {0.5f, 1}, {0, -545}, {640, 22}));
    // The bar only shows XP, so the player must not be able to drag it.
    c->xpSlider->interactable = false;
    c->closeButton = Ref<eng::Button>(
        ui.button(p, "Close", {0.5f, 0}, {0, 90}, {320, 150}, "بستن", MenuWidgets::kGreen, 42));
    p->setActive(false);
    return c;
}

namespace {
// Two columns down the left edge: between the profile card and the stats panel there is room for
// six buttons a finger can hit (150 units is 9 mm on a 6.5-inch 2400x1080 phone).
eng::Vec2 rowSlot(int i) {
    // Even slots fill the left column and odd ones the right, from the top down. Slot 0 is at
    // (155, 280), slot 1 at (420, 280) and slot 5 at (420, -60). With buttons of 250 x 150 that
    // leaves gaps of 15 across and 20 down. A seventh button would start a fourth row at y = -230.
    return {155.0f + 265.0f * static_cast<float>(i % 2), 280.0f - 170.0f * static_cast<float>(i / 2)};
}
constexpr eng::Vec2 kRowButton{250, 150};
constexpr float kRowCaption = 34;
}  // namespace

eng::Button* addMenuButton(MenuShell& m, const std::string& name, const std::string& caption) {
    // Without a menu panel there is nothing to attach to, and no slot is used up.
    if (!m.panelMenu) return nullptr;
    MenuWidgets ui{m.panelMenu->scene()};
    return ui.button(m.panelMenu, name, {0, 0.5f}, rowSlot(m.menuButtons++), kRowButton, caption,
                     MenuWidgets::kButton, kRowCaption);
}

// Takes its slot from the same counter as addMenuButton, so buttons made either way follow one
// another without overlapping. Parent, name, anchor, size and caption size are brought into line
// with the row; the caption's text and the click handlers are left alone. A null button does
// nothing and uses no slot.
void placeInMenuRow(MenuShell& m, eng::Button* b, const std::string& name) {
    if (!m.panelMenu || !b) return;
    b->object().setParent(m.panelMenu, false);
    b->object().name = name;
    if (auto* rt = b->object().getComponent<eng::RectTransform>()) {
        rt->anchorMin = rt->anchorMax = {0, 0.5f};
        rt->anchoredPosition = rowSlot(m.menuButtons++);
        rt->sizeDelta = kRowButton;
    }
    // One caption size down the row, whoever made the button.
    if (eng::Text* t = MenuWidgets::caption(b)) t->fontSize = kRowCaption;
}

// Builds the whole menu in one pass. The order matters in places: the display and garage
// components must exist before their references are filled in, and the settings button takes the
// first slot in the row and the statistics button the second. Buttons the caller adds afterwards
// therefore start at slot 2.
MenuShell addMainMenu(eng::Scene& s, const std::vector<CarSelectSystem::CarData>& cars) {
    MenuWidgets ui{s};
    MenuShell m;
    SceneObject* canvasObj = s.createObject("Canvas");
    canvasObj->addComponent<eng::Canvas>()->referenceResolution = {1920, 1080};
    m.canvas = canvasObj;
    auto* hud = canvasObj->addComponent<MenuHUD>();
    m.hud = hud;
    // MenuHUD finds this object by name for the entrance animation. Profile, LevelBadge, Coins and
    // Panel_Rank are made its direct children, under the names in MenuHUD::entranceNames().
    m.panelMenu = &ui.fill(canvasObj, "Panel_Menu")->object();
    m.buttonRow = m.panelMenu;

    // Profile: name, level badge and the XP bar, top left.
    eng::Image* profile = ui.panel(m.panelMenu, "Profile", {0, 1}, {300, -95}, {560, 150});
    hud->nameText =
        Ref<eng::Text>(ui.labelAt(&profile->object(), "Name", {0.5f, 1}, {40, -40}, {440, 60}, "", 44));
    hud->xpBar = Ref<eng::Slider>(ui.slider(&profile->object(), "XPBar", {0.5f, 0}, {40, 62}, {440, 20}));
    hud->xpBar->interactable = false;
    hud->xpText = Ref<eng::Text>(ui.labelAt(&profile->object(), "XPText", {0.5f, 0}, {40, 26}, {440, 36}, "",
                                            28, Color{0.85f, 0.9f, 1, 1}, false));
    // The badge and its caption inside the profile's left end, clear of its edges and the bar.
    eng::Image* badge =
        ui.panel(m.panelMenu, "LevelBadge", {0, 1}, {72, -88}, {100, 100}, MenuWidgets::kAccent);
    hud->levelText =
        Ref<eng::Text>(ui.label(&badge->object(), "Level", "1", 54, Color{0.1f, 0.08f, 0.02f, 1}, false));
    ui.labelAt(&badge->object(), "Caption", {0.5f, 0}, {0, -15}, {120, 30}, "سطح", 26);

    // Coins, top right.
    eng::Image* coins = ui.panel(m.panelMenu, "Coins", {1, 1}, {-230, -80}, {380, 110});
    ui.labelAt(&coins->object(), "Caption", {1, 0.5f}, {-70, 0}, {130, 80}, "سکه", 40, MenuWidgets::kAccent);
    hud->coinsText = Ref<eng::Text>(ui.labelAt(&coins->object(), "Amount", {0, 0.5f}, {120, 0}, {220, 80},
                                               "0", 52, Color::white(), false));

    // The rank card, right, under the coins.
    eng::Image* rank = ui.panel(m.panelMenu, "Panel_Rank", {1, 1}, {-230, -290}, {380, 270});
    // A neutral grey until the rank is known. MenuHUD::UpdateRank changes the colour but keeps
    // this 0.9 opacity.
    rank->color = {0.6f, 0.6f, 0.6f, 0.9f};
    hud->rankBackground = Ref<eng::Image>(rank);
    // At 364 x 254 inside a card of 380 x 270, this leaves 8 units of the rank's colour showing as
    // a frame on each side.
    eng::Image* inner = ui.panel(&rank->object(), "Inner", {0.5f, 0.5f}, {0, 0}, {364, 254},
                                 Color{0.05f, 0.07f, 0.12f, 0.82f});
    inner->raycastTarget = false;
    eng::Image* icon = ui.panel(&rank->object(), "RankIcon", {0.5f, 1}, {0, -62}, {96, 96}, Color::white());
    icon->raycastTarget = false;
    hud->rankIcon = Ref<eng::Image>(icon);
    // Placed on the same spot as the icon, since UpdateRank clears this text whenever the picture
    // can be shown.
    hud->rankEmojiText = Ref<eng::Text>(ui.labelAt(&rank->object(), "RankEmoji", {0.5f, 1}, {0, -62},
                                                   {120, 96}, "", 60, Color::white(), false));
    hud->rankNameText = Ref<eng::Text>(ui.labelAt(&rank->object(), "RankName", {0.5f, 0.5f}, {0, -30},
                                                  {360, 64}, "", 48, MenuWidgets::kAccent));
    hud->rankDescText = Ref<eng::Text>(ui.labelAt(&rank->object(), "RankDesc", {0.5f, 0}, {0, 44}, {360, 56},
                                                  "", 30, Color{0.85f, 0.9f, 1, 1}));

    // The garage: name and description over the car, arrows either side, the stats on the left,
    // the page dots and the action button under it.
    auto* garage = canvasObj->addComponent<CarSelectSystem>();
    m.garage = garage;
    garage->cars = cars;
    garage->carNameText =
        Ref<eng::Text>(ui.labelAt(canvasObj, "CarName", {0.5f, 1}, {0, -205}, {800, 90}, "", 64));
    garage->carDescText = Ref<eng::Text>(
        ui.labelAt(canvasObj, "CarDesc", {0.5f, 1}, {0, -270}, {900, 56}, "", 34, Color{0.92f, 0.94f, 1, 1}));
    garage->btnLeft = Ref<eng::Button>(
        ui.button(canvasObj, "Btn_Left", {0, 0.5f}, {640, -60}, {150, 150}, "<", MenuWidgets::kButton, 80));
    garage->btnRight = Ref<eng::Button>(
        ui.button(canvasObj, "Btn_Right", {1, 0.5f}, {-640, -60}, {150, 150}, ">", MenuWidgets::kButton, 80));
    MenuWidgets::caption(garage->btnLeft.get())->text = "<";
    MenuWidgets::caption(garage->btnRight.get())->text = ">";
    garage->btnSelect = Ref<eng::Button>(
        ui.button(canvasObj, "Btn_Select", {0.5f, 0}, {0, 110}, {560, 150}, "", MenuWidgets::kGreen, 50));
    // The garage also needs the caption on its own, because the button is made with an empty one.
    garage->btnSelectText = Ref<eng::Text>(MenuWidgets::caption(garage->btnSelect.get()));
    // The menu's start button starts the chosen car; under that car a plate says it is the chosen one.
    garage->screenHasStartButton = true;
    // Shares its position and width with Btn_Select, so the plate and the button belong to
    // different states of the garage. It starts hidden, and the garage gets a reference to it.
    eng::Image* chosen = ui.panel(canvasObj, "ChosenCar", {0.5f, 0}, {0, 110}, {560, 110});
    chosen->raycastTarget = false;
    ui.label(&chosen->object(), "Text", "انتخاب شده", 46, MenuWidgets::kAccent);
    chosen->object().setActive(false);
    garage->chosenMark = Ref<SceneObject>(&chosen->object());
    for (size_t i = 0; i < cars.size(); ++i) {
        // Centres the dots about x = 0 at 44 units apart: three cars give -44, 0 and 44, four give
        // -66, -22, 22 and 66. With no cars the loop body never runs, so size() - 1 cannot wrap
        // round.
        const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(cars.size() - 1)) * 44.0f;
        eng::Image* dot =
            ui.panel(canvasObj, "Dot" + std::to_string(i), {0.5f, 0}, {x, 210}, {20, 20}, Color::white());
        dot->raycastTarget = false;
        garage->dots.emplace_back(dot);
    }
    eng::Image* stats = ui.panel(canvasObj, "StatsPanel", {0, 0}, {270, 195}, {480, 290});
    garage->statsPanel = Ref<SceneObject>(&stats->object());
    // The four arrays here are read with one index, so their order must agree: entry 0 is top
    // speed in each. A new figure needs an entry in all of them and a higher loop count.
    const char* names[4] = {"سرعت", "شتاب", "فرمان", "ترمز"};
    const char* keys[4] = {"TopSpeed", "Accel", "Handling", "Braking"};
    // Pointers to the garage's own references, so that the loop can fill in those fields directly.
    Ref<eng::Text>* texts[4] = {&garage->statTopSpeedText, &garage->statAccelText, &garage->statHandlingText,
                                &garage->statBrakingText};
    Ref<eng::Image>* bars[4] = {&garage->statTopSpeedBar, &garage->statAccelBar, &garage->statHandlingBar,
                                &garage->statBrakingBar};
    for (int i = 0; i < 4; ++i) {
        // Rows at -48, -112, -176 and -240, which fit the panel's height of 290.
        const float y = -48.0f - 64.0f * static_cast<float>(i);
        ui.labelAt(&stats->object(), std::string("Stat") + keys[i] + "Name", {1, 1}, {-70, y}, {120, 50},
                   names[i], 34);
        *texts[i] = Ref<eng::Text>(ui.labelAt(&stats->object(), std::string("Stat") + keys[i] + "Text",
                                              {0, 1}, {85, y}, {150, 50}, "", 32, Color::white(), false));
        *bars[i] = Ref<eng::Image>(
            ui.bar(&stats->object(), std::string("Stat") + keys[i] + "Bar", {0.5f, 1}, {10, y}, {170, 22}));
    }
    // The garage and the display share one coin text, so whatever either writes there replaces the
    // other's text.
    garage->coinsBalanceText = hud->coinsText;
    // Lets MenuHUD::StartGame have a car chosen before the scene is loaded.
    hud->garage = Ref<CarSelectSystem>(garage);

    // Start, bottom right; the menu's own buttons on the left.
    m.startButton = ui.button(m.panelMenu, "StartGame", {1, 0}, {-230, 110}, {380, 150}, "شروع بازی",
                              MenuWidgets::kGreen, 52);
    // No click handler yet: the settings panel it opens is made further down.
    m.settingsButton = addMenuButton(m, "Settings_OpenBtn", "تنظیمات");

    // First run: the name entry.
    eng::Image* namePanel = ui.panel(canvasObj, "Panel_Name", {0.5f, 0.5f}, {0, 0}, {820, 480},
                                     Color{0.07f, 0.09f, 0.15f, 0.97f});
    m.namePanel = &namePanel->object();
    ui.labelAt(m.namePanel, "Title", {0.5f, 1}, {0, -70}, {760, 80}, "اسمت رو بنویس", 56,
               MenuWidgets::kAccent);
    eng::Image* field =
        ui.panel(m.namePanel, "NameInput", {0.5f, 0.5f}, {0, 10}, {640, 100}, Color{1, 1, 1, 0.12f});
    auto* input = field->object().addComponent<eng::InputField>();
    input->characterLimit = 20;
    // Names may be typed in Persian, so the field's text element is the right-to-left kind. It
    // ignores pointer hits, leaving them to the field behind it.
    auto* typed = ui.fill(&field->object(), "Text")->object().addComponent<eng::RtlText>();
    typed->fontSize = 50;
    typed->alignment = eng::TextAnchor::MiddleCenter;
    typed->raycastTarget = false;
    input->textComponent = Ref<eng::Text>(typed);
    m.nameInput = input;
    m.saveNameButton =
        ui.button(m.namePanel, "SaveName", {0.5f, 0}, {0, 95}, {360, 150}, "ذخیره", MenuWidgets::kGreen, 48);
    hud->nameInputField = Ref<eng::InputField>(input);
    hud->saveNameButton = Ref<eng::Button>(m.saveNameButton);
    hud->namePanel = Ref<SceneObject>(m.namePanel);
    // Hidden here; MenuHUD::CheckFirstTimeName shows it if the player has not set a name.
    m.namePanel->setActive(false);

    m.settings = addSettingsPanel(s, canvasObj);
    // The handler captures a copy of this pointer. Capturing m by reference would leave it
    // dangling, since m is local to this function.
    SettingsPanel* settings = m.settings;
    m.settingsButton->onClick.add([settings] { settings->Open(); });

    m.statistics = addStatisticsPanel(s, canvasObj);
    m.statisticsButton = addMenuButton(m, "Stats_OpenBtn", "آمار");
    PanelDataController* statistics = m.statistics;
    m.statisticsButton->onClick.add([statistics] { statistics->ShowPanel(); });

    m.loading = addLoadingScreen(s);
    // The display gets the panel, and from it finds the screen component on the canvas above. The
    // fill and text are the same elements the screen drives, so SetLoadingProgress writes to the
    // same bar.
    hud->loadingPanel = m.loading->panel;
    hud->loadingFill = m.loading->fill;
    hud->loadingText = m.loading->text;
    return m;
}

}  // namespace taxi
