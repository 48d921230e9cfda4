// The dispatch loop: placing passengers, tracking the ride, the arrow and the ride panel.
#include "game/taxi/PassengerSpawner.h"

#include <algorithm>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/menus/PanelSlideAnimator.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerMovement.h"
#include "game/progress/GameManager.h"
#include "game/signals/GameSignals.h"
#include "game/taxi/PassengerLooks.h"
#include "game/taxi/PassengerTypeDraw.h"

namespace taxi {

using eng::SceneObject;
using eng::Vec3;

// Runs the taxi job as a few coroutines plus per-frame checks that share the waiting and riding
// passenger references. MainLoop spawns a passenger when nothing else is going on; a pickup report
// moves that passenger from waiting to riding and starts ArrivalCheckRoutine, which delivers once
// the car is close and slow. Meanwhile onFrame turns the arrow, drops destroyed passengers,
// watches for the driver leaving the car and redraws the panel. onFirstFrame must run before any
// of this, since it finds the player, the car logic and the waypoints and records the text scales.
void PassengerSpawner::onCreate() {
    if (PassengerSpawner* other = Instance.get(); other && other != this) {
        world().destroy(&object());
        return;
    }
    Instance = this;
}

// The coin handler captures this, so it has to be removed before the object goes. Instance is
// reset only if it still points here, so a duplicate destroyed in onCreate does not unregister the
// first spawner.
void PassengerSpawner::onDestroy() {
    if (GameManager* gm = _coinSource.get()) gm->OnCoinsChanged.remove(_coinHandler);
    _coinSource.reset();
    if (Instance.get() == this) Instance.reset();
}

// The order matters: the balance is read before UpdateUI draws it, the rest scales are recorded
// before any punch can stretch the texts, and the loop starts last, when waypoints and references
// are in place.
void PassengerSpawner::onFirstFrame() {
    if (!player)
        if (auto* pm = world().findObjectOfType<PlayerMovement>()) player = &pm->object();
    _enterCar = world().findObjectOfType<EnterCar>();
    CollectWaypoints();
    if (GameManager* gm = GameManager::Instance.get()) {
        if (gm->Data) _coins = gm->Data->coins;
        // The counter follows every change of the balance (fines, rewards of other kinds), not
        // only the fare lines it steps itself.
        _coinSource = gm;
        _coinHandler = gm->OnCoinsChanged.add([this](int32_t balance) {
            _coins = balance;
            UpdateUI();
        });
    }
    if (eng::Text* t = statusText.get()) _statusOriginalScale = t->object().localScale();
    if (eng::Text* t = rewardAmountText.get()) {
        _rewardAmountOriginalScale = t->object().localScale();
        t->object().setActive(false);
    }
    HideArrow();
    SetupMissionHUD();
    UpdateUI();
    startRoutine(MainLoop());
}

// Cleanup runs before the driver check and the panel update, so both see a riding reference that
// is either live or empty.
void PassengerSpawner::onFrame() {
    UpdateArrow();
    CleanupDestroyedPassengers();
    CheckDriverStatus();
    UpdateMissionStatusText();
}

// Children of waypointsParent are taken as they are. Only when that yields nothing is the scene
// searched for active, non-template objects with CarWayPoint in their name. An empty result is
// logged, and SpawnPassengerNow then refuses each attempt.
void PassengerSpawner::CollectWaypoints() {
    _waypoints.clear();
    if (SceneObject* parent = waypointsParent.get())
        for (SceneObject* c : parent->children()) _waypoints.emplace_back(c);
    if (_waypoints.empty())
        for (SceneObject* o : object().scene().objects())
            if (o->activeInHierarchy() && !o->isTemplate() &&
                o->name.find("CarWayPoint") != std::string::npos)
                _waypoints.emplace_back(o);
    if (_waypoints.empty()) eng::log::error("PassengerSpawner: No waypoints found!");
}

// A running reward display counts as busy too, so no new passenger appears until the fare has been
// shown.
bool PassengerSpawner::idleForSpawn() const {
    return !_waitingPassenger && !_ridingPassenger && !_spawning && !_rewardSequenceActive;
}

// Waits for each spawn attempt to finish before polling again, so attempts never overlap. With the
// default respawnDelay of 4 s, a failed attempt is followed by the next about 5 s later: 1 s of
// polling plus the delay.
eng::Routine PassengerSpawner::MainLoop() {
    co_await eng::WaitSeconds{2.0f};
    while (true) {
        if (idleForSpawn()) co_await SpawnPassengerRoutine();
        co_await eng::WaitSeconds{1.0f};
    }
}

eng::Routine PassengerSpawner::SpawnPassengerRoutine() {
    _spawning = true;
    co_await eng::WaitSeconds{respawnDelay};
    SpawnPassengerNow();
    _spawning = false;
}

// Draws the distance first and the side second. With a right direction of (1, 0, 0) and a distance
// of 3, the passenger lands 3 m to either side in x, and the height then comes from the ground
// below that spot rather than below the point.
eng::Vec3 PassengerSpawner::PlacementBeside(const SceneObject& point) {
    const float sideDistance = random().range(2.0f, 3.5f);
    const bool rightSide = random().value() > 0.5f;
    const Vec3 offset = point.right() * sideDistance;
    return SnapToGround(rightSide ? point.position() + offset : point.position() - offset);
}

Passenger* PassengerSpawner::SpawnPassengerNow() {
    SceneObject* who = player.get();
    // The state is checked again here because this method is public and can be called without
    // going through idleForSpawn.
    if (_waitingPassenger || _ridingPassenger || _rewardSequenceActive || !who || _waypoints.empty() ||
        passengerTemplates.empty())
        return nullptr;
    // The spawn point is measured from the player, the destination from the spawn point. As long
    // as minDestinationDistance is above 0, the spawn point cannot be drawn as its own
    // destination, because its distance is 0.
    SceneObject* spawnPoint = GetRandomWaypoint(who->position(), minSpawnDistance, maxSpawnDistance);
    if (!spawnPoint) {
        debugLastEvent = "نقطه اسپان پیدا نشد";
        return nullptr;
    }
    SceneObject* destPoint =
        GetRandomWaypoint(spawnPoint->position(), minDestinationDistance, eng::kInfinity);
    if (!destPoint) {
        debugLastEvent = "مقصد پیدا نشد";
        return nullptr;
    }
    const Vec3 placement = PlacementBeside(*spawnPoint);
    const int pick = random().range(0, static_cast<int>(passengerTemplates.size()));
    SceneObject* tpl = passengerTemplates[static_cast<size_t>(pick)].get();
    if (!tpl) return nullptr;
    SceneObject* clone = world().instantiate(*tpl, placement, eng::Quat::identity());
    Passenger* p = clone->getComponent<Passenger>();
    // The Passenger component may sit on the clone itself or on a child. A clone with neither is
    // destroyed again, so a wrongly built template leaves no stray object behind.
    if (!p) p = clone->getComponentInChildren<Passenger>(true);
    if (!p) {
        eng::log::error("PassengerSpawner '" + object().name + "': template '" + tpl->name +
                        "' has no Passenger component.");
        world().destroy(clone);
        return nullptr;
    }
    const Vec3 destination = SnapToGround(destPoint->position());
    const PassengerType type = PickPassengerType();
    // The time allowed grows with the straight-line distance, at 0.1625 s per metre before the
    // type's factor. For 200 m that is 32.5 s, 29.25 s for a VIP at 0.9 and 24.375 s for a Rusher
    // at 0.75.
    const float trip = Vec3::distance(placement, destination) * 0.125f * 1.3f * GetTripTimeMultiplier(type);
    applyPassengerLook(*clone, type);
    p->Init(destination, _enterCar.get(), maxWaitTime, type, trip);
    _waitingPassenger = p;
    ClearRideResult();
    debugLastEvent = "مسافر اسپان شد";
    UpdateUI();
    return p;
}

// Lost waypoint references are skipped, and null is returned when none is in range. The candidates
// are gathered first so that a single draw gives each the same chance.
SceneObject* PassengerSpawner::GetRandomWaypoint(const Vec3& center, float minDist, float maxDist) {
    std::vector<SceneObject*> inRange;
    for (const auto& w : _waypoints) {
        SceneObject* o = w.get();
        if (!o) continue;
        const float d = Vec3::distance(o->position(), center);
        if (d >= minDist && d <= maxDist) inRange.push_back(o);
    }
    if (inRange.empty()) return nullptr;
    return inRange[static_cast<size_t>(random().range(0, static_cast<int>(inRange.size())))];
}

// The ray starts groundCheckHeight above the position and is twice that long, so with the default
// 50 it finds ground from 50 m above to 50 m below. Triggers are ignored. Without physics or a hit
// the position comes back unchanged, without groundOffset.
Vec3 PassengerSpawner::SnapToGround(const Vec3& position) const {
    eng::RaycastHit hit;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (physics && physics->raycast(position + Vec3{0, groundCheckHeight, 0}, Vec3::down(), &hit,
                                    groundCheckHeight * 2.0f, groundLayer, eng::QueryTriggers::Ignore))
        return hit.point + Vec3{0, groundOffset, 0};
    return position;
}

// Falls back to level 1 when there is no game manager or no loaded data, so the draw still works.
PassengerType PassengerSpawner::PickPassengerType() {
    int level = 1;
    if (GameManager* gm = GameManager::Instance.get())
        if (gm->Data) level = gm->Data->playerLevel;
    return pickPassengerType(level, random().value());
}

float PassengerSpawner::GetTripTimeMultiplier(PassengerType type) const {
    if (type == PassengerType::VIP) return vipTimeMultiplier;
    if (type == PassengerType::Rusher) return rusherTimeMultiplier;
    return 1.0f;
}

std::string PassengerSpawner::GetPassengerTypeName(PassengerType type) {
    switch (type) {
        case PassengerType::Rusher:
            return "عجول";
        case PassengerType::Impatient:
            return "کم\u200Cحوصله";
        case PassengerType::VIP:
            return "VIP";
        case PassengerType::Suspicious:
            return "مشکوک";
        default:
            return "عادی";
    }
}

// Changes only the counter shown by this class; the balance held by GameManager is not touched.
void PassengerSpawner::AddCoins(int amount) {
    _coins += amount;
    UpdateUI();
}

// --- the ride ---

void PassengerSpawner::OnPassengerPickedUp(Passenger* passenger) {
    _waitingPassenger.reset();
    _ridingPassenger = passenger;
    _lastResultPassengerType = passenger->type;
    ClearRideResult();
    EnterCar* e = _enterCar.get();
    // Takes the current driving state as the starting point, so the next CheckDriverStatus does
    // not mistake an old value for the player getting in or out.
    _wasDriverLastFrame = e && e->driving;
    if (e)
        if (SceneObject* car = e->nearestCar.get())
            if (auto* d = car->getComponent<CarCrashDetector>()) d->ResetCrashes();
    stopExitCountdown();
    ShowArrowOnCurrentCar();
    debugLastEvent = "مسافر سوار شد";
    if (passenger->type == PassengerType::Suspicious) {
        GameSignals& signals = GameSignals::of(world());
        // The listener is tested first, so without a wanted system no random number is drawn and
        // no alert goes out.
        if (signals.wantedSystemListening() && random().value() <= suspiciousPoliceChance) {
            signals.suspiciousPassengerAlert.invoke(1);
            debugLastEvent = "مسافر مشکوک سوار شد؛ پلیس خبردار شد!";
        }
    }
    UpdateUI();
    // The coroutine holds a Ref rather than a raw pointer, so it can notice a passenger destroyed
    // during one of its waits.
    startRoutine(ArrivalCheckRoutine(eng::Ref<Passenger>(passenger)));
}

// Polls every 0.3 s and keeps waiting while the player is not driving, the car is outside
// destinationRange or it moves faster than 3 units per second. A car without a rigid body skips
// the speed test. Delivery leaves at once; the code after the loop handles a ride that ended
// another way.
eng::Routine PassengerSpawner::ArrivalCheckRoutine(eng::Ref<Passenger> passenger) {
    while (passenger && passenger->currentState == Passenger::State::InCar) {
        co_await eng::WaitSeconds{0.3f};
        Passenger* p = passenger.get();
        if (!p || p->currentState != Passenger::State::InCar) break;
        EnterCar* e = _enterCar.get();
        SceneObject* car = e && e->driving ? e->nearestCar.get() : nullptr;
        if (!car || Vec3::distance(car->position(), p->Destination()) > p->destinationRange) continue;
        if (auto* rb = car->getComponent<eng::RigidBody>())
            if (rb->velocity().length() > 3.0f) continue;
        p->Deliver();
        co_return;
    }
    // The comparison keeps this coroutine from clearing a newer ride if its own passenger has
    // already been replaced.
    if (_ridingPassenger.get() == passenger.get()) {
        _ridingPassenger.reset();
        HideArrow();
        UpdateUI();
    }
}

// Acts only on a change of the driving flag, so the countdown starts once per exit and not each
// frame. Without a ride the flag is left stale, which is harmless because OnPassengerPickedUp sets
// it again.
void PassengerSpawner::CheckDriverStatus() {
    EnterCar* e = _enterCar.get();
    if (!e || !_ridingPassenger) return;
    const bool now = e->driving;
    if (!now && _wasDriverLastFrame) OnPlayerExitedCar();
    if (now && !_wasDriverLastFrame) OnPlayerReenteredCar();
    _wasDriverLastFrame = now;
}

void PassengerSpawner::stopExitCountdown() {
    if (_exitCancelRoutine) stopRoutine(_exitCancelRoutine);
    _exitCancelRoutine = {};
}

void PassengerSpawner::OnPlayerExitedCar() {
    if (!_ridingPassenger) return;
    HideArrow();
    // An older countdown is stopped first, so that two can never run for the same ride.
    stopExitCountdown();
    _exitCancelRoutine = startRoutine(ExitCancelRoutine());
    debugLastEvent = eng::format("پیاده شدی! {0} ثانیه فرصت داری", exitCancelDelay);
    UpdateUI();
}

// Getting back in stops this routine during its wait. If the wait runs out, CancelCurrentRide
// leaves the countdown alone, so the routine does not stop itself, and it blanks its own handle at
// the end.
eng::Routine PassengerSpawner::ExitCancelRoutine() {
    co_await eng::WaitSeconds{exitCancelDelay};
    if (_ridingPassenger) CancelCurrentRide();
    _exitCancelRoutine = {};
}

void PassengerSpawner::OnPlayerReenteredCar() {
    if (!_ridingPassenger) return;
    stopExitCountdown();
    ShowArrowOnCurrentCar();
    debugLastEvent = "برگشتی! ادامه مسافرکشی";
    UpdateUI();
}

void PassengerSpawner::CancelCurrentRide() {
    Passenger* p = _ridingPassenger.get();
    if (!p) return;
    HideArrow();
    // The ride is forgotten before the passenger is told, so whatever CancelRide triggers already
    // finds no current ride; the local pointer keeps the passenger reachable for the call.
    _ridingPassenger.reset();
    p->CancelRide();
    debugLastEvent = "مسافر لغو شد (پیاده شدی)";
    UpdateUI();
}

// The waiting reference is cleared only if it is this passenger, so a late report cannot remove
// another one.
void PassengerSpawner::OnPassengerExpired(Passenger* passenger) {
    if (_waitingPassenger.get() == passenger) _waitingPassenger.reset();
    debugLastEvent = "مسافر رفت (وقتش تمام شد)";
    UpdateUI();
}

void PassengerSpawner::CleanupDestroyedPassengers() {
    // A passenger whose object is gone (or going) is forgotten.
    auto gone = [](const eng::Ref<Passenger>& r) {
        // The token test separates a reference that was set and has lost its object from one that
        // was never set. Objects marked for destruction count as gone already.
        return r.token() && (!r || r->object().pendingDestroy());
    };
    if (gone(_waitingPassenger)) _waitingPassenger.reset();
    if (gone(_ridingPassenger)) {
        _ridingPassenger.reset();
        HideArrow();
    }
}

// --- the arrow ---

void PassengerSpawner::ShowArrowOnCurrentCar() {
    HideArrow();
    EnterCar* e = _enterCar.get();
    SceneObject* car = e ? e->nearestCar.get() : nullptr;
    if (!car) return;
    if (SceneObject* arrow = car->find(arrowChildName)) {
        _currentArrow = arrow;
        arrow->setActive(true);
    } else {
        eng::log::warning("Arrow '" + arrowChildName + "' not found in car: " + car->name);
    }
}

void PassengerSpawner::HideArrow() {
    if (SceneObject* a = _currentArrow.get()) a->setActive(false);
    _currentArrow.reset();
}

void PassengerSpawner::UpdateArrow() {
    SceneObject* a = _currentArrow.get();
    Passenger* p = _ridingPassenger.get();
    if (!a || !a->activeSelf() || !p) return;
    Vec3 d = p->Destination() - a->position();
    // Dropping the height difference keeps the arrow level. Within about 0.32 m of the target
    // (squared length 0.1) the last rotation stays, as a near-zero vector gives no usable
    // direction.
    d.y = 0;
    if (d.sqrLength() > 0.1f) a->setRotation(eng::Quat::lookRotation(d.normalized()));
}

// --- the ride panel ---

std::string PassengerSpawner::FormatPersian(const std::string& text) const { return Fa::faConvert(text); }

void PassengerSpawner::SetupMissionHUD() {
    // Without a panel of its own, the status text's object serves as the panel and is shown and
    // hidden in its place.
    if (!missionPanel)
        if (eng::Text* t = statusText.get()) missionPanel = &t->object();
    if (SceneObject* panel = missionPanel.get()) panel->setActive(false);
    _panelShown = false;
    _panelKnown = true;
}

// This is called each frame, so a sliding panel must start its animation only when the wanted
// state differs from the last one. Panels without an animator are compared with their actual
// active state instead.
void PassengerSpawner::SetMissionPanelVisible(bool visible) {
    SceneObject* panel = missionPanel.get();
    if (!panel) return;
    if (auto* slide = panel->getComponent<PanelSlideAnimator>()) {
        if (_panelKnown && _panelShown == visible) return;
        _panelShown = visible;
        _panelKnown = true;
        if (visible)
            slide->ShowAnimated();
        else
            slide->HideAnimated();
        return;
    }
    _panelShown = visible;
    if (panel->activeSelf() != visible) panel->setActive(visible);
}

void PassengerSpawner::SetPassengerIcon(PassengerType type) {
    eng::Image* img = passengerIconImage.get();
    if (!img) return;
    const std::optional<eng::Picture>* icon = &normalPassengerIcon;
    eng::Color tint{1, 1, 1, 1};
    switch (type) {
        case PassengerType::Rusher:
            icon = &rusherPassengerIcon;
            tint = {1, 0.7f, 0.2f, 1};
            break;
        case PassengerType::Impatient:
            icon = &impatientPassengerIcon;
            tint = {1, 0.45f, 0.35f, 1};
            break;
        case PassengerType::VIP:
            icon = &vipPassengerIcon;
            tint = {1, 0.85f, 0.2f, 1};
            break;
        case PassengerType::Suspicious:
            icon = &suspiciousPassengerIcon;
            tint = {0.85f, 0.35f, 0.9f, 1};
            break;
        default:
            break;
    }
    // A type without its own icon borrows the normal one but keeps its tint, so a VIP without a
    // picture shows the normal icon in gold. If that is missing too, the picture is cleared.
    if (!icon->has_value()) icon = &normalPassengerIcon;
    if (icon->has_value())
        img->setPicture((*icon)->texture, (*icon)->uv);
    else
        img->clearPicture();
    img->color = tint;
}

void PassengerSpawner::UpdateUI() {
    UpdateMissionStatusText();
    if (eng::Text* t = coinText.get()) t->text = FormatPersian(std::to_string(_coins));
}

// The reward display takes priority over the ride. Otherwise the panel shows only while the player
// sits in the car with a passenger, and hides when the player steps out even though the ride goes
// on during the countdown.
void PassengerSpawner::UpdateMissionStatusText() {
    eng::Text* t = statusText.get();
    if (!t) return;
    EnterCar* e = _enterCar.get();
    Passenger* riding = _ridingPassenger.get();
    SetMissionPanelVisible(_rewardSequenceActive || (e && e->insideCar && riding));
    std::string text;
    if (_rewardSequenceActive) {
        SetPassengerIcon(_lastResultPassengerType);
        text = _rewardSequenceText;
        t->color = _statusTextRuntimeColor;
        if (eng::Image* ring = circleTimer.get()) ring->fillAmount = 0.0f;
    } else {
        float fill = 0.0f;
        if (riding) {
            SetPassengerIcon(riding->type);
            text = GetPassengerTypeName(riding->type);
            // The ring shows the share of trip time left: 8 s of 32.5 s fills it to about 0.25. An
            // expected time of 0 or less gives a full ring and avoids the division.
            fill = riding->expectedTripTime <= 0.0f
                       ? 1.0f
                       : std::clamp(riding->TripRemainingTime() / riding->expectedTripTime, 0.0f, 1.0f);
        }
        t->color = rideInfoColor;
        if (eng::Image* ring = circleTimer.get()) ring->fillAmount = fill;
        // Outside the reward display the amount text must not linger; the active check keeps the
        // reset from running each frame.
        if (eng::Text* amount = rewardAmountText.get())
            if (amount->object().activeSelf()) HideRewardAmountText();
    }
    t->text = FormatPersian(text);
}

}  // namespace taxi
