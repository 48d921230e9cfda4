// A bot that plays the city as a player would, only through the input layer (the scripted backend:
// keys and axes), while it reads the world to decide. Taxi mode: walks to the player's own car (or,
// without one, steals the nearest), asks the locator, drives along the streets in its lane to the
// waiting passenger, stops beside it, drives to the destination and stops there. Crime mode: steals
// a car and flees the police, and steals the next one once it is free again. Frees itself when its
// car is stuck: backs off, and when it still gets nowhere backs out of a knot of cars or has the car
// put back on the road; passes slower cars in the other lane when it is clear; turns about in the street
// where the way round the block is much longer; after a delivery waits short of a junction for the
// next passenger, and cruises on when none comes. Writes one log line per event: boarded, delivered
// with the fare, crime, arrest and escape.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/autopilot/AutopilotRules.h"
#include "game/autopilot/ProgressWatch.h"
#include "game/autopilot/RouteFollower.h"
#include "game/autopilot/StreetMap.h"
#include "game/autopilot/TouchButton.h"
#include "game/autopilot/TurnAbout.h"
#include "game/signals/GameSignals.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class EnterCar;
class Passenger;

class Autopilot : public eng::Behaviour {
public:
    enum class Mode { Taxi, Crime };
    // Names the program's --autopilot takes: "taxi" (also the empty name) and "crime".
    static bool ModeFromName(const std::string& name, Mode& out);

    // --- settings ---
    Mode mode = Mode::Taxi;
    StreetMap streets;
    eng::Ref<EnterCar> player;
    eng::Ref<eng::SceneObject> cameraObject;  // the on-foot axes are read relative to its view
    autopilot::SpeedPlan speeds;
    float enterReach = 5.0f;      // metres from a car at which it presses the enter key
    float replanOffset = 9.0f;    // metres off the route after which it plans again
    float reachMargin = 0.3f;     // metres inside the reach of a passenger or destination it stops
    float stuckSeconds = 2.0f;    // wanting to move yet standing this long: it backs off
    float blockedSeconds = 3.0f;  // held up by something ahead this long: it backs off and pushes past
    float backOffSeconds = 1.2f;
    float overtakeAfterSeconds = 0.5f;  // held up this long behind a car in the lane: round it
    float overtakeMetres = 40.0f;       // straight needed ahead for a pass
    float overtakeClearMetres = 90.0f;  // the other lane seen empty this far ahead to start one
    float overtakeMaxMetres = 150.0f;
    float overtakeMergeGap = 7.0f;  // metres the passed car is behind when it goes back in
    float queuedSeconds = 3.0f;     // standing behind a car this long: round it even near a turn
    float fleeReplanSeconds = 8.0f;
    // What a turn about costs in the route search, as distance (it takes about three seconds), and
    // the room round the car, free of other cars, it wants for one.
    float turnAboutMetres = 50.0f;
    float turnAboutClearMetres = 15.0f;
    // What a corner costs in the route search, as distance: slowing for it and speeding up again.
    float turnMetres = 80.0f;
    int jamBackOutTries = 2;  // boxed in by cars after those back-offs: backs out this often, then turns
    int blockedBackOffs = 2;  // backed off this often from a hold-up, slow all the while: turn about
    // A street it backed off from a hold-up in costs this much more in its plans for a while, so
    // it goes round rather than waits for a queue that may be waiting for it.
    float blockedStreetMetres = 400.0f;
    float blockedStreetSeconds = 60.0f;
    float jamReachMetres = 15.0f;     // held up this near a junction: every street into it counts blocked
    float cruiseRenewMetres = 40.0f;  // cruising without a passenger: a new goal this short of the old
    // After a delivery it waits short of a junction this long for the next passenger, then cruises.
    float waitAtJunctionSeconds = 20.0f;
    // Got nowhere for long although it wants to move (a jam that does not clear, a wedge, back-offs
    // on the spot). Behind a car standing close ahead it backs straight out, out of the sight of the
    // cars locked together there, which free themselves only where no player sees them. Otherwise,
    // or back at the same knot, it lets the car's own rescue put it back on the road: the gas and
    // the brake held together until the car jumps, for at most rescueSeconds, and the HUD's
    // teleport button tapped while that shows.
    ProgressWatch progress;
    float rescueSeconds = 8.0f;
    float backOutMetres = 85.0f;
    float backOutSpeed = 9.0f;
    float backOutSeconds = 14.0f;

