// The frame loop, behaviour lifecycle, destruction, cloning, scenes and routines.
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/scene/RoutineState.h"

namespace eng {

CloneContext* CloneContext::current = nullptr;

namespace {
World* g_current = nullptr;

std::map<std::string, SceneBuilder>& sceneTable() {
    static std::map<std::string, SceneBuilder> t;
    return t;
}

// Maps a source hierarchy's objects and behaviours to their copies while cloning.
class CloneMap final : public CloneContext {
public:
    std::unordered_map<const LifeToken*, std::shared_ptr<LifeToken>> map;
    std::vector<RefBase*> refs;
    void track(RefBase* r) override { refs.push_back(r); }
    void fixup() {
        for (RefBase* r : refs) {
            auto it = map.find(r->token().get());
            if (it != map.end()) r->retarget(it->second);
        }
    }
};
}  // namespace

World::World()
    : persistent_(std::make_unique<Scene>(*this, "KeepAcrossScenes")),
      active_(std::make_unique<Scene>(*this, "Untitled")),
      previous_(g_current) {
    g_current = this;
}

World::~World() {
    // Tear down objects first: their destroy callbacks may still talk to systems.
    processDestroyQueue();
    for (Scene* s : {active_.get(), persistent_.get()}) {
        std::vector<SceneObject*> roots = s->roots();
        for (SceneObject* r : roots) destroyObjectNow(r);
    }
    routines_.clear();
    for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it) {
        for (auto& [k, v] : systems_)
            if (v.get() == *it) {
                v.reset();
                break;
            }
    }
    systems_.clear();
    if (g_current == this) g_current = previous_;
}

World* World::current() { return g_current; }

// ---------------------------------------------------------------- scenes

void World::registerScene(const std::string& name, SceneBuilder build) { sceneTable()[name] = std::move(build); }
bool World::sceneRegistered(const std::string& name) { return sceneTable().count(name) > 0; }
std::vector<std::string> World::registeredScenes() {
    std::vector<std::string> r;
    for (auto& [k, v] : sceneTable()) r.push_back(k);
    return r;
}

bool World::loadScene(const std::string& name) {
    if (!sceneRegistered(name)) {
        log::error("World: Scene '" + name + "' is not registered");
        return false;
    }
    if (inFrame_) {
        pendingScene_ = name;  // torn down and built at the end of this frame
        return true;
    }
    buildScene(name);
    return true;
}

void World::buildScene(const std::string& name) {
    for (WorldSystem* s : systemOrder_) s->sceneUnloading(*active_);
    std::vector<SceneObject*> roots = active_->roots();
    for (SceneObject* r : roots) destroyObjectNow(r);
    active_ = std::make_unique<Scene>(*this, name);
    physicsAccumulator_ = 0.0f;
    sceneTable()[name](*active_);
    for (WorldSystem* s : systemOrder_) s->sceneLoaded(*active_);
    onSceneLoaded.invoke(*active_);
}

std::shared_ptr<SceneLoadOperation> World::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    if (!sceneRegistered(name)) {
        log::error("World: Scene '" + name + "' is not registered");
        op->failed = true;
        op->isDone = true;
        return op;
    }
    asyncLoad_ = op;
    return op;
}

void World::advanceAsyncLoad() {
    if (!asyncLoad_) return;
    auto op = asyncLoad_;
    // Loading work is simulated over a few frames so that loading screens can show progress.
    op->progress = std::min(0.9f, op->progress + 0.3f);
    if (op->progress >= 0.9f && op->allowSceneActivation) {
        asyncLoad_.reset();
        buildScene(op->sceneName);
        op->progress = 1.0f;
        op->isDone = true;
    }
}

// ---------------------------------------------------------------- objects

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    return parent ? parent->scene().createObject(std::move(name), parent) : active_->createObject(std::move(name));
}

