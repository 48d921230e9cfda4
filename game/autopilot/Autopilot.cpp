// The bot's decisions: on foot to a car, then along planned routes to passengers, destinations or
// away from the police; the pedals and the wheel through the scripted input.
#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/autopilot/Ground.h"
#include "game/common/GameLayers.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/police/PoliceCarAI.h"
#include "game/police/WantedSystem.h"
#include "game/taxi/Passenger.h"
#include "game/taxi/PassengerSpawner.h"

namespace taxi {

using autopilot::flat;
using eng::Key;
using eng::SceneObject;
using eng::Vec3;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Metres ahead of the car's centre within which a mover is alongside rather than in front.
constexpr float kBesideMetres = 1.0f;

// A VIP refuses a car that is not the player's own classy car: the bot leaves them waiting.
bool willRide(const Passenger& p, const SceneObject* car) {
    const bool choosy = p.type == PassengerType::VIP || p.type == PassengerType::Girl;
    return !choosy || Passenger::IsCarClassy(car);
}

}  // namespace

bool Autopilot::ModeFromName(const std::string& name, Mode& out) {
    if (name.empty() || name == "taxi") {
        out = Mode::Taxi;
        return true;
    }
    if (name == "crime") {
        out = Mode::Crime;
        return true;
    }
    return false;
}

void Autopilot::onCreate() { rng_.setSeed(20); }

void Autopilot::onEnable() {
    GameSignals& g = GameSignals::of(world());
    subs_.add(g.passengerDelivered, [this](int, int fare) {
        ++delivered;
        fares += fare;
        report("delivered passenger " + std::to_string(delivered) + ", fare " + std::to_string(fare) +
               " coins (" + std::to_string(fares) + " in all)");
    });
    auto crime = [this](const std::string& what) {
        ++crimes;
        report("crime: " + what);
    };
    subs_.add(g.carStolen, [this, crime](SceneObject* car) {
        std::erase_if(stolen_, [](const eng::Ref<SceneObject>& c) { return !c.get(); });
        if (car) stolen_.emplace_back(car);
        crime("stole a car");
    });
    subs_.add(g.policeRammed, [crime](int) { crime("rammed the police"); });
    // The passenger's doing, not the bot's: reported like a crime, counted apart.
    subs_.add(g.suspiciousPassengerAlert, [this](int) {
        ++passengerAlerts;
        report("crime: carried a suspicious passenger");
    });
    subs_.add(g.shotFired, [crime](Vec3) { crime("fired a shot"); });
    subs_.add(g.policeEscape, [this] {
        ++escapes;
        report("escaped the police");
    });
}

void Autopilot::onDisable() {
    subs_.clear();
    if (auto* input = world().findSystem<eng::Input>())
        if (eng::ScriptedInput* in = input->scripted()) release(*in);
}

void Autopilot::onAppQuit() {
    report(eng::format(
        "after {0:F0} s: {1} passengers delivered ({2} boarded), {3} coins in fares, {4} crimes, "
        "{10} police alerts by passengers, {5} arrests, {6} escapes, {7} overtakes, {8} back-offs, "
        "{9} turns about, {12} jams backed out of, {11} rescues",
        time().time, delivered, boarded, fares, crimes, arrests, escapes, overtakes, backOffs, turnAbouts,
        passengerAlerts, rescues, jamsLeft));
}

void Autopilot::report(const std::string& line) { eng::log::info("Autopilot: " + line); }

void Autopilot::watchEvents() {
    if (PassengerSpawner* sp = PassengerSpawner::Instance.get()) {
        Passenger* waiting = sp->WaitingPassenger();
        if (waiting && waiting != seenWaiting_.get()) {
            seenWaiting_ = waiting;
            seenSince_ = time().time;
            traceNewPassenger(*waiting);
        }
        Passenger* riding = sp->CurrentPassenger();
        if (riding && !wasRiding_) {
            if (riding == seenWaiting_.get())
                eng::log::debug(
                    eng::format("Autopilot: {0:F1} s: picked up {1:F1} s after the passenger appeared",
                                time().time, time().time - seenSince_));
            ++boarded;
            report("boarded passenger " + std::to_string(boarded) + " (" + passengerTypeName(riding->type) +
                   ")");
        }
        wasRiding_ = riding != nullptr;
    }
    const bool arrested = WantedSystem::Instance && WantedSystem::Instance->IsArrested();
    if (arrested && !wasArrested_) {
        ++arrests;
        report("arrested");
    }
    wasArrested_ = arrested;
}

void Autopilot::traceNewPassenger(const Passenger& p) {
    // Where the passenger appeared seen from the car (0 deg ahead, 180 behind) and how fast the
    // car went then: what a fetch costs depends on both.
    const EnterCar* e = player.get();
    const SceneObject* car = e ? e->nearestCar.get() : nullptr;
    const Vec3 at = p.object().position();
    float away = 0.0f, bearing = 0.0f, speed = 0.0f;
    if (car) {
        const Vec3 f = flat(car->forward()), to = flat(at - car->position());
        away = to.length();
        bearing = autopilot::signedAngle(f.x, f.z, to.x, to.z);
        if (const eng::RigidBody* rb = car->getComponent<eng::RigidBody>()) speed = rb->velocity().length();
    }
    eng::log::debug(
        eng::format("Autopilot: {0:F1} s: a passenger appeared {1:F0} m away at {2:F0} deg, for a {3:F0} m "
                    "trip; car at {4:F1} m/s",
                    time().time, away, bearing, Vec3::distance(at, p.Destination()), speed));
}

