// The menu's head-up display: the player's name, level, XP bar, coins and rank card kept current
// from the game manager's events, the first-run name entry, the entrance animation of the menu's
// buttons, and the start of the game behind the loading screen.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/signals/GameSignals.h"

namespace eng {
class Button;
class Image;
class InputField;
class SceneObject;
class Slider;
class Text;
}  // namespace eng

namespace taxi {

class CarSelectSystem;
class SceneLoadingScreen;

class MenuHUD : public eng::Behaviour {
public:
    eng::Ref<eng::Text> nameText, levelText;
    eng::Ref<eng::Slider> xpBar;
    eng::Ref<eng::Text> xpText, coinsText;
    eng::Ref<eng::Text> coinsTextSecondary;
    eng::Ref<eng::InputField> nameInputField;
    eng::Ref<eng::Button> saveNameButton;
    eng::Ref<eng::SceneObject> namePanel;
    eng::Ref<eng::Text> rankEmojiText, rankNameText, rankDescText;
    eng::Ref<eng::Image> rankBackground;
    // The rank's emoji drawn as an icon (the text element stays for fonts that have the emoji).
    eng::Ref<eng::Image> rankIcon;
    eng::Ref<eng::SceneObject> loadingPanel;  // carries a SceneLoadingScreen
    eng::Ref<eng::Image> loadingFill;
    eng::Ref<eng::Text> loadingText;
    float minLoadingTime = 0.8f;
    eng::Ref<CarSelectSystem> garage;  // the menu's garage, if it has one

    void onFirstFrame() override;
    void onDisable() override;

    void LoadGameplayWithLoading(const std::string& sceneName);
    // The garage's car is chosen first when none is (see CarSelectSystem::ChooseACarIfNoneChosen).
    void StartGame();
    void SaveNameFromInput();
    void RefreshAll();
    void CheckFirstTimeName();
    void UpdateName(const std::string& name);
    void UpdateLevel(int level);
    void UpdateXPBar(int currentXP, int neededXP);
    void UpdateCoins(int amount);
    void UpdateRank(int level);
    void SetLoadingProgress(float progress01);
    static void SetGenericText(eng::Text* element, const std::string& value);
    static std::string Fa(const std::string& text);

    bool loading() const;

    // Names of the menu's entries that come in one after another, in order.
    static const std::vector<std::string>& entranceNames();

private:
    SceneLoadingScreen* loadingScreen() const;
    SignalSubscriptions subs_;
};

}  // namespace taxi