SceneObject* World::instantiate(const SceneObject& src, SceneObject* parent) {
    CloneMap map;
    struct Pending {
        SceneObject* obj;
        std::vector<std::pair<std::unique_ptr<Behaviour>, SceneObject::CloneFn>> comps;
    };
    std::vector<Pending> pending;
    Scene& target = parent ? parent->scene() : *active_;

    // First the objects, so that references to any part can be mapped.
    std::function<SceneObject*(const SceneObject&, SceneObject*)> copyTree = [&](const SceneObject& s, SceneObject* p) {
        SceneObject* c = target.createObject(s.name, p);
        c->tag = s.tag;
        c->layer = s.layer;
        c->localPos_ = s.localPos_;
        c->localRot_ = s.localRot_;
        c->localScale_ = s.localScale_;
        c->activeSelf_ = (&s == &src && s.isTemplate_) ? true : s.activeSelf_;
        map.map[s.lifeToken().get()] = c->lifeToken();
        pending.push_back({c, {}});
        size_t mine = pending.size() - 1;
        for (SceneObject* ch : s.children_)
            if (!ch->pendingDestroy_) copyTree(*ch, c);
        (void)mine;
        return c;
    };
    SceneObject* root = copyTree(src, nullptr);

    // Then the behaviours, copied while the clone map records every reference they hold.
    CloneContext* prev = CloneContext::current;
    CloneContext::current = &map;
    size_t idx = 0;
    std::function<void(const SceneObject&)> copyComps = [&](const SceneObject& s) {
        Pending& pe = pending[idx++];
        for (auto& slot : s.components_) {
            if (slot.b->destroyed_ || !slot.clone) continue;
            std::unique_ptr<Behaviour> b = slot.clone(*slot.b);
            if (!b) continue;
            map.map[slot.b->lifeToken().get()] = b->lifeToken();
            pe.comps.emplace_back(std::move(b), slot.clone);
        }
        for (SceneObject* ch : s.children_)
            if (!ch->pendingDestroy_) copyComps(*ch);
    };
    copyComps(src);
    CloneContext::current = prev;
    map.fixup();

    if (parent) {
        root->setParent(parent, false);
    }
    // Finally the lifecycle, parents before children.
    for (Pending& pe : pending)
        for (auto& [b, fn] : pe.comps) pe.obj->attach(std::move(b), fn);
    return root;
}

SceneObject* World::instantiate(const SceneObject& src, const Vec3& position, const Quat& rotation, SceneObject* parent) {
    SceneObject* o = instantiate(src, parent);
    o->setPositionAndRotation(position, rotation);
    return o;
}

void World::destroy(SceneObject* o, float delay) {
    if (!o || o->pendingDestroy_) return;
    if (delay > 0.0f) {
        delayed_.push_back({Ref<SceneObject>(o), clock_.time + delay});
        return;
    }
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
        SceneObject* c = stack.back();
        stack.pop_back();
        c->pendingDestroy_ = true;
        for (auto& s : c->components_) s.b->destroyed_ = true;
        for (SceneObject* ch : c->children_) stack.push_back(ch);
    }
    destroyQueue_.push_back(o);
}

void World::destroy(Behaviour* b) {
    if (!b || b->destroyed_) return;
    b->destroyed_ = true;
    behaviourDestroyQueue_.push_back(b);
}

void World::destroyImmediate(SceneObject* o) {
    if (o) destroyObjectNow(o);
}

void World::keepAcrossScenes(SceneObject* o) {
    if (!o) return;
    SceneObject& r = o->root();
    if (&r.scene() == persistent_.get()) return;
    if (r.parent()) return;
    std::unique_ptr<SceneObject> mine = r.scene().release(&r);
    if (mine) persistent_->adopt(std::move(mine));
}

