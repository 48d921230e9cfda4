// The passenger's wait, boarding, drop-off and exit.
#include "game/taxi/Passenger.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/audio/SoundManager.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/taxi/FigureVisibility.h"
#include "game/taxi/PassengerSpawner.h"
#include "game/taxi/PassengerVoices.h"
#include "game/taxi/PassengerWalkAway.h"

namespace taxi {

using eng::SceneObject;
using eng::Vec3;

namespace {

// Runs one passenger from waiting to leaving. Init starts the wait; onFrame counts down patience
// and looks for a ride, ending in PickUp or Expire. From there Deliver or CancelRide sets the
// rider down beside the car and lets it walk away. currentState decides which steps may run, and
// it is changed before the spawner is told, so the spawner's handlers see the new state. The car
// is looked up afresh through EnterCar whenever it is needed.
void playEffect(SoundManager::SoundType t) {
    if (SoundManager* sm = SoundManager::Instance.get()) sm->PlaySFX(t);
}

}  // namespace

// Starts the wait from zero; until it has run, onFrame does nothing. The pickup time and position
// are filled in later by PickUp.
void Passenger::Init(const Vec3& destination, EnterCar* enterCar, float maxWaitTime,
                     PassengerType passengerType, float tripExpectedTime) {
    _destination = destination;
    _enterCar = enterCar;
    _maxWaitTime = maxWaitTime;
    type = passengerType;
    expectedTripTime = tripExpectedTime;
    _waitTimer = 0.0f;
    _checkTimer = 0.0f;
    currentState = State::Waiting;
    _initialized = true;
    if (SceneObject* icon = waitingIcon.get()) icon->setActive(true);
}

float Passenger::TripElapsedTime() const {
    return currentState == State::InCar ? time().time - _pickupTime : 0.0f;
}

float Passenger::TripRemainingTime() const {
    // A result of 0 stands both for no limit and for time used up; expectedTripTime tells them
    // apart.
    if (expectedTripTime <= 0.0f) return 0.0f;
    return std::max(expectedTripTime - TripElapsedTime(), 0.0f);
}

float Passenger::GetWaitProgress() const {
    // A wait of zero or less counts as used up, which also avoids dividing by zero.
    if (_maxWaitTime <= 0.0f) return 1.0f;
    return std::clamp(_waitTimer / _maxWaitTime, 0.0f, 1.0f);
}

float Passenger::GetRemainingWaitTime() const { return std::max(_maxWaitTime - _waitTimer, 0.0f); }

bool Passenger::IsCarClassy(const SceneObject* car) {
    // A car must carry PlayerOwnedCar to qualify, whatever its name.
    if (!car || !car->getComponent<PlayerOwnedCar>()) return false;
    std::string lower = car->name;
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which non-ASCII letters can have.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("pride") == std::string::npos;
}

// The nearest car can change or vanish during a ride, so callers ask again and handle null.
SceneObject* Passenger::car() const {
    EnterCar* e = _enterCar.get();
    return e ? e->nearestCar.get() : nullptr;
}

void Passenger::onFrame() {
    if (!_initialized || currentState != State::Waiting) return;
    const float dt = time().deltaTime;
    // Patience is tested before the car: a car arriving in the last frame is too late.
    _waitTimer += dt;
    if (_waitTimer >= _maxWaitTime) {
        Expire();
        return;
    }
    _checkTimer += dt;
    if (_checkTimer < CHECK_INTERVAL) return;
    _checkTimer = 0.0f;
    CheckForPickup();
}

void Passenger::CheckForPickup() {
    // Only one passenger rides at a time: while the spawner has a current one, the others keep
    // waiting.
    if (PassengerSpawner* sp = PassengerSpawner::Instance.get())
        if (sp->CurrentPassenger()) return;
    EnterCar* e = _enterCar.get();
    if (!e || !e->driving) return;
    SceneObject* c = car();
    if (!c) return;
    if (Vec3::distance(object().position(), c->position()) > pickupRange) return;
    // A car moving faster than 3 units per second is taken as passing by. One without a rigid body
    // counts as standing.
    if (auto* rb = c->getComponent<eng::RigidBody>())
        if (rb->velocity().length() > 3.0f) return;
    if ((type == PassengerType::VIP || type == PassengerType::Girl) && !IsCarClassy(c)) {
        // A refusal leaves the state at Waiting, so patience runs on, the next check may refuse
        // again, and a suitable car can still be accepted.
        RefuseRide();
        return;
    }
    PickUp();
}

void Passenger::RefuseRide() {
    if (auto* v = object().getComponent<PassengerVoice>()) v->PlayRefusalVoice();
}

void Passenger::PickUp() {
    currentState = State::InCar;
    // Kept because Deliver measures the fare distance from here, as a straight line and not along
    // the route driven.
    _pickupPosition = object().position();
    _pickupTime = time().time;
    if (SceneObject* icon = waitingIcon.get()) icon->setActive(false);
    ShowDestinationMarker();
    DisableVisuals();
    playEffect(SoundManager::SoundType::PassengerPickup);
    SceneObject* c = car();
    float delay = 0.0f;
    if (auto* v = object().getComponent<PassengerVoice>())
        delay = v->PlayPickupVoice(c ? c->position() : object().position());
    replyAfter(delay, true);
    if (PassengerSpawner* sp = PassengerSpawner::Instance.get()) sp->OnPassengerPickedUp(this);
}

void Passenger::Deliver() {
    // A repeated call stops here, so one ride is not reported to the spawner twice.
    if (currentState != State::InCar) return;
    currentState = State::Delivered;
    SceneObject* c = car();
    const float distance = Vec3::distance(_pickupPosition, _destination);
    // Worked out directly because TripElapsedTime returns 0 once the state has left InCar.
    const float tripDuration = time().time - _pickupTime;
    int crashCount = 0;
    // Without a car or a crash detector the count stays 0, and the trip is reported as crash-free.
    if (c)
        if (auto* d = c->getComponent<CarCrashDetector>()) crashCount = d->crashCount;
    RemoveDestinationMarker();
    playEffect(SoundManager::SoundType::PassengerDeliver);
    float delay = 0.0f;
    if (auto* v = object().getComponent<PassengerVoice>())
        delay = v->PlayArrivalVoice(c ? c->position() : object().position());
    replyAfter(delay, false);
    // The spawner is told before TriggerWalkAway, which may destroy this passenger.
    if (PassengerSpawner* sp = PassengerSpawner::Instance.get())
        sp->OnPassengerDelivered(this, distance, tripDuration, crashCount);
    if (c) PositionBesideCar(*c);
    TriggerWalkAway();
}

void Passenger::CancelRide() {
    if (currentState == State::Delivered || currentState == State::Expired) return;
    // Read before the state is overwritten. Only a rider is moved to the car; someone still
    // waiting leaves from the spot where they stand.
    const bool wasInCar = currentState == State::InCar;
    currentState = State::Cancelled;
    RemoveDestinationMarker();
    // A rider gets out beside the car the player left rather than back at the kerb of the pickup.
    if (wasInCar)
        if (SceneObject* c = car()) PositionBesideCar(*c);
    TriggerWalkAway();
}

void Passenger::Expire() {
    currentState = State::Expired;
    if (SceneObject* icon = waitingIcon.get()) icon->setActive(false);
    playEffect(SoundManager::SoundType::PassengerExpire);
    // The spawner hears of it while the passenger still exists; destruction comes last.
    if (PassengerSpawner* sp = PassengerSpawner::Instance.get()) sp->OnPassengerExpired(this);
    DestroyPassenger();
}

void Passenger::replyAfter(float delay, bool pickup) {
    EnterCar* e = _enterCar.get();
    if (!e) return;
    auto* reply = e->object().getComponent<PassengerReplyVoice>();
    if (!reply) return;
    // The reply component belongs to another object, which may be destroyed during the delay. The
    // guard follows its life, and the raw pointer is used only while the guard holds.
    eng::Ref<eng::Behaviour> guard(dynamic_cast<eng::Behaviour*>(reply));
    startRoutine(PlayPlayerVoiceAfterDelay(
        [guard, reply, pickup] {
            if (!guard) return;
            if (pickup)
                reply->PlayPassengerPickupVoice();
            else
                reply->PlayPassengerDeliverVoice();
        },
        delay));
}

// The action is taken by value so that the coroutine owns it during the wait; a reference to the
// caller's temporary would dangle.
eng::Routine Passenger::PlayPlayerVoiceAfterDelay(std::function<void()> playVoiceAction, float delay) {
    if (delay > 0.0f) co_await eng::WaitSeconds{delay};
    if (playVoiceAction) playVoiceAction();
}

void Passenger::PositionBesideCar(SceneObject& c) {
    const Vec3 carPos = c.position();
    const Vec3 right = c.right();
    // The ground under a drop point, or the point itself when there is none.
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    auto ground = [this, physics](const Vec3& p) {
        eng::RaycastHit hit;
        // The ray starts exitGroundCheckHeight above the point and is twice as long, so it finds
        // ground up to that height above or below. With a height of 2 it covers 2 up to 2 down.
        const Vec3 from = p + Vec3{0, exitGroundCheckHeight, 0};
        if (physics && physics->raycast(from, Vec3::down(), &hit, exitGroundCheckHeight * 2.0f,
                                        exitGroundLayer, eng::QueryTriggers::Ignore))
            return hit.point;
        return p;
    };
    Vec3 point = carPos + right * exitSideOffset;
    // Something standing on the right (a wall, a pole, another car) sends the passenger out on the
    // left. The test is made at body height above the car's base, so a kerb or the pavement itself
    // does not count as in the way. The left side is not tested again.
    if (physics &&
        physics->checkSphere(point + Vec3{0, 0.9f, 0}, 0.5f, exitGroundLayer, eng::QueryTriggers::Ignore))
        point = carPos - right * exitSideOffset;
    // Done after the side is chosen, so the height comes from the ground where the passenger will
    // really stand.
    point = ground(point);
    object().setPosition(point);
    Vec3 look = carPos - point;
    // Dropping the height difference keeps the figure upright while it faces the car.
    look.y = 0;
    // The limit is on the squared length, so it means 0.1 units; a shorter vector gives no
    // dependable direction and the old rotation stays.
    if (look.sqrLength() > 0.01f) object().setRotation(eng::Quat::lookRotation(look.normalized()));
}

void Passenger::ShowDestinationMarker() {
    // Any earlier marker goes first, so the passenger never holds two.
    RemoveDestinationMarker();
    if (SceneObject* tpl = destinationMarkerTemplate.get()) {
        _destinationMarker = world().instantiate(*tpl, _destination, eng::Quat::identity());
        return;
    }
    SceneObject* m = world().createObject("DestinationMarker");
    m->setPosition(_destination + Vec3{0, 0.1f, 0});
    m->setLocalScale({4, 0.15f, 4});
    auto mat = destinationMarkerMaterial;
    // Without an assigned material, a translucent green one is made for this marker alone.
    if (!mat) {
        mat = std::make_shared<eng::Material>(eng::Color{0.1f, 0.9f, 0.2f, 0.85f}, "DestinationMarker");
        mat->transparent = true;
        mat->emission = {0.05f, 0.45f, 0.1f, 1};
    }
    m->addComponent<eng::MeshRenderer>(eng::makeMesh(eng::Mesh::cylinder(0.5f, 2.0f, 32)), mat);
    _destinationMarker = m;
}

// Clearing the reference lets a second call pass without effect, as happens when Deliver is
// followed by DestroyPassenger.
void Passenger::RemoveDestinationMarker() {
    if (SceneObject* m = _destinationMarker.get()) world().destroy(m);
    _destinationMarker.reset();
}

void Passenger::DisableVisuals() {
    setRenderersAndCanvasesEnabled(object(), false);
    setCollidersEnabled(object(), false);
}

// Undoes DisableVisuals. For a passenger cancelled while waiting the parts were never hidden, but
// the icon is still on and has to be switched off.
void Passenger::TriggerWalkAway() {
    setRenderersAndCanvasesEnabled(object(), true);
    setCollidersEnabled(object(), true);
    if (SceneObject* icon = waitingIcon.get()) icon->setActive(false);
    // Without a walk component nothing here would lead the figure away, so it is removed at once.
    if (auto* walk = object().getComponent<PassengerWalkAway>())
        walk->Activate();
    else
        DestroyPassenger();
}

void Passenger::DestroyPassenger() {
    RemoveDestinationMarker();
    // The whole hierarchy goes, from its topmost object down, so a passenger must not be parented
    // under anything meant to outlive it.
    world().destroy(&object().root());
}

}  // namespace taxi
