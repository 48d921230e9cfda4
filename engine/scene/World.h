// The world: the running game's context. It owns the active scene and the scene of objects that
// survive scene loads, the clock, the random source, the routines and the engine systems, and runs
// one frame at a time in this order:
//   1. systems' beginFrame (input poll)
//   2. first-frame callbacks of behaviours that have not had theirs
//   3. physics steps (for each: behaviours' onPhysicsStep, systems' physicsStep, systems'
//      afterPhysicsStep for notifications, routines waiting for the physics step), then onFrame
//   4. routines whose wait is over, then systems' afterRoutines (tweens)
//   5. onAfterFrame (cameras)
//   6. systems' render, then destruction of what was marked this frame
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/scene/Clock.h"
#include "engine/scene/InstanceRegistry.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/Scene.h"

namespace eng {

class World;
struct RoutineState;

// An engine service stepped by the frame loop (physics, input, tweens, renderer, audio...).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void beginFrame() {}
    virtual void physicsStep(float dt) {}
    virtual void afterPhysicsStep() {}
    virtual void afterRoutines() {}
    virtual void render() {}
    // The active scene is about to be torn down.
    virtual void sceneUnloading(Scene& scene) {}
    virtual void sceneLoaded(Scene& scene) {}
};

// A registered scene: a name and the function that fills a fresh scene.
using SceneBuilder = std::function<void(Scene&)>;
// One piece of a scene built over several frames; true when it is finished, false to be run again
// next frame (waiting on work done elsewhere, such as a navigation bake on a worker thread).
using SceneStep = std::function<bool(Scene&)>;
// Makes the steps of one build (called once per load, so that the steps can share fresh state).
using StagedSceneBuilder = std::function<std::vector<SceneStep>()>;

// Progress of a background scene load. The old scene goes at the end of the frame that started the
// load; the new one is then built one step a frame, progress running to 0.9 as the steps finish,
// while its behaviours wait (no callbacks, no physics, nothing of it drawn; the scene kept across
// loads runs on, so a loading screen there keeps moving). Once activation is allowed the scene
// starts: the loaded notifications go out, progress is 1 and isDone turns true.
struct SceneLoadOperation {
    std::string sceneName;
    float progress = 0.0f;
    bool allowSceneActivation = true;
    bool isDone = false;
    bool failed = false;
    int stepsDone = 0;
    int stepCount = 0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the running game (the most recently created one that is still alive).
    static World* current();

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Random& random() { return random_; }