void World::destroyObjectNow(SceneObject* o) {
    // Callbacks first (parents before children), then unlink and delete the whole subtree.
    std::vector<SceneObject*> all;
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
        SceneObject* c = stack.back();
        stack.pop_back();
        all.push_back(c);
        for (auto it = c->children_.rbegin(); it != c->children_.rend(); ++it) stack.push_back(*it);
    }
    for (SceneObject* c : all) {
        c->pendingDestroy_ = true;
        for (auto& s : c->components_) s.b->destroyed_ = true;
    }
    for (SceneObject* c : all) {
        for (size_t i = 0; i < c->components_.size(); ++i) retireBehaviour(c->components_[i].b.get());
    }
    if (SceneObject* p = o->parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        o->parent_ = nullptr;
    }
    std::unordered_map<Scene*, std::unordered_set<SceneObject*>> byScene;
    for (SceneObject* c : all) byScene[c->scene_].insert(c);
    for (auto& [s, set] : byScene) s->eraseBatch(set);
}

void World::retireBehaviour(Behaviour* b) {
    b->destroyed_ = true;
    stopRoutinesOf(b);
    if (b->enabledCalled_) {
        b->enabledCalled_ = false;
        b->onDisable();
    }
    if (b->created_) {
        b->created_ = false;
        b->onDestroy();
    }
    stopRoutinesOf(b);
    if (b->registryIndex_ < behaviours_.size() && behaviours_[b->registryIndex_] == b)
        behaviours_[b->registryIndex_] = nullptr;
    needsCompaction_ = true;
}

void World::processDestroyQueue() {
    // Destroying can queue more destruction (destroy callbacks); loop until quiet.
    for (int guard = 0; guard < 16 && (!destroyQueue_.empty() || !behaviourDestroyQueue_.empty()); ++guard) {
        auto bq = std::move(behaviourDestroyQueue_);
        behaviourDestroyQueue_.clear();
        for (Behaviour* b : bq) {
            // The object may have gone already, taking the behaviour with it.
            bool alive = false;
            if (b->registryIndex_ < behaviours_.size() && behaviours_[b->registryIndex_] == b) alive = true;
            if (!alive) continue;
            SceneObject* o = b->object_;
            retireBehaviour(b);
            auto& comps = o->components_;
            comps.erase(std::remove_if(comps.begin(), comps.end(), [&](const SceneObject::Slot& s) { return s.b.get() == b; }),
                        comps.end());
        }
        auto q = std::move(destroyQueue_);
        destroyQueue_.clear();
        std::unordered_set<SceneObject*> done;
        for (SceneObject* o : q) {
            // A queued child of a queued parent goes with its parent.
            bool ancestorQueued = false;
            for (SceneObject* p = o->parent_; p; p = p->parent_)
                if (std::find(q.begin(), q.end(), p) != q.end()) ancestorQueued = true;
            if (ancestorQueued || done.count(o)) continue;
            done.insert(o);
            destroyObjectNow(o);
        }
    }
}

void World::processDelayedDestroys() {
    for (size_t i = 0; i < delayed_.size();) {
        if (!delayed_[i].target) {
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
        } else if (clock_.time >= delayed_[i].at) {
            SceneObject* o = delayed_[i].target.get();
            delayed_.erase(delayed_.begin() + static_cast<long>(i));
            destroy(o);
        } else {
            ++i;
        }
    }
}

SceneObject* World::find(std::string_view name) const {
    if (SceneObject* o = active_->find(name)) return o;
    return persistent_->find(name);
}
SceneObject* World::findWithTag(std::string_view tag) const {
    if (SceneObject* o = active_->findWithTag(tag)) return o;
    return persistent_->findWithTag(tag);
}
std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    auto a = active_->findAllWithTag(tag);
    auto b = persistent_->findAllWithTag(tag);
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------- behaviour lifecycle

void World::registerBehaviour(Behaviour* b) {
    b->registryIndex_ = behaviours_.size();
    behaviours_.push_back(b);
    if (b->object_->activeInHierarchy()) enableBehaviour(b);
}

void World::enableBehaviour(Behaviour* b) {
    if (b->destroyed_ || !b->object_->activeInHierarchy()) return;
    if (!b->created_) {
        b->created_ = true;
        b->onCreate();
        if (b->destroyed_) return;
    }
    if (b->enabled_ && !b->enabledCalled_) {
        b->enabledCalled_ = true;
        b->onEnable();
        if (!b->started_) pendingFirstFrame_.push_back(Ref<Behaviour>(b));
    }
}