void Autopilot::setAxes(eng::ScriptedInput& in, float h, float v) {
    // Full throttle is the touch pedal, which pulls harder than the axis; while it is held the
    // car takes no throttle from the axis, so it is let go for anything less (and for reverse).
    gas_.hold(in, world(), v > 0.99f);
    // Only changes are queued: a recorded run stays short and readable.
    if (axesSet_ && std::fabs(h - lastH_) < 0.02f && std::fabs(v - lastV_) < 0.02f) return;
    in.setAxis("Horizontal", h);
    in.setAxis("Vertical", v);
    lastH_ = h;
    lastV_ = v;
    axesSet_ = true;
}

void Autopilot::setKey(eng::ScriptedInput& in, bool& held, Key key, bool on) {
    if (held == on) return;
    if (on)
        in.pressKey(key);
    else
        in.releaseKey(key);
    held = on;
}

void Autopilot::holdSteerButton(eng::ScriptedInput& in, float steer) {
    steerLeft_.hold(in, world(), steer < -0.99f);
    steerRight_.hold(in, world(), steer > 0.99f);
}

void Autopilot::release(eng::ScriptedInput& in) {
    gas_.hold(in, world(), false);
    teleport_.hold(in, world(), false);
    holdSteerButton(in, 0.0f);
    if (axesSet_) {
        in.clearAxis("Horizontal");
        in.clearAxis("Vertical");
        axesSet_ = false;
    }
    setKey(in, brakeHeld_, Key::Space, false);
}

void Autopilot::onFrame() {
    auto* input = world().findSystem<eng::Input>();
    eng::ScriptedInput* in = input ? input->scripted() : nullptr;
    if (!in) {
        status = "no scripted input";
        return;
    }
    watchEvents();
    const float dt = time().deltaTime;
    enterCooldown_ = std::max(0.0f, enterCooldown_ - dt);
    locatorCooldown_ = std::max(0.0f, locatorCooldown_ - dt);
    EnterCar* e = player.get();
    if (!e || wasArrested_ || e->opening) {
        status = e ? "waiting" : "no player";
        release(*in);
        haveRoute_ = false;
        return;
    }
    if (e->driving)
        drive(*in, *e);
    else
        walk(*in, *e);
    traceTimer_ += dt;
    if (traceTimer_ >= 5.0f) {
        traceTimer_ = 0.0f;
        const Vec3 p = e->object().position();
        eng::log::debug(
            eng::format("Autopilot: {4:F1} s: {0} at ({1:F0}, {2:F0}), route {3:F0} m left, {5:F1} m/s, "
                        "aim {6:F0} deg, obstacle {7:F1} m {8}",
                        status, p.x, p.z, haveRoute_ ? route_.remaining() : 0.0f, time().time, lastSpeed_,
                        lastAngle_, lastObstacle_, lastObstacleName_));
    }
}

SceneObject* Autopilot::carToTake(const Vec3& from) const {
    SceneObject* best = nullptr;
    float bestD = kInf;
    for (SceneObject* o : world().findAllWithTag("Car")) {
        if (!o->activeInHierarchy() || o->isTemplate() || o->layer == GameLayers::Police) continue;
        if (o->getComponent<PoliceCarAI>()) continue;
        float d = Vec3::distance(flat(o->position()), flat(from));
        // A player with a car of their own takes it: no crime.
        if (mode == Mode::Taxi && o->getComponent<PlayerOwnedCar>()) d -= 1e6f;
        if (mode == Mode::Crime && offLimits(o)) continue;
        if (d < bestD) {
            bestD = d;
            best = o;
        }
    }
    return best;
}

bool Autopilot::offLimits(const SceneObject* car) const {
    if (!car) return false;
    if (car->getComponent<PlayerOwnedCar>()) return true;
    return std::any_of(stolen_.begin(), stolen_.end(),
                       [car](const eng::Ref<SceneObject>& c) { return c.get() == car; });
}

void Autopilot::walk(eng::ScriptedInput& in, EnterCar& e) {
    haveRoute_ = false;
    rescueLeft_ = backOutLeft_ = 0.0f;
    progress.reset(e.object().position());
    lastSpeed_ = 0.0f;  // the trace shows the car's speed; on foot there is none
    setKey(in, brakeHeld_, Key::Space, false);
    const float dt = time().deltaTime;
    const Vec3 me = e.object().position();
    SceneObject* car = carToTake(me);
    if (!car) {
        status = "waiting for a car";
        setAxes(in, 0.0f, 0.0f);
        return;
    }
    Vec3 to = flat(car->position() - me);
    const float d = to.length();
    if (d < enterReach) {
        status = "entering a car";
        setAxes(in, 0.0f, 0.0f);
        if (enterCooldown_ <= 0.0f) {
            in.tapKey(Key::F);
            enterCooldown_ = 1.0f;
        }
        return;
    }
    status = "walking to a car";
    // Not getting closer: a step to the side around whatever is in the way.
    walkStuck_ = d > lastWalkDistance_ - 0.5f * dt ? walkStuck_ + dt : 0.0f;
    lastWalkDistance_ = d;
    if (walkStuck_ > 1.5f) {
        sidestep_ = 1.0f;
        backSteer_ = rng_.value() < 0.5f ? -1.0f : 1.0f;
        walkStuck_ = 0.0f;
    }
    Vec3 dir = to / d;
    if (sidestep_ > 0.0f) {
        sidestep_ -= dt;
        dir = StreetMap::rightOf(dir) * backSteer_;
    }
    Vec3 camF = Vec3::forward(), camR = Vec3::right();
    if (SceneObject* cam = cameraObject.get()) {
        camF = flat(cam->forward()).normalized();
        camR = flat(cam->right()).normalized();
    }
    float h = Vec3::dot(dir, camR), v = Vec3::dot(dir, camF);
    const float m = std::max({std::fabs(h), std::fabs(v), 1e-3f});
    setAxes(in, h / m, v / m);
}

