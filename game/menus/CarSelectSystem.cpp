// The garage carousel's browsing, buying, choosing and starting.
#include "game/menus/CarSelectSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/menus/MenuHUD.h"
#include "game/player/BrakeLightController.h"
#include "game/player/CarController.h"
#include "game/progress/GameManager.h"

namespace taxi {

using eng::SceneObject;
using eng::Vec3;

namespace {
// Null while there is no GameManager or it holds no data; callers test for it and fall back to
// stored preferences, level 1 or not owned.
GameData* record() {
    GameManager* gm = GameManager::Instance.get();
    return gm ? gm->Data.get() : nullptr;
}
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// In the default rounding mode halves go to the even neighbour: 82.5 gives 82 and 83.5 gives 84.
int roundEven(float v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

// Name lookup before :: ignores functions, so Fa:: here means the shared text helper and not this
// method.
std::string CarSelectSystem::Fa(const std::string& text) { return Fa::faConvert(text); }

float CarSelectSystem::EaseOutBack(float t) {
    const float u = t - 1.0f;
    return 1.0f + 2.70158f * u * u * u + 1.70158f * u * u;
}

float CarSelectSystem::curve(float p) const {
    if (barAnimCurve) return barAnimCurve(p);
    return p * p * (3.0f - 2.0f * p);
}

// Scales each stat to a bar fill from 0 to 1. Acceleration is inverted, so a lower figure fills
// more: 4 gives 0.6, and 10 or more gives an empty bar. A top speed of 240 gives 0.8.
std::array<float, 4> CarSelectSystem::BarTargets(const CarData& c) {
    return {clamp01(c.topSpeed / 300.0f), clamp01(1.0f - c.acceleration / 10.0f),
            clamp01(c.handling / 100.0f), clamp01(c.braking / 100.0f)};
}

std::array<std::string, 4> CarSelectSystem::StatTexts(const CarData& c) {
    return {std::to_string(roundEven(c.topSpeed)) + "Km/h", eng::format("{0:F1}", c.acceleration) + " ",
            std::to_string(roundEven(c.handling)) + "%", std::to_string(roundEven(c.braking)) + "%"};
}

// Null when the list is empty or the index is outside it, so callers must test the result before
// using it.
const CarSelectSystem::CarData* CarSelectSystem::shown() const {
    if (cars.empty() || _idx < 0 || _idx >= static_cast<int>(cars.size())) return nullptr;
    return &cars[static_cast<size_t>(_idx)];
}

void CarSelectSystem::onFirstFrame() {
    if (btnLeft) {
        // Earlier handlers are dropped first, so one click runs one action.
        btnLeft->onClick.clear();
        btnLeft->onClick.add([this] { OnPrevCar(); });
    }
    if (btnRight) {
        btnRight->onClick.clear();
        btnRight->onClick.add([this] { OnNextCar(); });
    }
    if (btnSelect) {
        btnSelect->onClick.clear();
        btnSelect->onClick.add([this] { OnActionButton(); });
    }
    const int count = static_cast<int>(cars.size());
    // The list may have shrunk since the index was saved: 7 with five cars becomes 4. The inner
    // max keeps the clamp's upper bound at 0 for an empty list.
    _idx = std::clamp(eng::PreferenceStore::instance().getInt(selectedCarKey, 0), 0, std::max(count - 1, 0));
    // Order matters: this empties the bars, SetBarsInstant then puts them at their targets, and
    // RefreshUI afterwards finds nothing left to animate. The first car thus appears with its bars
    // already filled.
    EnsureFilledBars();
    ShowCar(_idx);
    if (!cars.empty()) SetBarsInstant(cars[static_cast<size_t>(_idx)]);
    RefreshUI();
    RefreshDots();
    if (GameManager* gm = GameManager::Instance.get())
        subs_.add(gm->OnCoinsChanged, [this](int32_t) { RefreshUI(); });
}

void CarSelectSystem::onDisable() { subs_.clear(); }

void CarSelectSystem::onFrame() {
    // The turntable.
    if (SceneObject* m = _curCar.get())
        m->setRotation(eng::Quat::angleAxis(carRotateSpeed * world().clock().deltaTime, Vec3{0, 1, 0}) *
                       m->rotation());
}

// Ownership goes by car name, so renaming a car in the list detaches it from earlier purchases.
// Free cars need no record; without one, the others count as not owned.
bool CarSelectSystem::IsOwned(const CarData& car) const {
    if (car.purchaseType == PurchaseType::Free) return true;
    GameData* d = record();
    return d &&
           std::find(d->purchasedCars.begin(), d->purchasedCars.end(), car.carName) != d->purchasedCars.end();
}

bool CarSelectSystem::IsUnlocked(const CarData& car) const {
    GameData* d = record();
    const int level = d ? d->playerLevel : 1;
    // A required level of 0 or less is treated as 1.
    return level >= std::max(car.requiredLevel, 1);
}

bool CarSelectSystem::IsSelected(const CarData& car) const {
    if (GameData* d = record()) return d->selectedCar == car.carName;
    // ConfirmSelectCar writes this preference, so a choice survives even where no game record
    // exists.
    return eng::PreferenceStore::instance().getString("SelectedCarName", "") == car.carName;
}

// The tests run in the same order as in OnActionButton, lock before ownership before choice. Keep
// the two in step, or the caption will promise a different action from the one performed.
std::string CarSelectSystem::actionCaption() const {
    const CarData* car = shown();
    if (!car) return {};
    if (!IsUnlocked(*car)) return "باز شدن در لول " + std::to_string(car->requiredLevel);
    if (IsOwned(*car) && IsSelected(*car)) return "شروع بازی";
    if (IsOwned(*car)) return "انتخاب";
    return "خرید با سکه (" + std::to_string(car->coinPrice) + ")";
}

// True when the button could only start the game and the screen already has a start button for
// that.
bool CarSelectSystem::actionStepsAside() const {
    const CarData* car = shown();
    return screenHasStartButton && car && IsUnlocked(*car) && IsOwned(*car) && IsSelected(*car);
}

// Redraws everything that depends on the shown car or the record. It runs after a switch, a
// choice, a purchase and each coin change, so it must be cheap to repeat.
void CarSelectSystem::RefreshUI() {
    const CarData* car = shown();
    if (!car) return;
    if (carNameText) carNameText->text = Fa(car->carName);
    if (carDescText) carDescText->text = Fa(car->description);
    if (btnSelectText) btnSelectText->text = Fa(actionCaption());
    if (btnSelect) btnSelect->interactable = IsUnlocked(*car);
    const bool aside = actionStepsAside();
    // The button and the chosen mark trade places, so at most one of them is switched on here.
    if (btnSelect) btnSelect->object().setActive(!aside);
    if (chosenMark) chosenMark->setActive(aside);
    if (GameData* d = record(); d && coinsBalanceText) coinsBalanceText->text = Fa(std::to_string(d->coins));
    UpdateStatsPanel(*car);
}

void CarSelectSystem::RefreshDots() {
    for (size_t i = 0; i < dots.size(); ++i) {
        eng::Image* dot = dots[i].get();
        if (!dot) continue;
        const bool on = static_cast<int>(i) == _idx;
        dot->color = {1, 1, 1, on ? 1.0f : 0.3f};
        const float s = on ? 1.4f : 1.0f;
        dot->object().setLocalScale({s, s, s});
    }
}

// _busy is set while a slide, a shake or the start animation runs, so presses in that time are
// dropped and not queued.
void CarSelectSystem::OnActionButton() {
    const CarData* car = shown();
    if (_busy || !car || !IsUnlocked(*car)) return;
    if (IsOwned(*car) && IsSelected(*car))
        startRoutine(StartGameAnim());
    else if (IsOwned(*car))
        ConfirmSelectCar(*car);
    else if (car->purchaseType == PurchaseType::Coins)
        TryBuyWithCoins(*car);
}

// Saves _idx along with the car's name, so the car passed in must be the one at _idx.
// OnActionButton passes the shown car, and ChooseACarIfNoneChosen moves _idx before calling.
void CarSelectSystem::ConfirmSelectCar(const CarData& car) {
    auto& prefs = eng::PreferenceStore::instance();
    prefs.setInt(selectedCarKey, _idx);
    prefs.setString("SelectedCarName", car.carName);
    prefs.flush();
    if (GameManager* gm = GameManager::Instance.get()) {
        gm->SelectCar(car.carName);
        gm->SaveGame();
    }
    RefreshUI();
}

// Keeps an existing choice. Otherwise it takes the car on show if that is owned and unlocked, then
// the first such car in the list, and returns false when there is none.
bool CarSelectSystem::ChooseACarIfNoneChosen() {
    for (const CarData& c : cars)
        if (IsSelected(c)) return true;
    auto usable = [this](int i) {
        const CarData& c = cars[static_cast<size_t>(i)];
        return IsOwned(c) && IsUnlocked(c);
    };
    int pick = -1;
    if (_idx >= 0 && _idx < static_cast<int>(cars.size()) && usable(_idx)) pick = _idx;
    for (int i = 0; pick < 0 && i < static_cast<int>(cars.size()); ++i)
        if (usable(i)) pick = i;
    if (pick < 0) return false;
    if (pick != _idx) {
        _idx = pick;
        ShowCar(pick);
        RefreshDots();
    }
    ConfirmSelectCar(cars[static_cast<size_t>(pick)]);
    return true;
}

void CarSelectSystem::TryBuyWithCoins(const CarData& car) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) {
        eng::log::warning("CarSelectSystem: GameManager.Instance پیدا نشد");
        return;
    }
    // A refused purchase changes nothing here beyond shaking the button, and the game is not
    // saved.
    if (!gm->PurchaseCar(car.carName, car.coinPrice)) {
        startRoutine(NotEnoughCoinsFeedback());
        return;
    }
    gm->SaveGame();
    RefreshUI();
}

// Shakes the action button sideways for 0.3 s.
eng::Routine CarSelectSystem::NotEnoughCoinsFeedback() {
    _busy = true;
    eng::RectTransform* rt = btnSelect ? btnSelect->object().getComponent<eng::RectTransform>() : nullptr;
    if (!rt) {
        _busy = false;
        co_return;
    }
    eng::Ref<eng::RectTransform> ref(rt);
    // The rest position is read once at the start. _busy blocks another press meanwhile, since a
    // second shake would take a displaced position for the resting one.
    const eng::Vec2 rest = rt->anchoredPosition;
    float t = 0.0f;
    while (t < 0.3f) {
        t += world().clock().deltaTime;
        // The swing fades in a straight line from 6 units to none; halfway, at 0.15 s, it is at
        // most 3.
        if (ref) ref->anchoredPosition = {rest.x + std::sin(60.0f * t) * 6.0f * (1.0f - t / 0.3f), rest.y};
        co_await eng::NextFrame{};
    }
    // The last step can overshoot 0.3 s, so the exact position is put back.
    if (ref) ref->anchoredPosition = rest;
    _busy = false;
}

void CarSelectSystem::OnNextCar() {
    const int n = static_cast<int>(cars.size());
    if (_busy || n < 2) return;
    startRoutine(SwitchCar((_idx + 1) % n, +1));
}

void CarSelectSystem::OnPrevCar() {
    const int n = static_cast<int>(cars.size());
    if (_busy || n < 2) return;
    // Adding n keeps the dividend from going negative, as % in C++ keeps its sign: from 0 with
    // five cars it gives 4.
    startRoutine(SwitchCar((_idx - 1 + n) % n, -1));
}

// Replaces the shown car with a new one that slides in and grows. The old model is removed at
// once, so only the incoming one is animated.
eng::Routine CarSelectSystem::SwitchCar(int nextIdx, int dir) {
    _busy = true;
    const Vec3 c = SpawnCenter();
    // Moving forward (+1) starts the car on the negative x side of the centre, moving back on the
    // positive side.
    const Vec3 s = c - Vec3{1, 0, 0} * (slideDist * static_cast<float>(dir));
    eng::Ref<SceneObject> incoming(SpawnAt(nextIdx, s));
    if (incoming) incoming->setLocalScale({0.7f, 0.7f, 0.7f});
    if (_curCar) world().destroyImmediate(_curCar.get());
    _curCar = incoming;
    // Must change before the two refreshes, which read _idx to find the car and the dot to
    // highlight.
    _idx = nextIdx;
    RefreshUI();
    RefreshDots();
    // The duration in seconds is one over the speed, so 2 gives 0.5 s. The lower limit avoids a
    // division by zero.
    const float d = 1.0f / std::max(slideSpeed, 1e-4f);
    float t = 0.0f;
    while (t < 1.0f) {
        t += world().clock().deltaTime / d;
        // The outer clamp cuts off the overshoot, so the car does not slide past the centre or
        // grow beyond full size.
        const float e = clamp01(EaseOutBack(clamp01(t)));
        if (incoming) {
            incoming->setPosition(s + (c - s) * e);
            const float k = 0.7f + 0.3f * e;
            incoming->setLocalScale({k, k, k});
        }
        co_await eng::NextFrame{};
    }
    if (incoming) {
        incoming->setPosition(c);
        incoming->setLocalScale({1, 1, 1});
    }
    _busy = false;
}

// Swaps the model without a slide, for the first frame and for an automatic choice.
void CarSelectSystem::ShowCar(int index) {
    if (_curCar) world().destroyImmediate(_curCar.get());
    _curCar = eng::Ref<SceneObject>(SpawnAt(index, SpawnCenter()));
}

// Returns null for a bad index or a car without a template; callers then go on with no model on
// the stand.
SceneObject* CarSelectSystem::SpawnAt(int index, const Vec3& position) {
    if (index < 0 || index >= static_cast<int>(cars.size())) return nullptr;
    SceneObject* tpl = cars[static_cast<size_t>(index)].templateObject.get();
    if (!tpl) return nullptr;
    SceneObject* m = world().instantiate(*tpl, position, eng::Quat::euler(0, 170, 0));
    StripGameplay(m);
    return m;
}

// The model is a clone of a car that can drive. Control, brake lights, wheels and navigation are
// disabled and its body made kinematic, so that the turntable alone moves it.
void CarSelectSystem::StripGameplay(SceneObject* model) {
    if (!model) return;
    for (auto* c : model->getComponents<CarController>()) c->setEnabled(false);
    for (auto* b : model->getComponents<BrakeLightController>()) b->setEnabled(false);
    for (auto* rb : model->getComponents<eng::RigidBody>()) rb->setKinematic(true);
    for (auto* w : model->getComponentsInChildren<eng::Wheel>(true)) w->setEnabled(false);
    for (auto* a : model->getComponents<eng::NavAgent>()) a->setEnabled(false);
}

void CarSelectSystem::SetupFilledBar(eng::Image* bar) {
    if (!bar) return;
    bar->fillMethod = eng::Image::FillMethod::Horizontal;
    bar->fillOrigin = eng::Image::Left;
    bar->fillAmount = 0.0f;
}

void CarSelectSystem::EnsureFilledBars() {
    for (eng::Image* b :
         {statTopSpeedBar.get(), statAccelBar.get(), statHandlingBar.get(), statBrakingBar.get()})
        SetupFilledBar(b);
}

void CarSelectSystem::SetBarsInstant(const CarData& car) {
    const auto v = BarTargets(car);
    // The order must match BarTargets: top speed, acceleration, handling, braking.
    eng::Image* bars[4] = {statTopSpeedBar.get(), statAccelBar.get(), statHandlingBar.get(),
                           statBrakingBar.get()};
    for (int i = 0; i < 4; ++i)
        if (bars[i]) bars[i]->fillAmount = v[static_cast<size_t>(i)];
}

void CarSelectSystem::UpdateStatsPanel(const CarData& car) {
    // Without a stats panel neither the labels nor the bars are updated.
    if (!statsPanel) return;
    statsPanel->setActive(true);
    const auto texts = StatTexts(car);
    eng::Text* labels[4] = {statTopSpeedText.get(), statAccelText.get(), statHandlingText.get(),
                            statBrakingText.get()};
    for (int i = 0; i < 4; ++i)
        if (labels[i]) labels[i]->text = Fa(texts[static_cast<size_t>(i)]);
    const auto v = BarTargets(car);
    AnimateBar(_speedBarAnim, statTopSpeedBar.get(), v[0]);
    AnimateBar(_accelBarAnim, statAccelBar.get(), v[1]);
    AnimateBar(_handlingBarAnim, statHandlingBar.get(), v[2]);
    AnimateBar(_brakingBarAnim, statBrakingBar.get(), v[3]);
}

void CarSelectSystem::AnimateBar(eng::RoutineHandle& handle, eng::Image* bar, float target) {
    if (!bar) return;
    target = clamp01(target);
    // Starts from the current fill, so a bar interrupted halfway goes on from there without a
    // jump.
    const float from = bar->fillAmount;
    if (std::fabs(from - target) < 0.0001f) {
        bar->fillAmount = target;
        return;
    }
    // A routine still running would write to the same fillAmount each frame and fight the new one.
    if (handle) stopRoutine(handle);
    handle = startRoutine(AnimateBarRoutine(eng::Ref<eng::Image>(bar), from, target));
}

eng::Routine CarSelectSystem::AnimateBarRoutine(eng::Ref<eng::Image> bar, float from, float to) {
    // A zero or negative duration would otherwise skip the loop or divide by zero; this way the
    // bar still ends at its target.
    const float duration = std::max(barAnimDuration, 0.0001f);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        if (!bar) co_return;
        elapsed += world().clock().deltaTime;
        const float p = curve(clamp01(elapsed / duration));
        bar->fillAmount = from + (to - from) * clamp01(p);
        co_await eng::NextFrame{};
    }
    // Sets the exact target, since a custom curve need not end at 1.
    if (bar) bar->fillAmount = to;
}

eng::Routine CarSelectSystem::StartGameAnim() {
    _busy = true;  // never cleared: the scene is left
    // The copied reference is tested again each frame, because the model can disappear during a
    // wait.
    if (eng::Ref<SceneObject> m = _curCar) {
        float t = 0.0f;
        while (t < 1.0f) {
            // A factor of 4 makes the growth to 1.25 times the size last 0.25 s.
            t += 4.0f * world().clock().deltaTime;
            const float k = 1.0f + 0.25f * clamp01(EaseOutBack(clamp01(t)));
            if (m) m->setLocalScale({k, k, k});
            co_await eng::NextFrame{};
        }
    }
    co_await eng::WaitSeconds{0.08f};
    // A MenuHUD found from this object upwards shows its loading screen; without one the scene is
    // loaded directly.
    if (auto* hud = object().getComponentInParent<MenuHUD>())
        hud->LoadGameplayWithLoading(gameSceneName);
    else
        world().loadScene(gameSceneName);
}

}  // namespace taxi