    // --- what happened ---
    int boarded = 0;
    int delivered = 0;
    int fares = 0;            // coins earned by deliveries
    int crimes = 0;           // its own: thefts, shots, ramming the police
    int passengerAlerts = 0;  // police alerted by a suspicious passenger it carried
    int arrests = 0;
    int escapes = 0;
    int overtakes = 0;
    int backOffs = 0;  // times it reversed out of being stuck
    int turnAbouts = 0;
    int rescues = 0;              // times it had the car put back on the road
    int jamsLeft = 0;             // times it turned away from cars locked together ahead
    std::string status = "idle";  // for developers: what it is doing now

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    // One line of what happened in the run.
    void onAppQuit() override;

private:
    void report(const std::string& line);
    void watchEvents();
    void traceNewPassenger(const Passenger& p);
    void release(eng::ScriptedInput& in);
    void walk(eng::ScriptedInput& in, EnterCar& e);
    void drive(eng::ScriptedInput& in, EnterCar& e);
    // Where the car should go now and whether it should stop there; false: stand still.
    bool chooseGoal(EnterCar& e, eng::Vec3& goal);
    void steerAlongRoute(eng::ScriptedInput& in, eng::SceneObject& car, float speed);
    bool farSideAllowed() const;
    // How near (metres, on the ground) the car at `at` must come to `goal` for the passenger to
    // board or the ride to end there; 0 for any other goal.
    float reachOf(const eng::Vec3& at, const eng::Vec3& goal) const;
    struct Sighting {
        float distance = std::numeric_limits<float>::infinity();
        eng::SceneObject* what = nullptr;
    };
    void gatherMovers();
    // The nearest mover from `from` to `to` metres ahead of the car along `along` (unit) whose
    // centre is near the line `lateral` metres right of the car.
    Sighting nearestInBand(eng::SceneObject& car, const eng::Vec3& along, float lateral, float from,
                           float to) const;
    Sighting obstacleAhead(eng::SceneObject& car, const eng::Vec3& aim);
    void updateOvertake(eng::SceneObject& car, const eng::Vec3& along, float otherLane, float speed,
                        float toTurn, float toStop);
    eng::SceneObject* carToTake(const eng::Vec3& from) const;
    // Crime mode: its own car, or one it stole already; stealing it again is no new crime.
    bool offLimits(const eng::SceneObject* car) const;
    eng::Vec3 fleeGoal(const eng::Vec3& from);
    // A route to the goal; false: no way there. May start a turn about.
    bool planRoute(eng::SceneObject& car, const eng::Vec3& goal, float speed);
    bool canTurnAbout(eng::SceneObject& car, float speed);
    // Another car this near, but for those ahead in the car's own lane (a queue it is held up by).
    bool carWithin(eng::SceneObject& car, float metres);
    void markBlocked(eng::SceneObject& car);
    void startTurnAbout(eng::SceneObject& car);
    void turnAbout(eng::ScriptedInput& in, eng::SceneObject& car, float speed);
    eng::Vec3 cruiseGoal(const eng::Vec3& from, const eng::Vec3& heading);
    // The kerb short of the next junction the car can stop at.
    eng::Vec3 junctionWaitGoal(eng::SceneObject& car);
    // Whether the car should be getting somewhere now: not while it waits on purpose, nor at its stop.
    bool wantsToMove(eng::SceneObject& car, const eng::Vec3& goal) const;
    void leaveJam(eng::SceneObject& car);
    void backOut(eng::ScriptedInput& in, eng::SceneObject& car, float speed);
    void startRescue(eng::SceneObject& car);
    void rescue(eng::ScriptedInput& in, eng::SceneObject& car);
    void setAxes(eng::ScriptedInput& in, float horizontal, float vertical);
    // Holds the on-screen arrow the wheel turns to at full lock (-1 or 1), else neither.
    void holdSteerButton(eng::ScriptedInput& in, float steer);
    void setKey(eng::ScriptedInput& in, bool& held, eng::Key key, bool on);

    SignalSubscriptions subs_;
    eng::Random rng_;
    RouteFollower route_;
    eng::Vec3 routeGoal_{};
    bool haveRoute_ = false;
    float routeAge_ = 0.0f;
    float standing_ = 0.0f;    // seconds wanting to move without moving
    float backingOff_ = 0.0f;  // seconds of reversing left
    float backSteer_ = 0.0f;
    float enterCooldown_ = 0.0f;
    float walkStuck_ = 0.0f;
    float sidestep_ = 0.0f;
    float lastWalkDistance_ = 0.0f;
    float locatorCooldown_ = 0.0f;
    float freeSeconds_ = 0.0f;  // crime mode: seconds driving with no stars
    std::vector<eng::Ref<eng::SceneObject>> stolen_;
    float ignoreObstacles_ = 0.0f;
    float traceTimer_ = 0.0f;
    std::vector<eng::Ref<eng::SceneObject>> movers_;
    float obstacleListAge_ = 0.0f;
    float heldUp_ = 0.0f;
    float overtaking_ = 0.0f;  // metres of overtaking left
    eng::Ref<eng::SceneObject> passing_;
    bool passingSlowly_ = false;
    float atEndSeconds_ = 0.0f;
    float lastAngle_ = 0.0f, lastObstacle_ = 0.0f, lastSpeed_ = 0.0f;
    std::string lastObstacleName_;
    bool brakeHeld_ = false;
    bool cruising_ = false;
    bool waitingAtJunction_ = false;
    float idleSeconds_ = 0.0f;  // with no passenger to fetch or carry
    eng::Vec3 waitGoal_{};
    bool turning_ = false;
    TurnAbout turn_;
    float turnAboutCooldown_ = 0.0f;
    int heldBackOffs_ = 0;
    int jamBackOuts_ = 0;
    struct BlockedLeg {
        StreetMap::Leg leg;
        float until = 0.0f;
    };
    std::vector<BlockedLeg> blocked_;
    eng::Ref<Passenger> located_;  // the waiting passenger the locator was last asked for
    bool wasRiding_ = false;
    eng::Ref<Passenger> seenWaiting_;  // the last waiting passenger seen, and when it appeared
    float seenSince_ = 0.0f;
    bool wasArrested_ = false;
    int lastWanted_ = 0;
    float lastH_ = 0.0f, lastV_ = 0.0f;
    bool axesSet_ = false;
    TouchButton gas_{72, "mobileControls/drive/gas"};
    TouchButton steerLeft_{73, "mobileControls/drive/left"};
    TouchButton steerRight_{74, "mobileControls/drive/right"};
    TouchButton teleport_{75, "mobileControls/TeleportBtn"};
    float rescueLeft_ = 0.0f;  // seconds of the rescue hold left
    eng::Vec3 rescueFrom_{}, rescueLast_{};
    float tapCooldown_ = 0.0f;
    bool heldByCar_ = false;
    float backOutLeft_ = 0.0f, backOutStall_ = 0.0f;  // a car stood close ahead when last it looked
    float leftJamAt_ = -1e9f;
    eng::Vec3 leftJamFrom_{};
};

}  // namespace taxi
