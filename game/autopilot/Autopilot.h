// A bot that plays the city as a player would, only through the input layer (the scripted backend:
// keys and axes), while it reads the world to decide. Taxi mode: walks to the player's own car (or,
// without one, steals the nearest), asks the locator, drives along the streets in its lane to the
// waiting passenger, stops beside it, drives to the destination and stops there. Crime mode: steals
// a car and flees the police, and steals the next one once it is free again. Frees itself when its
// car is stuck. Writes one log line per event: boarded, delivered with the fare, crime, arrest and
// escape.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/autopilot/AutopilotRules.h"
#include "game/autopilot/RouteFollower.h"
#include "game/autopilot/StreetMap.h"
#include "game/signals/GameSignals.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class EnterCar;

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
    float stuckSeconds = 2.0f;    // wanting to move yet standing this long: it backs off
    float blockedSeconds = 6.0f;  // held up by something ahead this long: it pushes past
    float backOffSeconds = 1.2f;
    float overtakeAfterSeconds = 1.5f;  // held up this long behind something in the lane: round it
    float overtakeMetres = 35.0f;
    float fleeReplanSeconds = 8.0f;

    // --- what happened ---
    int boarded = 0;
    int delivered = 0;
    int fares = 0;  // coins earned by deliveries
    int crimes = 0;
    int arrests = 0;
    int escapes = 0;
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
    void release(eng::ScriptedInput& in);
    void walk(eng::ScriptedInput& in, EnterCar& e);
    void drive(eng::ScriptedInput& in, EnterCar& e);
    // Where the car should go now and whether it should stop there; false: stand still.
    bool chooseGoal(EnterCar& e, eng::Vec3& goal);
    void steerAlongRoute(eng::ScriptedInput& in, eng::SceneObject& car, float speed);
    bool farSideAllowed() const;
    float obstacleAhead(eng::SceneObject& car, const eng::Vec3& aim);
    eng::SceneObject* carToTake(const eng::Vec3& from) const;
    eng::Vec3 fleeGoal(const eng::Vec3& from);
    void setAxes(eng::ScriptedInput& in, float horizontal, float vertical);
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
    float ignoreObstacles_ = 0.0f;
    float traceTimer_ = 0.0f;
    std::vector<eng::Ref<eng::SceneObject>> movers_;
    float obstacleListAge_ = 0.0f;
    float heldUp_ = 0.0f;
    float overtaking_ = 0.0f;  // metres of overtaking left
    float atEndSeconds_ = 0.0f;
    float lastAngle_ = 0.0f, lastObstacle_ = 0.0f, lastSpeed_ = 0.0f;
    bool brakeHeld_ = false;
    bool wasRiding_ = false;
    bool wasArrested_ = false;
    int lastWanted_ = 0;
    float lastH_ = 0.0f, lastV_ = 0.0f;
    bool axesSet_ = false;
};

}  // namespace taxi