    // --- scenes ---
    static void registerScene(const std::string& name, SceneBuilder build);
    static void registerStagedScene(const std::string& name, StagedSceneBuilder makeSteps);
    static bool sceneRegistered(const std::string& name);
    static std::vector<std::string> registeredScenes();
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    // Tears down the active scene (keeping survivors) and builds the named one: at once outside a
    // frame, at the end of the frame when called from inside one. Returns false and logs an error for
    // an unknown name, leaving the current scene in place.
    bool loadScene(const std::string& name);
    // A background load (see SceneLoadOperation); a second one while one runs replaces it.
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name);
    // True while a background load is building the active scene, whose behaviours wait.
    bool sceneBuildPending() const { return staging_ != nullptr; }
    // For runs at a fixed frame time, which promise the same run every time: a background load's
    // step that is not done yet (waiting for a worker) is waited for within its frame, so the load
    // spans the same frames however long the workers take. Off, frames go on meanwhile (no hitch).
    bool repeatableLoads = false;
    // Raised after a scene is built, before its objects get their first-frame callbacks.
    Event<Scene&> onSceneLoaded;

    // --- objects ---
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // Copies the hierarchy with its behaviours (copy constructors) into the active scene; references
    // inside the copy that pointed into the source point at the copy's own parts.
    SceneObject* instantiate(const SceneObject& source, SceneObject* parent = nullptr);
    SceneObject* instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
    // Destroyed at the end of the frame (the current one, or the next when called between frames),
    // or after delay seconds of game time. Never at once, so callers may destroy themselves.
    void destroy(SceneObject* o, float delay = 0.0f);
    void destroy(Behaviour* b);
    // Destroyed now (disable and destroy callbacks run at once).
    void destroyImmediate(SceneObject* o);
    // Moves a root object (and its children) to the scene that survives scene loads.
    void keepAcrossScenes(SceneObject* o);

    // Searches the active scene, then the persistent one; active objects only.
    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // The enabled instances of a type that keeps a live list (Behaviour::listAs), in the order
    // findObjectsOfType finds them. Costs the length of the list: the way for per-frame code.
    template <class T>
    std::vector<T*> instances() {
        std::vector<T*> out;
        for (Behaviour* b : registry_.list(instanceListSlot<T>(), active_.get(), persistent_.get()))
            out.push_back(static_cast<T*>(b));
        return out;
    }
    // The type lookups below walk every object of both scenes and test each behaviour: slow, for
    // rare use (set-up, tools, tests). Types looked up every frame keep a live list instead.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        if (T* p = active_->findObjectOfType<T>(includeInactive)) return p;
        return persistent_->findObjectOfType<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        auto a = active_->findObjectsOfType<T>(includeInactive);
        auto b = persistent_->findObjectsOfType<T>(includeInactive);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // --- the frame loop ---
    // Runs one frame; realDeltaTime: the real length of the frame in seconds.
    void frame(float realDeltaTime);
    // Wall-clock milliseconds of each part of the last frame, measured while phaseTiming is on (for
    // benchmarks; off it costs nothing).
    struct FramePhases {
        double input = 0;           // systems' frame start (the input poll)
        double behaviourSteps = 0;  // behaviours' physics-step callbacks (the drivers, the AI)
        double physics = 0;         // the physics world's steps and their notifications
        double update = 0;          // first-frame and per-frame callbacks
        double routines = 0;        // timed routines
        double interface = 0;  // systems after the routines (tweens, the interface) and after-frame callbacks
        double render = 0;     // systems' render
        double cleanup = 0;    // destruction and scene loading
        double total() const {
            return input + behaviourSteps + physics + update + routines + interface + render + cleanup;
        }
    };
    bool phaseTiming = false;
    const FramePhases& lastPhases() const { return phases_; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Application events, delivered to every behaviour of both scenes.
    void appPause(bool paused);
    void appQuit();

    // --- routines ---
    RoutineHandle startRoutine(Behaviour* owner, Routine r);
    void stopRoutine(const RoutineHandle& h);
    void stopRoutinesOf(const Behaviour* owner);
    bool routineRunning(const RoutineHandle& h) const;
    int routineCount() const;

    // --- systems ---
    // The system of type T, created on first use with T(World&) or T().
    template <class T>
    T& system() {
        if (T* found = findSystem<T>()) return *found;
        std::unique_ptr<T> s;
        if constexpr (std::is_constructible_v<T, World&>)
            s = std::make_unique<T>(*this);
        else
            s = std::make_unique<T>();
        T& ref = *s;
        addSystem(systemSlot<T>(), std::move(s));
        return ref;
    }
    // Installs a specific implementation under the key Base (e.g. a headless renderer).
    template <class Base>
    Base& installSystem(std::unique_ptr<Base> s) {
        Base& ref = *s;
        addSystem(systemSlot<Base>(), std::move(s));
        return ref;
    }
    // Asked for on every query and every frame: a slot per type, not a search by type name.
    template <class T>
    T* findSystem() const {
        const size_t slot = systemSlot<T>();
        return slot < systemSlots_.size() ? static_cast<T*>(systemSlots_[slot]) : nullptr;
    }

    // Internal: behaviour lifecycle bookkeeping used by SceneObject.
    void registerBehaviour(Behaviour* b);
    void enableBehaviour(Behaviour* b);
    void disableBehaviour(Behaviour* b);

private:
    friend class SceneObject;
    static size_t nextSystemSlot();
    template <class T>
    static size_t systemSlot() {
        static const size_t slot = nextSystemSlot();
        return slot;
    }
    void addSystem(size_t slot, std::unique_ptr<WorldSystem> s);
    void runFirstFrames();
    // Laps of the phase timing; nothing when off.
    class PhaseClock {
    public:
        explicit PhaseClock(bool on);
        double lap();  // milliseconds since the last lap or the start

    private:
        bool on_;
        double last_ = 0.0;
    };
    void physicsSteps(PhaseClock& timer);
    void resumeRoutines(bool physicsStep = false);
    void processDestroyQueue();
    void processDelayedDestroys();
    void advanceAsyncLoad();
    void destroyObjectNow(SceneObject* o);
    void retireTree(SceneObject* o, std::vector<Ref<SceneObject>>& doomed);
    void eraseObjects(const std::vector<Ref<SceneObject>>& doomed);
    void retireBehaviour(Behaviour* b);
    void buildScene(const std::string& name);
    void beginSceneBuild(const std::string& name);
    void finishSceneBuild();
    bool heldByBuild(const Behaviour* b) const;
    void runPendingScenes();
    void compact();
    template <class F>
    void forEachBehaviour(F&& f);

    Clock clock_;
    Random random_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::vector<Behaviour*> behaviours_;  // live behaviours in creation order (nulls compacted)
    // The same without those found to override none of the per-step callbacks: what the step
    // loops walk (most behaviours are parts such as colliders and renderers).
    std::vector<Behaviour*> stepped_;
    std::vector<Ref<Behaviour>> pendingFirstFrame_;
    // Weak, so that an entry whose target went another way (destroyed at once, scene unloaded) is
    // skipped rather than read after it was freed.
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Behaviour>> behaviourDestroyQueue_;
    bool inFrame_ = false;
    FramePhases phases_;
    bool buildingScene_ = false;
    bool needsCompaction_ = false;
    std::string pendingScene_;
    struct Delayed {
        Ref<SceneObject> target;
        float at;
    };
    std::vector<Delayed> delayed_;
    // Creation order; stopped ones are marked dead and swept at the start of a resume pass, so
    // stopping during a pass never moves the records the pass walks.
    RoutineScheduler routines_;
    InstanceRegistry registry_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;  // by slot
    std::vector<WorldSystem*> systemSlots_;              // the same, for lookups
    std::vector<WorldSystem*> systemOrder_;
    float physicsAccumulator_ = 0.0f;
    bool quitRequested_ = false;
    std::shared_ptr<SceneLoadOperation> asyncLoad_;
    struct Staging {
        std::shared_ptr<SceneLoadOperation> op;
        std::vector<SceneStep> steps;
        size_t next = 0;
    };
    std::unique_ptr<Staging> staging_;
    World* previous_ = nullptr;
};

}  // namespace eng

namespace eng {

// The single-live-instance pattern: call from onCreate. Returns false, and destroys the newcomer's
// object (or only the behaviour), when another live instance already holds the slot.
template <class T>
bool claimInstance(Ref<T>& slot, T* self, bool destroyWholeObject = true) {
    T* holder = slot.get();
    if (holder && holder != self && !holder->destroyed()) {
        if (destroyWholeObject)
            self->world().destroy(&self->object());
        else
            self->world().destroy(self);
        return false;
    }
    slot = Ref<T>(self);
    return true;
}

}  // namespace eng