void World::disableBehaviour(Behaviour* b) {
    if (b->enabledCalled_) {
        b->enabledCalled_ = false;
        b->onDisable();
    }
}

template <class F>
void World::forEachBehaviour(F&& f) {
    // Behaviours added during the loop wait for the next frame; removed ones are nulled, not erased.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && b->enabledCalled_ && !b->destroyed_) f(b);
    }
}

void World::runFirstFrames() {
    for (size_t i = 0; i < pendingFirstFrame_.size(); ++i) {
        Behaviour* b = pendingFirstFrame_[i].get();
        if (!b || b->started_ || b->destroyed_ || !b->enabledCalled_) continue;
        b->started_ = true;
        b->onFirstFrame();
    }
    pendingFirstFrame_.clear();
}

void World::appPause(bool paused) {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = behaviours_[i]; b && b->enabledCalled_ && !b->destroyed_) b->onAppPause(paused);
}

void World::appQuit() {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = behaviours_[i]; b && b->enabledCalled_ && !b->destroyed_) b->onAppQuit();
}

// ---------------------------------------------------------------- frame loop

void World::frame(float realDt) {
    if (!std::isfinite(realDt) || realDt < 0.0f) realDt = 0.0f;
    inFrame_ = true;
    clock_.unscaledDeltaTime = realDt;
    clock_.unscaledTime += realDt;
    float scale = std::isfinite(clock_.timeScale) && clock_.timeScale > 0.0f ? clock_.timeScale : 0.0f;
    float dt = std::min(realDt, clock_.maximumDeltaTime) * scale;
    clock_.deltaTime = dt;
    clock_.time += dt;
    ++clock_.frameCount;

    for (WorldSystem* s : systemOrder_) s->beginFrame();
    runFirstFrames();
    physicsSteps();
    forEachBehaviour([](Behaviour* b) { b->onFrame(); });
    resumeRoutines();
    for (WorldSystem* s : systemOrder_) s->afterRoutines();
    forEachBehaviour([](Behaviour* b) { b->onAfterFrame(); });
    for (WorldSystem* s : systemOrder_) s->render();

    processDelayedDestroys();
    processDestroyQueue();
    advanceAsyncLoad();
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        buildScene(name);
    }
    if (needsCompaction_) compact();
    inFrame_ = false;
}

void World::physicsSteps() {
    float fixed = clock_.fixedDeltaTime > 1e-5f ? clock_.fixedDeltaTime : 0.02f;
    physicsAccumulator_ += clock_.deltaTime;
    float frameDt = clock_.deltaTime;
    int steps = 0;
    while (physicsAccumulator_ + 1e-6f >= fixed && steps < clock_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= fixed;
        ++steps;
        clock_.fixedTime += fixed;
        clock_.inPhysicsStep = true;
        clock_.deltaTime = fixed;
        forEachBehaviour([](Behaviour* b) { b->onPhysicsStep(); });
        for (WorldSystem* s : systemOrder_) s->physicsStep(fixed);
        for (WorldSystem* s : systemOrder_) s->afterPhysicsStep();
        resumeRoutines(true);
        clock_.inPhysicsStep = false;
        clock_.deltaTime = frameDt;
    }
    // Drop what a slow frame could not catch up on, instead of spiralling.
    if (steps == clock_.maxPhysicsStepsPerFrame && physicsAccumulator_ > fixed) physicsAccumulator_ = 0.0f;
    if (physicsAccumulator_ < 0.0f) physicsAccumulator_ = 0.0f;
}

void World::compact() {
    size_t j = 0;
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (behaviours_[i]) {
            behaviours_[j] = behaviours_[i];
            behaviours_[j]->registryIndex_ = j;
            ++j;
        }
    behaviours_.resize(j);
    needsCompaction_ = false;
}

