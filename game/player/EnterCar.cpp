// Entering, leaving and stealing cars, the on-screen driving actions and the distance driven.
#include "game/player/EnterCar.h"

#include <exception>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/player/CameraRigManager.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/player/PlayerShooting.h"
#include "game/player/PlayerVoiceLink.h"
#include "game/player/ReactivePedestrianLink.h"
#include "game/player/TrafficDriverLink.h"
#include "game/progress/GameManager.h"
#include "game/signals/GameSignals.h"

namespace taxi {

using eng::SceneObject;
using eng::Vec3;

namespace {

// A named anchor of a vehicle: a direct child first, else anywhere below it.
SceneObject* anchor(SceneObject* vehicle, std::string_view name) {
    // Null is accepted because ExitCar and throwOutDriver pass references that may have emptied.
    if (!vehicle) return nullptr;
    if (SceneObject* c = vehicle->find(name)) return c;
    return vehicle->findDeep(name);
}

void setActive(const eng::Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.get()) p->setActive(on);
}

void setCamera(CameraRigManager::CamState s) {
    if (auto* rig = CameraRigManager::Instance.get()) rig->SetState(s);
}

// Runs f and turns an exception into a warning. enterVehicle reports the theft while opening is
// still true; an exception escaping there would leave the flag set, and CheckCar and ExitCar would
// refuse from then on.
template <class F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        eng::log::warning(std::string("EnterCar: ") + what + " failed: " + e.what());
    } catch (...) {
        eng::log::warning(std::string("EnterCar: ") + what + " failed.");
    }
}

}  // namespace

