// The menu's display, name entry and start of the game.
#include "game/menus/MenuHUD.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/menus/CarSelectSystem.h"
#include "game/menus/EmojiPicture.h"
#include "game/menus/HtmlColor.h"
#include "game/menus/SceneLoadingScreen.h"
#include "game/menus/UIAnimator.h"
#include "game/progress/GameManager.h"

namespace taxi {

namespace {
// Keeps the menu's elements in step with the player's record. On the first frame it subscribes to
// the game manager's events, wires the buttons, fills in everything once and then starts the
// animations; after that the events call the same Update methods. Starting the game goes through
// the loading screen when there is one. A missing manager, record or element is passed over, so a
// menu with only some of the elements still works.
GameData* record() {
    GameManager* gm = GameManager::Instance.get();
    return gm ? gm->Data.get() : nullptr;
}
eng::RectTransform* rectOf(eng::SceneObject* o) {
    return o ? o->getComponent<eng::RectTransform>() : nullptr;
}
}  // namespace

const std::vector<std::string>& MenuHUD::entranceNames() {
    static const std::vector<std::string> names{
        "Profile",           "Coins",      "DailyLogin_OpenBtn",  "DailyMission_OpenBtn",
        "SpinWheel_OpenBtn", "LevelBadge", "Leaderboard_OpenBtn", "Panel_Rank"};
    return names;
}

std::string MenuHUD::Fa(const std::string& text) { return Fa::faConvert(text); }

void MenuHUD::SetGenericText(eng::Text* element, const std::string& value) {
    if (element) element->text = value;
}

void MenuHUD::onFirstFrame() {
    if (GameManager* gm = GameManager::Instance.get()) {
        subs_.add(gm->OnCoinsChanged, [this](int32_t c) { UpdateCoins(c); });
        // The event carries only the new XP, so the amount needed for the level is read from the
        // record.
        subs_.add(gm->OnXPChanged, [this](int32_t xp) {
            if (GameData* d = record()) UpdateXPBar(xp, d->GetXPForCurrentLevel());
        });
        // A level-up changes the badge, the rank card and the bar's range, so all three are
        // redrawn.
        subs_.add(gm->OnLevelUp, [this](int32_t level, int32_t) {
            UpdateLevel(level);
            UpdateRank(level);
            if (GameData* d = record()) UpdateXPBar(d->currentXP, d->GetXPForCurrentLevel());
        });
        subs_.add(gm->OnPlayerNameChanged, [this](const std::string& n) { UpdateName(n); });
    }
    eng::SceneObject* start = world().find("StartGame");
    if (!start) start = world().find("Btn_Start");
    if (auto* b = start ? start->getComponent<eng::Button>() : nullptr) {
        // Earlier listeners are dropped, so that one press starts the game through this handler
        // alone.
        b->onClick.clear();
        b->onClick.add([this] { StartGame(); });
    }
    if (saveNameButton && nameInputField) {
        saveNameButton->onClick.clear();
        saveNameButton->onClick.add([this] { SaveNameFromInput(); });
    }
    // Events report only changes, so the present values have to be put up once here.
    RefreshAll();
    CheckFirstTimeName();
    eng::RectTransform* own = rectOf(&object());
    UIAnimator::JuiceAllButtons(own);
    UIAnimator::StaggerIn(rectOf(object().find("Panel_Menu")), entranceNames(), 0.05f);
    UIAnimator::PulseAllBadges(own, "NotifBadge");
}

// The handlers capture this, so the subscriptions must not outlive the display's active time.
void MenuHUD::onDisable() { subs_.clear(); }

void MenuHUD::RefreshAll() {
    GameData* d = record();
    if (!d) return;
    UpdateName(d->playerName);
    UpdateLevel(d->playerLevel);
    UpdateXPBar(d->currentXP, d->GetXPForCurrentLevel());
    UpdateCoins(d->coins);
    UpdateRank(d->playerLevel);
    // A first-run player types a name into an empty field rather than after the stand-in "Player".
    if (nameInputField)
        nameInputField->setTextWithoutNotify(d->hasSetPlayerName ? d->playerName : std::string());
}

void MenuHUD::UpdateName(const std::string& name) {
    if (nameText) nameText->text = Fa(name);
}

void MenuHUD::UpdateLevel(int level) {
    if (levelText) levelText->text = Fa(std::to_string(level));
}

void MenuHUD::UpdateXPBar(int currentXP, int neededXP) {
    if (xpBar) {
        xpBar->minValue = 0;
        // At least 1, so the slider's range is never empty: a needed XP of 0 gives a bar from 0 to
        // 1, while the text still shows 0.
        xpBar->maxValue = static_cast<float>(std::max(neededXP, 1));
        xpBar->setValueWithoutNotify(static_cast<float>(currentXP));
    }
    if (xpText) xpText->text = Fa(std::to_string(currentXP) + " / " + std::to_string(neededXP));
}

void MenuHUD::UpdateCoins(int amount) {
    // Persian digits, as everywhere on screen.
    const std::string shown = Fa(std::to_string(amount));
    if (coinsText) coinsText->text = shown;
    SetGenericText(coinsTextSecondary.get(), shown);
}

void MenuHUD::UpdateRank(int level) {
    const GameData::RankInfo& rank = GameData::GetRankForLevel(level);
    // The text is set first and cleared at the end only if the picture could be shown, so one of
    // the two carries the emoji.
    if (rankEmojiText) rankEmojiText->text = rank.emoji;
    if (rankNameText) rankNameText->text = Fa(rank.title);
    if (rankDescText) rankDescText->text = Fa(rank.description);
    eng::Color c;
    if (rankBackground && parseHtmlColor(rank.colorHex, c)) {
        // The rank's colour replaces red, green and blue but keeps the card's own opacity. If the
        // string does not parse, the card keeps its present colour.
        c.a = rankBackground->color.a;
        rankBackground->color = c;
    }
    // Where the emoji can be drawn as a picture, the picture stands in for the text.
    if (rankIcon && EmojiPicture::show(*rankIcon, rank.emoji) && rankEmojiText) rankEmojiText->text.clear();
}

void MenuHUD::CheckFirstTimeName() {
    if (!namePanel || !record()) return;
    const bool ask = !record()->hasSetPlayerName;
    // Set either way, so calling this again after a name has been saved hides the panel.
    namePanel->setActive(ask);
    if (ask) UIAnimator::PanelOpen(rectOf(namePanel.get()), 0.0f);
}

void MenuHUD::SaveNameFromInput() {
    if (!nameInputField) return;
    const std::string text = nameInputField->text();
    // A name of nothing but white space is not saved, and the panel stays open for another try.
    if (GameManager::TrimWhiteSpace(text).empty()) return;
    if (GameManager* gm = GameManager::Instance.get()) gm->SetPlayerName(text);
    if (namePanel) {
        // The callback holds its own reference to the panel instead of this, and tests it again
        // when it runs.
        eng::Ref<eng::SceneObject> panel = namePanel;
        UIAnimator::PanelClose(rectOf(namePanel.get()), [panel] {
            if (panel) panel->setActive(false);
        });
    }
}

SceneLoadingScreen* MenuHUD::loadingScreen() const {
    // The screen component sits on the panel's parent canvas, so it is searched for upwards from
    // the panel.
    return loadingPanel ? loadingPanel->getComponentInParent<SceneLoadingScreen>() : nullptr;
}

bool MenuHUD::loading() const {
    SceneLoadingScreen* s = loadingScreen();
    return s && s->loading();
}

void MenuHUD::StartGame() {
    // A press during loading must not change the chosen car.
    if (!loading())
        if (CarSelectSystem* g = garage.get()) g->ChooseACarIfNoneChosen();
    LoadGameplayWithLoading("Gameplay");
}

void MenuHUD::LoadGameplayWithLoading(const std::string& sceneName) {
    // Repeated presses are ignored while a load is under way.
    if (loading()) return;
    // Tested before the loading screen is touched, so an unknown scene leaves the player in the
    // menu with the panel hidden.
    if (!eng::World::sceneRegistered(sceneName)) {
        eng::log::error("MenuHUD: صحنه '" + sceneName +
                        "' پیدا نشد! توی File > Build Settings اضافه و فعال شده؟");
        if (loadingPanel) loadingPanel->setActive(false);
        return;
    }
    SceneLoadingScreen* screen = loadingScreen();
    if (!screen) {
        // No loading screen in this menu: straight to the scene.
        world().loadScene(sceneName);
        return;
    }
    // Handed over before Load, so that the display's setting applies to this load.
    screen->minLoadingTime = minLoadingTime;
    screen->Load(sceneName);
}

void MenuHUD::SetLoadingProgress(float p) {
    SceneLoadingScreen::WriteProgress(loadingFill.get(), loadingText.get(), p);
}

}  // namespace taxi