Vec3 Autopilot::fleeGoal(const Vec3& from) {
    std::vector<Vec3> police;
    if (WantedSystem* w = WantedSystem::Instance.get())
        for (const auto& p : w->_activePoliceCars)
            if (PoliceCarAI* ai = p.get()) police.push_back(ai->object().position());
    Vec3 best = from;
    float bestScore = -kInf;
    for (int i = 0; i < 8 && !streets.empty(); ++i) {
        const auto& s =
            streets.streets[static_cast<size_t>(rng_.range(0, static_cast<int>(streets.streets.size())))];
        const Vec3 a = streets.junctions[static_cast<size_t>(s.a)],
                   b = streets.junctions[static_cast<size_t>(s.b)];
        const Vec3 p = a + (b - a) * rng_.range(0.3f, 0.7f);
        float nearestPolice = 400.0f;
        for (const Vec3& q : police) nearestPolice = std::min(nearestPolice, Vec3::distance(p, q));
        const float score = nearestPolice + std::min(Vec3::distance(p, from), 250.0f);
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    return best;
}

bool Autopilot::farSideAllowed() const {
    // A waiting passenger is in reach from the other half of the street; a destination is not.
    PassengerSpawner* sp = PassengerSpawner::Instance.get();
    return mode == Mode::Taxi && sp && !sp->CurrentPassenger();
}

float Autopilot::reachOf(const Vec3& at, const Vec3& goal) const {
    PassengerSpawner* sp = PassengerSpawner::Instance.get();
    if (mode != Mode::Taxi || !sp) return 0.0f;
    float range = 0.0f;
    if (const Passenger* p = sp->CurrentPassenger())
        range = Vec3::distance(goal, p->Destination()) < 0.1f ? p->destinationRange : 0.0f;
    else if (const Passenger* w = sp->WaitingPassenger())
        range = Vec3::distance(goal, w->object().position()) < 0.1f ? w->pickupRange : 0.0f;
    // The game measures in space, the plan on the ground.
    const float r = range - reachMargin, dy = at.y - goal.y;
    return r > std::fabs(dy) ? std::sqrt(r * r - dy * dy) : 0.0f;
}

bool Autopilot::chooseGoal(EnterCar& e, Vec3& goal) {
    const int wanted = WantedSystem::Instance ? WantedSystem::Instance->wantedLevel : 0;
    if (mode == Mode::Crime) {
        if (wanted <= 0) return false;
        const bool arrived = haveRoute_ && route_.remaining() < 6.0f;
        if (!haveRoute_ || arrived || routeAge_ > fleeReplanSeconds)
            goal = fleeGoal(e.object().position());
        else
            goal = routeGoal_;
        status = "fleeing";
        return true;
    }
    PassengerSpawner* sp = PassengerSpawner::Instance.get();
    if (!sp) return false;
    if (Passenger* p = sp->CurrentPassenger()) {
        cruising_ = false;
        waitingAtJunction_ = false;
        goal = p->Destination();
        status = "to the destination";
        return true;
    }
    Passenger* w = sp->WaitingPassenger();
    if (w && w->currentState == Passenger::State::Waiting && willRide(*w, e.nearestCar.get())) {
        cruising_ = false;
        waitingAtJunction_ = false;
        if (locatorCooldown_ <= 0.0f && located_.get() != w) {
            located_ = w;
            // Asks where the passenger waits, as a player would.
            if (auto* input = world().findSystem<eng::Input>())
                if (eng::ScriptedInput* in = input->scripted()) in->tapKey(Key::G);
            locatorCooldown_ = 6.0f;
        }
        goal = w->object().position();
        status = "to the passenger";
        return true;
    }
    // Nobody to fetch yet: the next passenger appears round where the car is then, so it pulls up
    // short of the next junction and waits there, where every way is open, instead of running away.
    const Vec3 at = e.object().position();
    if (!cruising_) idleSeconds_ = 0.0f;
    idleSeconds_ += time().deltaTime;
    SceneObject* car = e.nearestCar.get();
    if (car && idleSeconds_ < waitAtJunctionSeconds && !w && !streets.empty()) {
        if (!cruising_ || !waitingAtJunction_) waitGoal_ = junctionWaitGoal(*car);
        waitingAtJunction_ = true;
        cruising_ = true;
        goal = waitGoal_;
        status = "pulling in to wait";
        return true;
    }
    // Waited long, or a passenger who will not ride: on round the streets ahead rather than stand
    // in a lane the traffic needs.
    if (waitingAtJunction_) haveRoute_ = false;
    waitingAtJunction_ = false;
    const bool cruising = haveRoute_ && cruising_ && route_.remaining() > cruiseRenewMetres;
    goal = cruising ? routeGoal_ : cruiseGoal(at, e.nearestCar ? e.nearestCar->forward() : Vec3::forward());
    cruising_ = true;
    status = "cruising for a passenger";
    return true;
}

Vec3 Autopilot::junctionWaitGoal(SceneObject& car) {
    const eng::RigidBody* rb = car.getComponent<eng::RigidBody>();
    const float speed = rb ? rb->velocity().length() : 0.0f;
    StreetMap::Leg leg = streets.nearestLeg(car.position(), car.forward());
    // Short of the junction ahead if the car can still stop there gently, else of the one after.
    const float stopBefore = streets.junctionHalf + 2.0f;
    const float need = speed * speed / (2.0f * 4.0f) + 3.0f;
    const bool tooClose = streets.along(leg, car.position()) + need > streets.length(leg) - stopBefore;
    // Where the traffic drives the car's way, standing holds it up and queues it round the car:
    // rather into a street beyond where it does not.
    if (tooClose || streets.carriesTraffic(leg)) {
        const StreetMap::Leg on = streets.quietLegAfter(leg);
        if (tooClose || on.street >= 0) leg = on.street >= 0 ? on : streets.straightOn(leg);
    }
    const Vec3 lane = streets.lanePoint(leg, streets.length(leg) - stopBefore);
    // The kerb beside that lane point: the stop is planned in the lane with the kerb on the right.
    return lane + StreetMap::rightOf(streets.direction(leg)) * (streets.junctionHalf - streets.laneOffset);
}

Vec3 Autopilot::cruiseGoal(const Vec3& from, const Vec3& heading) {
    // A street middle a block or two away, ahead of the car where there is one.
    Vec3 best = from;
    float bestScore = -kInf;
    for (int i = 0; i < 8 && !streets.empty(); ++i) {
        const auto& s =
            streets.streets[static_cast<size_t>(rng_.range(0, static_cast<int>(streets.streets.size())))];
        const Vec3 p =
            (streets.junctions[static_cast<size_t>(s.a)] + streets.junctions[static_cast<size_t>(s.b)]) *
            0.5f;
        const Vec3 to = flat(p - from);
        const float d = to.length();
        const float score = Vec3::dot(to, flat(heading).normalized()) - std::fabs(d - 150.0f);
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    return best;
}

void Autopilot::gatherMovers() {
    // What moves in the city (cars, figures), gathered once a second and read where it is now.
    // Positions only: a physics query of the bot's own would change what the world's queries
    // answer later (the moving hierarchy is refitted when asked), so a replay without the bot
    // would part from the run.
    obstacleListAge_ -= time().deltaTime;
    if (obstacleListAge_ > 0.0f) return;
    obstacleListAge_ = 1.0f;
    movers_.clear();
    for (SceneObject* o : world().findAllWithTag("Car")) movers_.emplace_back(o);
    // Figures that can stand in the road: not a seated driver or a rider (no collider while in a
    // car), not a passenger (at the kerb, in the car, or stepping out of it).
    for (SceneObject* o : world().findAllWithTag("npc")) {
        const eng::Collider* body = o->getComponent<eng::Collider>();
        if (body && body->enabled() && !o->root().getComponent<Passenger>()) movers_.emplace_back(o);
    }
}

Autopilot::Sighting Autopilot::nearestInBand(SceneObject& car, const Vec3& along, float lateral, float from,
                                             float to) const {
    Sighting best;
    const Vec3 pos = flat(car.position());
    const Vec3 side = StreetMap::rightOf(along);
    for (const eng::Ref<SceneObject>& m : movers_) {
        SceneObject* o = m.get();
        if (!o || o == &car || !o->activeInHierarchy() || o->isChildOf(&car)) continue;
        const Vec3 rel = flat(o->position()) - pos;
        const float ahead = Vec3::dot(rel, along);
        if (ahead <= from || ahead > to || ahead >= best.distance) continue;
        // Half widths of both and a little room: a car in the lane beside does not count.
        const float reach = o->compareTag("Car") ? 2.0f : 1.4f;
        if (std::fabs(Vec3::dot(rel, side) - lateral) < reach) best = {ahead, o};
    }
    return best;
}

Autopilot::Sighting Autopilot::obstacleAhead(SceneObject& car, const Vec3& aim) {
    gatherMovers();
    Vec3 dir = flat(aim - car.position());
    if (dir.sqrLength() < 1e-4f) return {};
    const eng::RigidBody* own = car.getComponent<eng::RigidBody>();
    const float range = 8.0f + 2.0f * (own ? own->velocity().length() : 0.0f);
    // Level with the car's own middle is beside it, not in its way.
    return nearestInBand(car, dir.normalized(), 0.0f, kBesideMetres, range);
}

void Autopilot::drive(eng::ScriptedInput& in, EnterCar& e) {
    SceneObject* car = e.nearestCar.get();
    if (!car) {
        release(in);
        return;
    }
    if (!turning_) holdSteerButton(in, 0.0f);
    const float dt = time().deltaTime;
    const int wanted = WantedSystem::Instance ? WantedSystem::Instance->wantedLevel : 0;
    if (mode == Mode::Crime) {
        freeSeconds_ = wanted > 0 ? 0.0f : freeSeconds_ + dt;
        // Not wanted in a car that is no crime to drive (its own, or one stolen before the last
        // escape): out of it, on to a car it can steal.
        if (offLimits(car) && freeSeconds_ > 5.0f) {
            const eng::RigidBody* rb = car->getComponent<eng::RigidBody>();
            setAxes(in, 0.0f, 0.0f);
            setKey(in, brakeHeld_, Key::Space, true);
            if (rb && rb->velocity().length() < EnterCar::MaxExitSpeed * 0.5f && enterCooldown_ <= 0.0f) {
                setKey(in, brakeHeld_, Key::Space, false);
                in.tapKey(Key::F);
                enterCooldown_ = 1.5f;
                freeSeconds_ = 0.0f;
            }
            status = "leaving the car";
            return;
        }
    }
    Vec3 goal;
    if (!chooseGoal(e, goal)) {
        if (mode == Mode::Crime)
            status = "looking for trouble";
        else
            status = "waiting for a passenger";
        haveRoute_ = false;
        progress.reset(car->position());
        setAxes(in, 0.0f, 0.0f);
        setKey(in, brakeHeld_, Key::Space, true);
        return;
    }
    routeAge_ += dt;
    turnAboutCooldown_ = std::max(0.0f, turnAboutCooldown_ - dt);
    const eng::RigidBody* rb = car->getComponent<eng::RigidBody>();
    const float speed = rb ? Vec3::dot(rb->velocity(), car->forward()) : 0.0f;
    if (rescueLeft_ <= 0.0f && progress.update(car->position(), wantsToMove(*car, goal), dt)) {
        // Cars locked together ahead free themselves only once nobody is near to see it: the first
        // time here it leaves them; back at the same knot it has the car put back on the road.
        const Vec3 at = car->position();
        const bool sameKnot =
            time().time - leftJamAt_ < 60.0f && Vec3::distance(flat(at), flat(leftJamFrom_)) < 40.0f;
        if (heldByCar_ && !turning_ && backOutLeft_ <= 0.0f && !sameKnot)
            leaveJam(*car);
        else
            startRescue(*car);
    }
    if (rescueLeft_ > 0.0f) {
        rescue(in, *car);
        return;
    }
    if (backOutLeft_ > 0.0f) {
        backOut(in, *car, speed);
        return;
    }
    if (turning_) {
        turnAbout(in, *car, speed);
        return;
    }
    if (haveRoute_) route_.update(car->position());
    // A long way round planned when the car could not turn about may be cut short now it can.
    const bool mayTurnNow = haveRoute_ && routeAge_ > 2.0f && route_.remaining() > turnAboutMetres + 50.0f &&
                            canTurnAbout(*car, speed);
    if (!haveRoute_ || Vec3::distance(goal, routeGoal_) > 3.0f || route_.offset() > replanOffset ||
        mayTurnNow) {
        if (!planRoute(*car, goal, speed)) {
            status = "no way there";
            setAxes(in, 0.0f, 0.0f);
            setKey(in, brakeHeld_, Key::Space, true);
            return;
        }
        if (turning_) return;
    }
    // Pulled in short of the junction: stand there until a passenger shows.
    if (waitingAtJunction_ && route_.remaining() < 3.0f && std::fabs(speed) < 1.5f) {
        status = "waiting for a passenger";
        lastSpeed_ = speed;
        setAxes(in, 0.0f, 0.0f);
        setKey(in, brakeHeld_, Key::Space, true);
        return;
    }
    // At the end of the lane, slow, and still out of reach (a point past a junction's centre, a
    // lane blocked at the stop): straight toward the point itself, slowly, rather than round the
    // block to the same stop again.
    const bool atEnd = route_.remaining() < 2.0f && std::fabs(speed) < 3.0f;
    atEndSeconds_ = atEnd ? atEndSeconds_ + dt : 0.0f;
    const float reach =
        std::max(reachOf(car->position(), goal), mode == Mode::Taxi && farSideAllowed() ? 6.0f : 3.5f);
    const Vec3 off = flat(car->position() - goal);
    if (atEndSeconds_ > 0.25f && off.length() > reach && mode == Mode::Taxi) {
        route_ = RouteFollower({car->position(), goal + off.normalized() * (reach - 1.0f)});
        route_.update(car->position());
        atEndSeconds_ = 0.0f;
        status = "closing in";
    }
    steerAlongRoute(in, *car, speed);
}

bool Autopilot::wantsToMove(SceneObject& car, const Vec3& goal) const {
    if (waitingAtJunction_ && haveRoute_ && route_.remaining() < 3.0f) return false;
    // At its stop it may stand while a ride begins or ends.
    return Vec3::distance(flat(car.position()), flat(goal)) > 10.0f;
}

void Autopilot::leaveJam(SceneObject& car) {
    leftJamAt_ = time().time;
    leftJamFrom_ = car.position();
    ++jamsLeft;
    eng::log::debug(eng::format(
        "Autopilot: {0:F1} s: got nowhere at ({1:F0}, {2:F0}) for {3:F0} s behind {4}, backing out",
        time().time, car.position().x, car.position().z, progress.seconds, lastObstacleName_));
    markBlocked(car);
    backingOff_ = 0.0f;
    overtaking_ = 0.0f;
    passing_.reset();
    heldBackOffs_ = jamBackOuts_ = 0;
    progress.reset(car.position());
    turning_ = false;
    backOutLeft_ = backOutSeconds;
    backOutStall_ = 0.0f;
}

void Autopilot::backOut(eng::ScriptedInput& in, SceneObject& car, float speed) {
    status = "backing out of a jam";
    const float dt = time().deltaTime;
    backOutLeft_ -= dt;
    lastSpeed_ = speed;
    // Blocked behind too (a queue, a kerb): as far as it got is where it stops.
    backOutStall_ =
        std::fabs(speed) < 0.5f && backOutLeft_ < backOutSeconds - 1.0f ? backOutStall_ + dt : 0.0f;
    const bool away = Vec3::distance(flat(car.position()), flat(leftJamFrom_)) > backOutMetres;
    if (away || backOutLeft_ <= 0.0f || backOutStall_ > 1.0f) {
        backOutLeft_ = 0.0f;
        haveRoute_ = false;
        standing_ = heldUp_ = 0.0f;
        progress.reset(car.position());
        eng::log::debug(eng::format("Autopilot: {0:F1} s: backed out {1:F0} m", time().time,
                                    Vec3::distance(flat(car.position()), flat(leftJamFrom_))));
        return;
    }
    setKey(in, brakeHeld_, Key::Space, false);
    setAxes(in, 0.0f, speed > -backOutSpeed ? -1.0f : 0.0f);
}

void Autopilot::startRescue(SceneObject& car) {
    rescueLeft_ = rescueSeconds;
    rescueFrom_ = rescueLast_ = car.position();
    tapCooldown_ = 0.0f;
    ++rescues;
    turning_ = false;
    backingOff_ = 0.0f;
    overtaking_ = 0.0f;
    passing_.reset();
    eng::log::debug(
        eng::format("Autopilot: {0:F1} s: got nowhere at ({1:F0}, {2:F0}) for {3:F0} s, freeing the car",
                    time().time, car.position().x, car.position().z, progress.seconds));
}

void Autopilot::rescue(eng::ScriptedInput& in, SceneObject& car) {
    status = "freeing the car";
    const float dt = time().deltaTime;
    rescueLeft_ -= dt;
    tapCooldown_ = std::max(0.0f, tapCooldown_ - dt);
    // The rescue's spot may be a car's length away: a jump in one frame tells it from a shove.
    const bool jumped = Vec3::distance(car.position(), rescueLast_) > 1.0f;
    rescueLast_ = car.position();
    const bool moved = jumped || Vec3::distance(flat(car.position()), flat(rescueFrom_)) > 3.0f;
    if (moved || rescueLeft_ <= 0.0f) {
        rescueLeft_ = 0.0f;
        teleport_.hold(in, world(), false);
        setKey(in, brakeHeld_, Key::Space, false);
        haveRoute_ = false;
        heldBackOffs_ = jamBackOuts_ = 0;
        standing_ = heldUp_ = 0.0f;
        progress.reset(car.position());
        eng::log::debug(eng::format("Autopilot: {0:F1} s: {1} at ({2:F0}, {3:F0})", time().time,
                                    moved ? std::string("back on the road") : std::string("still stuck"),
                                    car.position().x, car.position().z));
        return;
    }
    lastSpeed_ = 0.0f;
    // Gas against the brake: the car stands under throttle, which its own stuck rule counts, and
    // puts it on the nearest free road spot without it ramming whatever holds it up.
    holdSteerButton(in, 0.0f);
    setKey(in, brakeHeld_, Key::Space, true);
    setAxes(in, 0.0f, 1.0f);
    // The HUD offers the teleport while the car counts as stuck and found no free spot itself.
    if (teleport_.held()) {
        teleport_.hold(in, world(), false);
    } else if (tapCooldown_ <= 0.0f) {
        teleport_.hold(in, world(), true);
        if (teleport_.held()) tapCooldown_ = 0.5f;
    }
}

bool Autopilot::planRoute(SceneObject& car, const Vec3& goal, float speed) {
    const bool canTurn = canTurnAbout(car, speed);
    // From speed the car runs on while it brakes and has that way to come back: v^2 / 2a each way.
    const float runOn = speed * speed / speeds.deceleration;
    streets.turnAboutPenalty = canTurn ? turnAboutMetres + runOn : kInf;
    streets.turnPenalty = turnMetres;
    const float now = time().time;
    std::erase_if(blocked_, [now](const BlockedLeg& b) { return b.until <= now; });
    streets.clearPenalties();
    for (const BlockedLeg& b : blocked_) streets.penalize(b.leg, blockedStreetMetres);
    // Stops as soon as the passenger or the destination is in reach, however the car halts.
    streets.stopReach = reachOf(car.position(), goal);
    streets.stopSlack = speeds.stopMargin;
    route_ = RouteFollower(streets.plan(car.position(), car.forward(), goal, farSideAllowed()));
    route_.update(car.position());
    routeGoal_ = goal;
    routeAge_ = 0.0f;
    haveRoute_ = !route_.empty();
    if (!haveRoute_) return false;
    const std::vector<Vec3>& pts = route_.points();
    const Vec3 first = flat(pts[1] - pts[0]);
    if (canTurn && first.sqrLength() > 1e-4f &&
        Vec3::dot(first.normalized(), flat(car.forward()).normalized()) < -0.7f)
        startTurnAbout(car);
    return true;
}

void Autopilot::startTurnAbout(SceneObject& car) {
    const StreetMap::Leg leg = streets.nearestLeg(car.position(), car.forward());
    if (leg.street < 0) return;
    turn_ = TurnAbout(streets.junctions[static_cast<size_t>(leg.from)], streets.direction(leg),
                      streets.junctionHalf);
    turning_ = true;
    ++turnAbouts;
    const eng::RigidBody* rb = car.getComponent<eng::RigidBody>();
    eng::log::debug(eng::format("Autopilot: {0:F1} s: turning about at ({1:F0}, {2:F0}) from {3:F1} m/s",
                                time().time, car.position().x, car.position().z,
                                rb ? rb->velocity().length() : 0.0f));
}

bool Autopilot::canTurnAbout(SceneObject& car, float speed) {
    // Worth it only where the car can do it now: not fast, no other car close by.
    return mode == Mode::Taxi && turnAboutCooldown_ <= 0.0f && std::fabs(speed) < 20.0f &&
           !carWithin(car, turnAboutClearMetres);
}

bool Autopilot::carWithin(SceneObject& car, float metres) {
    gatherMovers();
    const Vec3 fwd = flat(car.forward()).normalized(), side = StreetMap::rightOf(fwd);
    for (const eng::Ref<SceneObject>& m : movers_) {
        SceneObject* o = m.get();
        if (!o || o == &car || !o->compareTag("Car") || !o->activeInHierarchy()) continue;
        const Vec3 rel = flat(o->position() - car.position());
        // The turn sweeps left and back: a car ahead in the lane, clear of the bumper, is no bother.
        const bool aheadInLane = Vec3::dot(rel, fwd) > 5.0f && std::fabs(Vec3::dot(rel, side)) < 1.5f;
        if (!aheadInLane && rel.length() < metres) return true;
    }
    return false;
}

void Autopilot::markBlocked(SceneObject& car) {
    const StreetMap::Leg leg = streets.nearestLeg(car.position(), car.forward());
    if (leg.street < 0) return;
    const float until = time().time + blockedStreetSeconds;
    blocked_.push_back({leg, until});
    // Held up at the mouth of a junction: the jam is in the junction, so every way into it waits.
    const Vec3 mouth = streets.junctions[static_cast<size_t>(leg.to)];
    if (Vec3::distance(flat(car.position()), flat(mouth)) < streets.junctionHalf + jamReachMetres)
        for (const StreetMap::Leg& in : streets.legsInto(leg.to))
            if (in.street != leg.street) blocked_.push_back({in, until});
}

void Autopilot::turnAbout(eng::ScriptedInput& in, SceneObject& car, float speed) {
    status = "turning about";
    const char* before = turn_.phase();
    const TurnAbout::Controls c = turn_.step(car.position(), car.forward(), speed, time().deltaTime);
    lastSpeed_ = speed;
    // Each phase in the trace, with where it began: what a turn's seconds went on.
    if (std::strcmp(before, turn_.phase()) != 0)
        eng::log::debug(
            eng::format("Autopilot: {0:F1} s: turn about {1} at ({2:F1}, {3:F1}), {4:F1} m/s, heading {5:F0}",
                        time().time, std::string(turn_.phase()), car.position().x, car.position().z, speed,
                        std::atan2(car.forward().x, car.forward().z) * eng::kRad2Deg));
    if (c.done || c.failed) {
        holdSteerButton(in, 0.0f);
        eng::log::debug(eng::format("Autopilot: {0:F1} s: turn about {1}", time().time,
                                    c.done ? std::string("done") : std::string("given up")));
        turning_ = false;
        haveRoute_ = false;
        // A turn that got nowhere is not tried again at once, nor one straight back after a turn.
        turnAboutCooldown_ = c.failed ? 15.0f : 8.0f;
        return;
    }
    setKey(in, brakeHeld_, Key::Space, c.brake);
    setAxes(in, c.steer, c.brake ? 0.0f : c.throttle);
    // The arrow held with the key doubles the lock: the car comes round in little more than the
    // street's width, with at most a short shunt back.
    holdSteerButton(in, c.steer);
}

void Autopilot::steerAlongRoute(eng::ScriptedInput& in, SceneObject& car, float speed) {
    const float dt = time().deltaTime;
    const Vec3 pos = car.position();
    const Vec3 fwd = flat(car.forward());
    const float lookAhead = autopilot::lookAhead(speed);
    const Vec3 laneAim = route_.pointAhead(lookAhead);
    Vec3 along = flat(route_.pointAhead(lookAhead + 1.0f) - laneAim);
    along = along.sqrLength() > 1e-6f ? along.normalized() : fwd;
    // The other lane's line, metres right of the car (the car may be between the two).
    const float otherLane =
        -2.0f * streets.laneOffset - Vec3::dot(flat(pos - laneAim), StreetMap::rightOf(along));
    const bool fleeing = mode == Mode::Crime;
    const float toStop = fleeing ? kInf : route_.remaining();
    const float toTurn = route_.distanceToTurn(150.0f, 35.0f);
    if (overtaking_ > 0.0f) updateOvertake(car, along, otherLane, speed, toTurn, toStop);
    // Overtaking: the same line, one lane over to the left.
    const Vec3 aim =
        overtaking_ > 0.0f ? laneAim - StreetMap::rightOf(along) * (2.0f * streets.laneOffset) : laneAim;
    const float angle = autopilot::signedAngle(fwd.x, fwd.z, aim.x - pos.x, aim.z - pos.z);
    if (backingOff_ > 0.0f) {
        backingOff_ -= dt;
        setKey(in, brakeHeld_, Key::Space, false);
        setAxes(in, backSteer_, -1.0f);
        // Backed off from the same hold-up again: the street is blocked (a queue that waits for
        // the car, a wreck); turn about and leave it, and do not turn back into it at once.
        if (backingOff_ <= 0.0f && heldBackOffs_ >= blockedBackOffs && mode == Mode::Taxi) {
            const bool clear = !carWithin(car, turnAboutClearMetres);
            // Boxed in by a jam that does not clear: back out of it further before turning about,
            // and at last turn about among the cars anyway rather than wait on it for minutes.
            if (!clear && jamBackOuts_ < jamBackOutTries) {
                ++jamBackOuts_;
                backingOff_ = backOffSeconds * 1.5f;
                backSteer_ = 0.0f;
                return;
            }
            jamBackOuts_ = 0;
            heldBackOffs_ = 0;
            turnAboutCooldown_ = 30.0f;
            startTurnAbout(car);
        } else if (backingOff_ <= 0.0f && heldBackOffs_ > 0) {
            // A fresh plan that weighs the hold-up: round the block, or about, if that is quicker.
            haveRoute_ = false;
        }
        return;
    }
    if (std::fabs(speed) > 5.0f) heldBackOffs_ = jamBackOuts_ = 0;
    lastObstacleName_.clear();
    const Sighting obstacle = ignoreObstacles_ > 0.0f ? Sighting{} : obstacleAhead(car, aim);
    const float toObstacle = obstacle.distance;
    if (obstacle.what) lastObstacleName_ = obstacle.what->root().name;
    heldByCar_ = obstacle.what && obstacle.what->compareTag("Car") && toObstacle < 10.0f;
    lastAngle_ = angle;
    lastObstacle_ = toObstacle;
    lastSpeed_ = speed;
    ignoreObstacles_ = std::max(0.0f, ignoreObstacles_ - dt);
    const float free = autopilot::targetSpeed(speeds, toTurn, toStop, kInf);
    float target = autopilot::targetSpeed(speeds, toTurn, toStop, toObstacle);
    // Held up by a car in the lane with a straight ahead: round it in the other lane (the loop
    // drives its streets one way, so that lane has no traffic but the police), once it is seen
    // clear far enough for the pass and whatever may come the other way.
    const bool heldUp = overtaking_ <= 0.0f && obstacle.what && obstacle.what->compareTag("Car") &&
                        target < free - 2.0f && speed < free - 2.0f;
    heldUp_ = heldUp ? heldUp_ + dt : 0.0f;
    // Standing behind a car that does not move (a queue at a corner, a car stuck across the
    // lane): round it slowly even near a turn.
    const bool queued = heldUp_ > queuedSeconds && std::fabs(speed) < 1.0f;
    const float room = queued ? 12.0f : overtakeMetres;
    if (heldUp_ > overtakeAfterSeconds && toTurn > room && toStop > room + 8.0f &&
        !nearestInBand(car, along, otherLane, -10.0f, queued ? 40.0f : overtakeClearMetres).what) {
        overtaking_ = overtakeMaxMetres;
        passingSlowly_ = queued;
        passing_ = obstacle.what;
        heldUp_ = 0.0f;
        ++overtakes;
        return;
    }
    if (overtaking_ > 0.0f && passingSlowly_) target = std::min(target, 7.0f);
    if (std::fabs(angle) > 60.0f) target = std::min(target, 4.0f);
    // Wanting to move yet standing (a wall, a car across the lane, the aim behind): back off
    // with the wheel the other way, then try again; held up by an obstacle for long, push past it.
    const bool blocked = toObstacle < kInf;
    // Creeping to and fro behind a hold-up counts as standing too.
    standing_ =
        (target > 1.5f || blocked) && std::fabs(speed) < (blocked ? 1.5f : 0.5f) ? standing_ + dt : 0.0f;
    // Rolling past the end of the route is for closing in to settle, not a plan round the block.
    const bool aimBehind = std::fabs(angle) > 110.0f && std::fabs(speed) < 2.0f && atEndSeconds_ <= 0.0f;
    // The way on behind the car (past a stop, round after a back-off): a fresh plan from where it
    // stands first, which may turn it about; reversing blindly only when that does not help.
    if (aimBehind && routeAge_ > 1.0f) {
        haveRoute_ = false;
        return;
    }
    if (standing_ > (blocked ? blockedSeconds : stuckSeconds) || aimBehind) {
        if (blocked && !aimBehind) {
            ignoreObstacles_ = 3.0f;
            ++heldBackOffs_;
            if (obstacle.what && obstacle.what->compareTag("Car")) markBlocked(car);
        }
        backingOff_ = backOffSeconds;
        backSteer_ = angle > 0.0f ? -1.0f : 1.0f;
        standing_ = 0.0f;
        overtaking_ = 0.0f;
        ++backOffs;
        status = "backing off";
        eng::log::debug(eng::format("Autopilot: {0:F1} s: backing off at ({1:F0}, {2:F0}), {3}", time().time,
                                    pos.x, pos.z,
                                    aimBehind ? std::string("the way on is behind")
                                    : blocked ? "held up by " + lastObstacleName_
                                              : std::string("not moving")));
    }
    const bool arriving = autopilot::stopHolds(speeds, toTurn, toStop, toObstacle);
    const autopilot::Pedals p = autopilot::pedals(speed, target, arriving ? speeds.stopSlack : 1.5f);
    setKey(in, brakeHeld_, Key::Space, p.brake);
    setAxes(in, autopilot::steering(angle), p.brake ? 0.0f : p.throttle);
}

void Autopilot::updateOvertake(SceneObject& car, const Vec3& along, float otherLane, float speed,
                               float toTurn, float toStop) {
    overtaking_ -= std::fabs(speed) * time().deltaTime;
    // Back in once the car passed is well behind, before a turn or the stop, or when something
    // comes the other way (the car in the lane is then an obstacle again, to brake behind).
    SceneObject* passed = passing_.get();
    const bool behind =
        !passed || Vec3::dot(flat(passed->position() - car.position()), along) < -overtakeMergeGap;
    const float closing = std::max(speed, 0.0f) * 3.0f + 25.0f;
    const bool oncoming = nearestInBand(car, along, otherLane, kBesideMetres, closing).what != nullptr;
    const float turnRoom = passingSlowly_ ? 3.0f : 25.0f, stopRoom = passingSlowly_ ? 8.0f : 30.0f;
    if (behind || oncoming || toTurn < turnRoom || toStop < stopRoom) {
        overtaking_ = 0.0f;
        passing_.reset();
    }
}

}  // namespace taxi