// Distances of 12, 6 and 6 with a range of 10 give index 1: the first is out of reach, and the
// third is not strictly nearer than the second.
int EnterCar::PickNearest(const std::vector<Vec3>& positions, const Vec3& from, float range) {
    int best = -1;
    float bestD = 0.0f;
    for (int i = 0; i < static_cast<int>(positions.size()); ++i) {
        float d = Vec3::distance(positions[i], from);
        // Written as a negated comparison so that a NaN distance is dropped as well.
        if (!(d < range)) continue;
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

void EnterCar::onCreate() {
    setUp();
    // The game runs at 60 frames per second.
    world().clock().targetFrameRate = 60;
}

void EnterCar::onFirstFrame() {
    // Scene links made after creation are resolved now.
    setUpDone_ = false;
    // The second pass looks up only the references that are still empty, and reverseWired_ keeps a
    // pedal that is already wired from being wired again.
    setUp();
}

void EnterCar::setUp() {
    // TryEnterNearestCar calls this too, so entering works even when it is requested before this
    // component's first frame.
    if (setUpDone_) return;
    setUpDone_ = true;
    SceneObject& self = object();
    if (!animator_) animator_ = self.getComponentInChildren<eng::Animator>(true);
    if (!movement_) movement_ = self.getComponent<PlayerMovement>();
    if (!capsule_) capsule_ = self.getComponent<eng::CharacterCapsule>();
    if (!shooting_) shooting_ = self.getComponent<PlayerShooting>();

    if (!findPassengerBtn)
        if (SceneObject* o = world().find("FindPassengerBtn"))
            findPassengerBtn = o->getComponent<eng::Button>();
    if (auto* b = findPassengerBtn.get()) b->interactable = driving;
    if (!carButton)
        if (SceneObject* o = world().find("car")) carButton = o;
    if (auto* o = carButton.get()) o->setActive(false);

    // The reverse pedal: held is reverse throttle, released idles the car.
    if (!reverseWired_)
        if (SceneObject* canvas = world().find("Canvas"))
            if (SceneObject* rev = canvas->find("mobileControls/drive/reverse"))
                if (auto* b = rev->getComponent<eng::Button>()) {
                    // The handlers hold a checked reference instead of this, because the button
                    // may outlive the component; a press then does nothing.
                    eng::Ref<EnterCar> me(this);
                    // Drops handlers bound earlier, such as the pair from PlayerControls::bind, so
                    // that one press does not run two of them.
                    b->onPress.clear();
                    b->onRelease.clear();
                    b->onPress.add([me] {
                        if (auto* e = me.get())
                            if (auto* c = e->currentcar.get()) c->mobileControls = -1.5f;
                    });
                    b->onRelease.add([me] {
                        if (auto* e = me.get()) e->IdleCar();
                    });
                    reverseWired_ = true;
                }
}

void EnterCar::onFrame() {
    if (auto* in = world().findSystem<eng::Input>())
        if (in->keyDown(eng::Key::F)) CheckCar();

    if (auto* b = findPassengerBtn.get()) b->interactable = driving;

    carButtonTimer_ += time().deltaTime;
    // The search goes through all tagged vehicles, so it runs about three times a second and not
    // every frame.
    if (carButtonTimer_ >= 0.3f) {
        carButtonTimer_ = 0.0f;
        updateCarButton();
    }

    if (driving && drivingPos_) {
        // The vehicle's own position is tracked, not the character's, which is only moved to the
        // seat afterwards.
        if (SceneObject* v = nearestCar.get()) {
            float portion = distance_.track(v->position());
            if (portion > 0.0f) reportDistance(portion);
        }
        // The character is never made a child of the vehicle, so it has to be put back on the seat
        // every frame while driving.
        placeAt(drivingPos_.get());
    }
}

void EnterCar::updateCarButton() {
    SceneObject* button = carButton.get();
    if (!button) return;
    if (driving || opening) {
        button->setActive(false);
        return;
    }
    const Vec3 me = object().position();
    bool inReach = false;
    // Uses the same tags, range and strict comparison as TryEnterNearestCar, so the button shows
    // when a press would find a vehicle. Keep the two in step.
    for (const std::string& tag : {carTag, std::string("Motorcycle")})
        for (SceneObject* o : world().findAllWithTag(tag))
            if (Vec3::distance(o->position(), me) < detectionRange) inReach = true;
    button->setActive(inReach);
}

void EnterCar::placeAt(SceneObject* a) {
    if (a) object().setPositionAndRotation(a->position(), a->rotation());
}

void EnterCar::CheckCar() {
    // A request made while an entry or exit is still being carried out is ignored.
    if (opening) return;
    if (driving)
        ExitCar();
    else
        TryEnterNearestCar();
}

void EnterCar::TryEnterNearestCar() {
    setUp();
    std::vector<SceneObject*> vehicles = world().findAllWithTag(carTag);
    // With carTag set to "Motorcycle" the first search already holds them, and a second one would
    // list each twice.
    if (carTag != "Motorcycle")
        for (SceneObject* o : world().findAllWithTag("Motorcycle")) vehicles.push_back(o);
    std::vector<Vec3> positions;
    positions.reserve(vehicles.size());
    for (SceneObject* o : vehicles) positions.push_back(o->position());
    // Cleared before the search, so that a miss does not leave the previous vehicle behind as the
    // nearest one.
    nearestCar.reset();
    int i = PickNearest(positions, object().position(), detectionRange);
    if (i < 0) {
        eng::log::info("No vehicles in range!");
        return;
    }
    enterVehicle(vehicles[i]);
}

// Capsule, movement and shooting switch together: off when the player is seated, on again in both
// ExitCar and ForceExitCarInstant. A new component that acts only on foot belongs here.
void EnterCar::setOnFoot(bool on) {
    if (auto* c = capsule_.get()) c->setEnabled(on);
    if (auto* m = movement_.get()) m->setEnabled(on);
    if (auto* s = shooting_.get()) s->setEnabled(on);
}

// Runs from start to end within one call, apart from the thrown-out driver, whose routine goes on
// over later frames. Both anchors are checked before the character is moved or any part of the
// vehicle is changed.
void EnterCar::enterVehicle(SceneObject* vehicle) {
    nearestCar = vehicle;
    setActive(OnfootControls, false);
    setActive(driveControls, true);
    opening = true;

    enterPos_ = anchor(vehicle, "EnterPosition");
    drivingPos_ = anchor(vehicle, "DrivingPosition");
    npcPos_ = anchor(vehicle, "EnterPositionNPC");
    setCamera(CameraRigManager::CamState::Car);
    if (!enterPos_ || !drivingPos_) {
        eng::log::warning("EnterPosition or DrivingPosition not found!");
        opening = false;
        return;
    }

    placeAt(drivingPos_.get());
    // Aiming ends with the walk: no crosshair or aim pose while driving.
    if (auto* m = movement_.get(); m && m->isAiming) {
        m->SetAim(false);
        // Requested again so that Car is the last state set, whatever SetAim did to the camera.
        setCamera(CameraRigManager::CamState::Car);
    }
    setOnFoot(false);

    // Emptied first, so that a vehicle without a seated driver does not throw out the one from an
    // earlier theft; the routine ends at once on an empty reference.
    driver_.reset();
    if (auto* traffic = vehicle->getComponent<TrafficDriverLink>()) {
        // Only a driver still seated is thrown out: after a first theft the figure is out in the
        // street (or dead) and must not be pulled back to the car.
        SceneObject* figure = traffic->TrafficDriverFigure();
        if (figure && figure->isChildOf(vehicle)) driver_ = figure;
        // Switched off even when its figure has already left, since the player controls the car
        // from here on.
        traffic->setEnabled(false);
    }

    vehicleBody_ = vehicle->getComponent<eng::RigidBody>();
    // Both ways out leave the body kinematic, so a car entered for the second time must be
    // released before it can drive.
    if (auto* rb = vehicleBody_.get()) rb->setKinematic(false);
    setActive(gun, false);

    // Passed as references, not raw pointers, because the routine outlasts this call and either
    // object may disappear meanwhile.
    startRoutine(throwOutDriver(driver_, eng::Ref<SceneObject>(vehicle)));

    bool motorcycle = vehicle->compareTag("Motorcycle");
    if (auto* a = animator_.get()) {
        a->setBool("isMotorcycle", motorcycle);
        a->setBool("driving", true);
        a->play(motorcycle ? "Driving.SitMotorcycle_Driving" : "Driving.Armature|driving", 0, 0.0f);
        a->update(0.0f);
    }

    insideCar = driving = true;
    // Ownership rests on this component alone: entering any other vehicle counts as a theft, with
    // or without a driver in it, and again on each new entry.
    bool own = vehicle->getComponent<PlayerOwnedCar>() != nullptr;
    currentcar = vehicle->getComponent<CarController>();
    if (!currentcar) eng::log::warning("EnterCar: '" + vehicle->name + "' has no CarController.");
    // The detector stays on the vehicle after the exit, so it is added only on the first entry.
    if (!vehicle->getComponent<CarCrashDetector>()) vehicle->addComponent<CarCrashDetector>();
    // Starts at the car's present position, so the gap from the last drive is not counted. Only
    // the session is zeroed; metres not yet reported are kept.
    distance_.begin(vehicle->position());
    if (auto* c = currentcar.get()) c->setEnabled(true);

    if (auto* voice = object().getComponent<PlayerVoiceLink>()) voice->PlayEnterCarVoice();

    if (!own) reportTheft();
    opening = false;
}

// The count and the signal are guarded separately, so a failure in one does not keep the other
// from happening.
void EnterCar::reportTheft() {
    guarded("AddCarStolen", [] {
        if (auto* gm = GameManager::Instance.get()) gm->AddCarStolen();
    });
    // One signal for the moment: the wanted level and the daily missions both hear it.
    SceneObject* car = nearestCar.get();
    guarded("CarStolen report", [&] { GameSignals::of(world()).carStolen.invoke(car); });
}

// Puts the driver out at the NPC anchor, waits for the walk animation, then hands the figure to
// its pedestrian logic. Without a driver or an anchor nothing happens; without an animator on
// "Body" it ends after the figure has been moved.
eng::Routine EnterCar::throwOutDriver(eng::Ref<SceneObject> driverRef, eng::Ref<SceneObject> vehicleRef) {
    SceneObject* driver = driverRef.get();
    SceneObject* npcAnchor = anchor(vehicleRef.get(), "EnterPositionNPC");
    if (!driver || !npcAnchor) co_return;
    // Detached first, otherwise the figure would go on moving with the car.
    driver->setParent(nullptr, true);
    driver->setPositionAndRotation(npcAnchor->position(), npcAnchor->rotation());

    SceneObject* body = driver->find("Body");
    eng::Animator* anim = body ? body->getComponent<eng::Animator>() : nullptr;
    if (!anim) co_return;
    anim->setBool("driving", false);
    for (eng::Collider* c : driver->getComponentsInChildren<eng::Collider>(true)) c->setEnabled(true);

    eng::Ref<eng::Animator> animRef(anim);
    float waited = 0.0f;
    // Waits for "Walking" for at most 3 seconds and then carries on regardless, so an animator
    // that never reaches the state cannot hold the routine up. The reference is read anew on each
    // pass because the figure may vanish between frames.
    while (waited < 3.0f) {
        eng::Animator* a = animRef.get();
        if (!a || a->isInState("Walking")) break;
        co_await eng::NextFrame{};
        waited += time().deltaTime;
    }

    // The raw pointer from before the wait may be stale, so it is fetched again.
    driver = driverRef.get();
    if (!driver) co_return;
    driver->setPosition(driver->position() + Vec3{0.0f, 0.1f, 0.0f});
    auto* ped = driver->getComponent<ReactivePedestrianLink>();
    if (!ped) co_return;
    ped->setEnabled(true);
    if (auto* own = driver->getComponent<eng::Collider>()) own->setEnabled(true);
    eng::Ref<ReactivePedestrianLink> pedRef(ped);
    co_await eng::WaitSeconds{0.1f};
    // Fetched through the reference for the same reason: the pedestrian may be gone after the
    // pause.
    if (auto* p = pedRef.get()) p->BoostSpeed();
}

void EnterCar::flushDistance() {
    float d = distance_.flush();
    if (d > 0.0f) reportDistance(d);
}

void EnterCar::reportDistance(float metres) {
    if (auto* gm = GameManager::Instance.get()) gm->AddDistanceDriven(metres);
    guarded("DistanceDriven report", [&] { GameSignals::of(world()).distanceDriven.invoke(metres); });
}

// Reports the remainder, then saves if anything was driven. After 23 m in steps of 1 m, two
// portions of 10 have already gone out and the last 3 go now. Zeroing the session means that a
// repeated exit attempt at a standstill does not save again.
void EnterCar::flushAndSave() {
    flushDistance();
    if (distance_.sessionDistance > 0.0f)
        if (auto* gm = GameManager::Instance.get()) gm->SaveGame();
    distance_.sessionDistance = 0.0f;
}

void EnterCar::resetAnimatorToFoot() {
    if (auto* a = animator_.get()) {
        a->setBool("driving", false);
        a->setBool("isMotorcycle", false);
        a->play("Move", 0, 0.0f);
        a->update(0.0f);
    }
}

void EnterCar::ExitCar() {
    if (opening) return;
    opening = true;
    flushAndSave();  // also when the exit is refused below

    eng::RigidBody* rb = vehicleBody_.get();
    // At exactly 2.0 m/s leaving is refused, at 1.9 it is allowed. The check comes before any
    // control, camera or physics change, so a refusal leaves the player driving. Without a rigid
    // body there is no speed limit.
    if (rb && rb->velocity().length() >= MaxExitSpeed) {
        eng::log::info("Too fast to exit!");
        opening = false;
        return;
    }

    // May be empty if the vehicle has gone; the character is still returned to walking below.
    SceneObject* vehicle = nearestCar.get();
    setActive(OnfootControls, true);
    setActive(driveControls, false);
    if (rb) rb->setKinematic(true);  // it stays where it stopped
    setCamera(CameraRigManager::CamState::Foot);
    if (vehicle)
        if (auto* c = vehicle->getComponent<CarController>()) c->setEnabled(false);
    // From here on onFrame no longer pulls the character back to the seat, so the move to the exit
    // point lasts.
    insideCar = driving = false;
    resetAnimatorToFoot();

    if (vehicle && !vehicle->compareTag("Motorcycle"))
        if (SceneObject* door = vehicle->find("door"))
            if (auto* a = door->getComponent<eng::Animator>()) a->play(a->currentState(0), 0, 0.0f);

    // Done while capsule and movement are still off. Without an "ExitPosition" the character
    // stands up where it sat.
    if (SceneObject* exitAt = anchor(vehicle, "ExitPosition")) placeAt(exitAt);

    setOnFoot(true);
    setActive(gun, true);
    if (auto* voice = object().getComponent<PlayerVoiceLink>()) voice->PlayExitCarVoice();
    opening = false;
}

// Unlike ExitCar this ignores speed and the opening flag, and leaves the character where it is.
// Stopping the routines also ends a driver's throw-out still in progress. The distance is flushed
// and saved before the state is cleared.
void EnterCar::ForceExitCarInstant() {
    stopAllRoutines();
    flushAndSave();
    opening = insideCar = driving = false;
    setActive(OnfootControls, true);
    setActive(driveControls, false);
    if (auto* rb = vehicleBody_.get()) rb->setKinematic(true);
    // Falls back to the controller on nearestCar when currentcar is empty.
    if (auto* c = currentcar.get())
        c->setEnabled(false);
    else if (SceneObject* v = nearestCar.get())
        if (auto* c2 = v->getComponent<CarController>()) c2->setEnabled(false);
    setCamera(CameraRigManager::CamState::Foot);
    resetAnimatorToFoot();
    setOnFoot(true);
    setActive(gun, true);
    // With this emptied, the on-screen driving actions do nothing until the next entry.
    currentcar.reset();
    nearestCar.reset();
}

// --- on-screen driving actions ---

void EnterCar::AccelerateCar() {
    if (auto* c = currentcar.get()) c->mobileControls = 1.5f;
}
void EnterCar::ReverseCar() {
    if (auto* c = currentcar.get()) c->mobileControls = -1.5f;
}
void EnterCar::Brake() {
    if (auto* c = currentcar.get()) {
        // Stays set until IdleCar clears it; the throttle actions leave it alone.
        c->mobileBraking = true;
        c->ApplyBrakes();
    }
}
// The common release of the gas, reverse and brake pedals: letting go of one clears throttle and
// brake together. Steering has its own release in ResetSteer.
void EnterCar::IdleCar() {
    if (auto* c = currentcar.get()) {
        c->mobileBraking = false;
        c->mobileControls = 0.0f;
    }
}
void EnterCar::SteerLeft() {
    if (auto* c = currentcar.get()) c->mobileControls2 = -1.0f;
}
void EnterCar::SteerRight() {
    if (auto* c = currentcar.get()) c->mobileControls2 = 1.0f;
}
void EnterCar::ResetSteer() {
    if (auto* c = currentcar.get()) c->mobileControls2 = 0.0f;
}

}  // namespace taxi
