// The garage carousel: one car of a list at a time as a slowly turning display model, left and
// right slides between cars, the car's name, description and four animated stat bars, and one
// action button that reads "locked until level N", "buy for coins", "select" or "start the game"
// by the car's state. Ownership and the choice live in the progress record (through GameManager)
// and in the preference store ("SelectedCar", "SelectedCarName") for the city to read.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/signals/GameSignals.h"

namespace eng {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

class CarSelectSystem : public eng::Behaviour {
public:
    enum class PurchaseType { Free = 0, Coins = 1 };
    struct CarData {
        std::string carName = "ماشین";
        eng::Ref<eng::SceneObject> templateObject;  // the model shown
        std::string description;
        PurchaseType purchaseType = PurchaseType::Free;
        int coinPrice = 0;
        int requiredLevel = 1;
        float topSpeed = 180;    // km/h
        float acceleration = 5;  // seconds to 100 km/h, smaller is better
        float handling = 50;     // percent
        float braking = 50;      // percent
    };

    std::vector<CarData> cars;
    bool hasSpawnPoint = false;
    eng::Vec3 carSpawnPoint{};
    float carRotateSpeed = 25.0f;
    eng::Ref<eng::Text> carNameText, carDescText;
    eng::Ref<eng::Button> btnLeft, btnRight, btnSelect;
    eng::Ref<eng::Text> btnSelectText;
    std::vector<eng::Ref<eng::Image>> dots;
    eng::Ref<eng::Text> coinsBalanceText;
    eng::Ref<eng::SceneObject> statsPanel;
    eng::Ref<eng::Image> statTopSpeedIcon, statAccelIcon, statHandlingIcon, statBrakingIcon;
    eng::Ref<eng::Text> statTopSpeedText, statAccelText, statHandlingText, statBrakingText;
    eng::Ref<eng::Image> statTopSpeedBar, statAccelBar, statHandlingBar, statBrakingBar;
    float barAnimDuration = 0.45f;
    std::function<float(float)> barAnimCurve;  // unset: 3p² − 2p³
    float slideSpeed = 7.0f;
    float slideDist = 4.0f;
    std::string gameSceneName = "Gameplay";
    std::string selectedCarKey = "SelectedCar";
    // A screen with a start button of its own: for the car already chosen the action button would
    // only repeat it, so it steps aside and chosenMark ("chosen") shows in its place.
    bool screenHasStartButton = false;
    eng::Ref<eng::SceneObject> chosenMark;

    void onFirstFrame() override;
    void onFrame() override;
    void onDisable() override;

    void OnPrevCar();
    void OnNextCar();
    void OnActionButton();
    bool IsOwned(const CarData& car) const;
    bool IsUnlocked(const CarData& car) const;
    bool IsSelected(const CarData& car) const;
    void ConfirmSelectCar(const CarData& car);
    void TryBuyWithCoins(const CarData& car);
    // Before the game starts from the menu's own start button: when no car of the list is chosen,
    // chooses the car shown if it is owned and unlocked, else the first such car (turning the
    // carousel to it), so that a first run starts at the wheel rather than on foot. False when no
    // car can be chosen.
    bool ChooseACarIfNoneChosen();
    void ShowCar(int index);
    eng::SceneObject* SpawnAt(int index, const eng::Vec3& position);
    static void StripGameplay(eng::SceneObject* model);
    eng::Vec3 SpawnCenter() const { return hasSpawnPoint ? carSpawnPoint : eng::Vec3{}; }
    void RefreshUI();
    void RefreshDots();
    void UpdateStatsPanel(const CarData& car);
    void SetBarsInstant(const CarData& car);
    static float EaseOutBack(float t);
    static std::string Fa(const std::string& text);

    // The bar values of a car (top speed, acceleration, handling, braking), each 0..1.
    static std::array<float, 4> BarTargets(const CarData& car);
    // The four stat texts as shown (before shaping).
    static std::array<std::string, 4> StatTexts(const CarData& car);

    int shownIndex() const { return _idx; }
    eng::SceneObject* displayModel() const { return _curCar.get(); }
    bool busy() const { return _busy; }
    std::string actionCaption() const;  // the caption for the shown car, unshaped
    // Whether the action button steps aside for the screen's start button (see screenHasStartButton).
    bool actionStepsAside() const;

private:
    eng::Routine SwitchCar(int nextIdx, int dir);
    eng::Routine StartGameAnim();
    eng::Routine NotEnoughCoinsFeedback();
    eng::Routine AnimateBarRoutine(eng::Ref<eng::Image> bar, float from, float to);
    void AnimateBar(eng::RoutineHandle& handle, eng::Image* bar, float target);
    void EnsureFilledBars();
    static void SetupFilledBar(eng::Image* bar);
    float curve(float p) const;
    const CarData* shown() const;

    int _idx = 0;
    eng::Ref<eng::SceneObject> _curCar;
    bool _busy = false;
    eng::RoutineHandle _speedBarAnim, _accelBarAnim, _handlingBarAnim, _brakingBarAnim;
    SignalSubscriptions subs_;
};

}  // namespace taxi
