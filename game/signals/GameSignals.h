// The moments of play that more than one subsystem may want to hear: crimes, progress, interface
// requests. One per world; a behaviour subscribes in its enable callback and unsubscribes in its
// disable callback (SignalSubscriptions does both), so a scene unload leaves no subscriber.
//   GameSignals::of(world()).carStolen.invoke(&car);
//   subs_.add(GameSignals::of(world()).carStolen, [this](eng::SceneObject*) { CarStolen(); });
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/World.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class GameSignals : public eng::WorldSystem {
public:
    // The signals of this world (created on first use).
    static GameSignals& of(eng::World& world) { return world.system<GameSignals>(); }

    // --- crimes: the wanted system listens; an empty crime signal means there is none ---
    // The player took a car that is not his own (the car).
    eng::Event<eng::SceneObject*> carStolen;
    // A press of the shoot button on foot (where the player stands).
    eng::Event<eng::Vec3> shotFired;
    // The player's car hit a police car hard enough (stars to add).
    eng::Event<int> policeRammed;
    // A suspicious passenger boarded and alerted the police (stars to add).
    eng::Event<int> suspiciousPassengerAlert;

    // --- progress ---
    // Metres driven by the player since the last report (reported in portions).
    eng::Event<float> distanceDriven;
    // A passenger was delivered and paid (passenger type, fare in coins).
    eng::Event<int, int> passengerDelivered;
    // The player escaped the police naturally (not through the garage).
    eng::Event<> policeEscape;
    // The wanted level changed (new level).
    eng::Event<int> wantedLevelChanged;
    // Progress toward a daily mission kind (mission type, amount).
    eng::Event<int, int> missionProgress;

    // --- interface ---
    // A control has just been shown and would like a bounce; without a listener it simply appears.
    eng::Event<eng::SceneObject*> popupRequest;

    // True while the wanted system listens (crimes then count).
    bool wantedSystemListening() const { return !carStolen.empty() || !policeRammed.empty(); }
};

// The handlers one behaviour keeps on game signals, removed together.
class SignalSubscriptions {
public:
    SignalSubscriptions() = default;
    SignalSubscriptions(const SignalSubscriptions&) = delete;
    SignalSubscriptions& operator=(const SignalSubscriptions&) = delete;
    ~SignalSubscriptions() { clear(); }

    template <class... A, class F>
    void add(eng::Event<A...>& event, F&& handler) {
        eng::EventId id = event.add(std::forward<F>(handler));
        removers_.push_back([&event, id] { event.remove(id); });
    }
    // Removes every handler added here.
    void clear() {
        for (auto& r : removers_) r();
        removers_.clear();
    }
    size_t count() const { return removers_.size(); }

private:
    std::vector<std::function<void()>> removers_;
};

}  // namespace taxi