void World::addSystem(std::type_index key, std::unique_ptr<WorldSystem> s) {
    auto it = systems_.find(key);
    if (it != systems_.end()) {
        systemOrder_.erase(std::remove(systemOrder_.begin(), systemOrder_.end(), it->second.get()), systemOrder_.end());
        systems_.erase(it);
    }
    systemOrder_.push_back(s.get());
    systems_[key] = std::move(s);
}

// ---------------------------------------------------------------- routines

static void resumeState(RoutineState* st) {
    RoutineState* prev = RoutineState::current;
    RoutineState::current = st;
    st->kind = WaitKind::None;
    st->condition = nullptr;
    st->running = true;
    st->leaf.resume();
    st->running = false;
    RoutineState::current = prev;
}

RoutineHandle World::startRoutine(Behaviour* owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return {};
    if (owner && (owner->destroyed_ || !owner->object_ || !owner->object_->activeInHierarchy())) {
        log::warning("World: a routine cannot start on an inactive or destroyed behaviour");
        h.destroy();
        return {};
    }
    auto st = std::make_unique<RoutineState>();
    st->id = nextRoutineId_++;
    st->owner = Ref<Behaviour>(owner);
    st->hasOwner = owner != nullptr;
    st->clock = &clock_;
    st->root = h;
    st->leaf = h;
    h.promise().state = st.get();
    RoutineState* raw = st.get();
    routines_.push_back(std::move(st));
    RoutineHandle handle(raw->id);
    resumeState(raw);
    if (raw->done || raw->stopRequested) eraseRoutine(raw->id);
    return handle;
}

void World::eraseRoutine(uint64_t id) {
    for (auto it = routines_.begin(); it != routines_.end(); ++it)
        if ((*it)->id == id) {
            routines_.erase(it);
            return;
        }
}

void World::stopRoutine(const RoutineHandle& h) {
    if (!h) return;
    for (auto& st : routines_)
        if (st->id == h.id()) {
            if (st->running)
                st->stopRequested = true;  // a routine stopping itself ends at its next wait
            else
                eraseRoutine(h.id());
            return;
        }
}

void World::stopRoutinesOf(const Behaviour* owner) {
    for (size_t i = 0; i < routines_.size();) {
        RoutineState* st = routines_[i].get();
        if (st->hasOwner && st->owner.rawTarget() == owner) {
            if (st->running) {
                st->stopRequested = true;
                ++i;
            } else {
                routines_.erase(routines_.begin() + static_cast<long>(i));
            }
        } else {
            ++i;
        }
    }
}

bool World::routineRunning(const RoutineHandle& h) const {
    for (auto& st : routines_)
        if (st->id == h.id()) return !st->done && !st->stopRequested;
    return false;
}

int World::routineCount() const { return static_cast<int>(routines_.size()); }

void World::resumeRoutines(bool physicsStep) {
    // Snapshot the ids: routines started while resuming wait for the next pass.
    std::vector<uint64_t> ids;
    ids.reserve(routines_.size());
    for (auto& st : routines_) ids.push_back(st->id);
    for (uint64_t id : ids) {
        RoutineState* st = nullptr;
        for (auto& s : routines_)
            if (s->id == id) {
                st = s.get();
                break;
            }
        if (!st || st->running) continue;
        if (st->done || st->stopRequested || (st->hasOwner && !st->owner.alive())) {
            eraseRoutine(id);
            continue;
        }
        bool ready = false;
        switch (st->kind) {
            case WaitKind::NextPhysicsStep: ready = physicsStep; break;
            case WaitKind::NextFrame: ready = !physicsStep && clock_.frameCount > st->frame; break;
            case WaitKind::GameSeconds: ready = !physicsStep && clock_.time >= st->until; break;
            case WaitKind::RealSeconds: ready = !physicsStep && clock_.unscaledTime >= st->until; break;
            case WaitKind::Until: ready = !physicsStep && clock_.frameCount > st->frame && st->condition && st->condition(); break;
            case WaitKind::None: ready = !physicsStep; break;
        }
        if (!ready) continue;
        resumeState(st);
        if (st->done || st->stopRequested) eraseRoutine(id);
    }
}

}  // namespace eng
