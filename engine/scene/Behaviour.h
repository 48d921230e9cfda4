// A behaviour: game logic attached to a scene object, called by the frame loop.
// Lifecycle: onCreate and onEnable at creation; onFirstFrame before the first physics-step or frame
// callback; onPhysicsStep each fixed step; onFrame each frame; onAfterFrame after all frames' work;
// onDisable when disabled or its object deactivated; onDestroy when destroyed. Routines stop when
// the object is deactivated or the behaviour destroyed (not when only the behaviour is disabled).
// Behaviours are copied with their copy constructor when a template is cloned: a behaviour that owns
// outside resources (physics bodies, sources) must create them in onCreate/onEnable, not copy them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/InstanceRegistry.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace eng {

class SceneObject;
class Scene;
class World;
struct Clock;
class Random;
struct Collision;  // defined by the physics module
class Collider;    // defined by the physics module

class Behaviour : public Tracked {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Tracked(o), enabled_(o.enabled_), listSlot_(o.listSlot_) {}
    Behaviour& operator=(const Behaviour&) = delete;
    ~Behaviour() override;

    SceneObject& object() const { return *object_; }
    World& world() const;
    const Clock& time() const;
    Random& random() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }

    // Timed routines owned by this behaviour; they stop when it is destroyed or its object is
    // deactivated (disabling only the behaviour leaves them running).
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(const RoutineHandle& h);
    void stopAllRoutines();

    // Lifecycle and notification hooks (public so engine systems can deliver them).
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onFirstFrame() {}
    // The three per-step callbacks, left alone, note that they are not overridden and the frame
    // loop stops calling them (most behaviours have none of them).
    virtual void onPhysicsStep() { unused_ |= kNoPhysicsStep; }
    virtual void onFrame() { unused_ |= kNoFrame; }
    virtual void onAfterFrame() { unused_ |= kNoAfterFrame; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onAppPause(bool paused) {}
    virtual void onAppQuit() {}
    virtual void onCollisionBegin(const Collision& c) {}
    virtual void onTriggerEnter(Collider& other) {}

    // Whether a live list (World::instances) holds this behaviour while it is enabled, and which.
    bool listed() const { return listSlot_ != kNotListed; }
    size_t listSlot() const { return listSlot_; }

protected:
    // For types looked up every frame: keeps this behaviour in the world's live list of T while it
    // is enabled (one list a behaviour; a subclass may name its own). Call from the constructor.
    template <class T>
    void listAs() {
        listSlot_ = instanceListSlot<T>();
    }

private:
    friend class SceneObject;
    friend class RoutineScheduler;
    friend class World;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    static constexpr size_t kNotListed = ~size_t{0};
    enum : uint8_t { kNoPhysicsStep = 1, kNoFrame = 2, kNoAfterFrame = 4, kNoStepCallbacks = 7 };
    uint8_t unused_ = 0;  // per-step callbacks found not overridden
    size_t listSlot_ = kNotListed;
    bool started_ = false;
    bool created_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and onDisable not yet
    bool destroyed_ = false;      // marked for destruction (reads as gone to lookups)
    size_t registryIndex_ = 0;
    size_t steppedIndex_ = 0;                   // in the world's list of behaviours the step loops visit
    std::vector<RoutineState*> ownedRoutines_;  // live routines started with this owner
};

}  // namespace eng
