// The frame loop, behaviour lifecycle, destruction, cloning, scenes and routines.
#include "engine/scene/World.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/scene/RoutineState.h"

namespace eng {

CloneContext* CloneContext::current = nullptr;

namespace {
World* g_current = nullptr;

// A system's call may install another system (a click handler asking for the HTTP client): walk
// by index, so that a list that grew and moved is never read from its old place; a new system
// gets its call in the same pass.
template <class F>
void forEachSystem(const std::vector<WorldSystem*>& order, F&& f) {
    for (size_t i = 0; i < order.size(); ++i) f(*order[i]);
}

std::map<std::string, StagedSceneBuilder>& sceneTable() {
    static std::map<std::string, StagedSceneBuilder> t;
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
        // Also roots still marked for destruction: their callbacks have not run yet.
        std::vector<Ref<SceneObject>> roots;
        for (SceneObject* o : s->objects())
            if (!o->parent()) roots.emplace_back(o);
        std::vector<Ref<SceneObject>> doomed;
        for (auto& r : roots)
            if (SceneObject* o = r.get()) retireTree(o, doomed);
        eraseObjects(doomed);
    }
    routines_.clear();
    // Newest first; a system going reads as absent to the others' destructors.
    for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it) {
        for (size_t slot = 0; slot < systems_.size(); ++slot)
            if (systems_[slot].get() == *it) {
                systemSlots_[slot] = nullptr;
                systems_[slot].reset();
                break;
            }
    }
    systems_.clear();
    systemSlots_.clear();
    if (g_current == this) g_current = previous_;
}

World* World::current() { return g_current; }

// ---------------------------------------------------------------- scenes

void World::registerScene(const std::string& name, SceneBuilder build) {
    sceneTable()[name] = [build = std::move(build)] {
        return std::vector<SceneStep>{[build](Scene& s) {
            build(s);
            return true;
        }};
    };
}
void World::registerStagedScene(const std::string& name, StagedSceneBuilder makeSteps) {
    sceneTable()[name] = std::move(makeSteps);
}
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
    if (inFrame_ || buildingScene_) {
        // Torn down and built at the end of this frame, or once the scene being built is done
        // (a behaviour created by a builder may ask for another scene).
        pendingScene_ = name;
        return true;
    }
    // A copy: the name may belong to a behaviour of the scene torn down here (a menu button's
    // scene name).
    buildScene(std::string(name));
    runPendingScenes();
    return true;
}

void World::runPendingScenes() {
    // Scenes that ask for another scene while they are built: a chain ends, a cycle must not hang.
    constexpr int kMaxChainedScenes = 8;
    for (int built = 0; built < kMaxChainedScenes && !pendingScene_.empty(); ++built) {
        std::string next = std::move(pendingScene_);
        pendingScene_.clear();
        buildScene(next);
    }
    if (!pendingScene_.empty())
        log::error("World: " + std::to_string(kMaxChainedScenes) +
                   " scenes in a row asked for another while being built; '" + pendingScene_ +
                   "' waits for the next frame");
}

void World::buildScene(const std::string& name) {
    beginSceneBuild(name);
    buildingScene_ = true;
    std::vector<SceneStep> steps = sceneTable()[name]();
    for (SceneStep& step : steps)
        while (!step(*active_)) {
        }
    buildingScene_ = false;
    finishSceneBuild();
}

void World::beginSceneBuild(const std::string& name) {
    // A scene asked for while another was still being built in the background replaces it.
    if (staging_) {
        staging_->op->failed = true;
        staging_->op->isDone = true;
        if (asyncLoad_ == staging_->op) asyncLoad_.reset();
        staging_.reset();
    }
    buildingScene_ = true;
    forEachSystem(systemOrder_, [&](WorldSystem& s) { s.sceneUnloading(*active_); });
    // Every root goes, also those already marked for destruction (their queue entries are weak).
    std::vector<Ref<SceneObject>> roots;
    for (SceneObject* o : active_->objects())
        if (!o->parent()) roots.emplace_back(o);
    std::vector<Ref<SceneObject>> doomed;
    for (auto& r : roots)
        if (SceneObject* o = r.get()) retireTree(o, doomed);
    // Objects made by destroy callbacks of the old scene go with it too.
    Scene* old = active_.get();
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i]; b && b->object_->scene_ == old) retireBehaviour(b);
    active_ = std::make_unique<Scene>(*this, name);
    physicsAccumulator_ = 0.0f;
    buildingScene_ = false;
}

void World::finishSceneBuild() {
    buildingScene_ = true;
    forEachSystem(systemOrder_, [&](WorldSystem& s) { s.sceneLoaded(*active_); });
    onSceneLoaded.invoke(*active_);  // handlers asking for another scene get it after this one
    buildingScene_ = false;
}

bool World::heldByBuild(const Behaviour* b) const { return staging_ && b->object_->scene_ == active_.get(); }

std::shared_ptr<SceneLoadOperation> World::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    if (!sceneRegistered(name)) {
        log::error("World: Scene '" + name + "' is not registered");
        op->failed = true;
        op->isDone = true;
        return op;
    }
    if (asyncLoad_ && asyncLoad_ != op) {
        asyncLoad_->failed = true;
        asyncLoad_->isDone = true;
    }
    asyncLoad_ = op;
    return op;
}

void World::advanceAsyncLoad() {
    if (!asyncLoad_) return;
    auto op = asyncLoad_;
    if (!staging_ || staging_->op != op) {
        beginSceneBuild(op->sceneName);
        staging_ = std::make_unique<Staging>();
        staging_->op = op;
        buildingScene_ = true;
        staging_->steps = sceneTable()[op->sceneName]();
        buildingScene_ = false;
        op->stepCount = static_cast<int>(staging_->steps.size());
    }
    // One step a frame, so that the frames in between stay short and the same on every machine.
    Staging& st = *staging_;
    if (st.next < st.steps.size()) {
        buildingScene_ = true;
        bool finished = st.steps[st.next](*active_);
        // Waited for here, not tried again next frame: how long a worker takes must not decide
        // which frame the scene starts on.
        while (!finished && repeatableLoads && staging_ && staging_->op == op) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            finished = st.steps[st.next](*active_);
        }
        buildingScene_ = false;
        if (!staging_ || staging_->op != op) return;  // a step asked for another scene
        if (finished) {
            ++st.next;
            op->stepsDone = static_cast<int>(st.next);
        }
        op->progress =
            0.9f * static_cast<float>(st.next) / static_cast<float>(std::max<size_t>(1, st.steps.size()));
        return;
    }
    op->progress = 0.9f;
    if (!op->allowSceneActivation) return;
    asyncLoad_.reset();
    staging_.reset();
    finishSceneBuild();
    op->progress = 1.0f;
    op->isDone = true;
}

// ---------------------------------------------------------------- objects

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    return parent ? parent->scene().createObject(std::move(name), parent)
                  : active_->createObject(std::move(name));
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
    std::function<SceneObject*(const SceneObject&, SceneObject*)> copyTree = [&](const SceneObject& s,
                                                                                 SceneObject* p) {
        SceneObject* c = target.createObject(s.name, p);
        c->tag = s.tag;
        c->layer = s.layer;
        c->localPos_ = s.localPos_;
        c->localRot_ = s.localRot_;
        c->localScale_ = s.localScale_;
        c->activeSelf_ = (&s == &src && s.isTemplate_) ? true : s.activeSelf_;
        c->activeInHierarchy_ = c->activeSelf_ && (!p || p->activeInHierarchy_);
        map.map[s.lifeToken().get()] = c->lifeToken();
        pending.push_back({c, {}});
        for (SceneObject* ch : s.children_)
            if (!ch->pendingDestroy_) copyTree(*ch, c);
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
    // Finally the lifecycle, parents before children, once every behaviour of the copy is in place
    // (a root's creation callback may look for its children's behaviours).
    std::vector<Ref<Behaviour>> fresh;
    for (Pending& pe : pending)
        for (auto& [b, fn] : pe.comps) {
            b->object_ = pe.obj;
            fresh.emplace_back(b.get());
            pe.obj->components_.push_back({std::move(b), fn});
        }
    Ref<SceneObject> rootRef(root);
    for (auto& r : fresh)
        if (Behaviour* b = r.get()) registerBehaviour(b);
    return rootRef.get();
}

SceneObject* World::instantiate(const SceneObject& src, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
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
    destroyQueue_.emplace_back(o);
}

void World::destroy(Behaviour* b) {
    if (!b || b->destroyed_) return;
    b->destroyed_ = true;
    behaviourDestroyQueue_.emplace_back(b);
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
    registry_.reorder();
}

void World::destroyObjectNow(SceneObject* o) {
    std::vector<Ref<SceneObject>> doomed;
    retireTree(o, doomed);
    eraseObjects(doomed);
}

void World::retireTree(SceneObject* o, std::vector<Ref<SceneObject>>& doomed) {
    // Callbacks first (parents before children), then unlink; the subtree is deleted by eraseObjects.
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
    for (SceneObject* c : all) doomed.emplace_back(c);
}

void World::eraseObjects(const std::vector<Ref<SceneObject>>& doomed) {
    // One pass over each scene's list however many objects go.
    std::unordered_map<Scene*, std::unordered_set<SceneObject*>> byScene;
    for (auto& r : doomed)
        if (SceneObject* c = r.get()) byScene[c->scene_].insert(c);
    for (auto& [s, set] : byScene) s->eraseBatch(set);
}

void World::retireBehaviour(Behaviour* b) {
    b->destroyed_ = true;
    stopRoutinesOf(b);
    if (b->enabledCalled_) {
        b->enabledCalled_ = false;
        if (b->listed()) registry_.remove(b);
        b->onDisable();
    }
    if (b->created_) {
        b->created_ = false;
        b->onDestroy();
    }
    stopRoutinesOf(b);
    if (b->registryIndex_ < behaviours_.size() && behaviours_[b->registryIndex_] == b)
        behaviours_[b->registryIndex_] = nullptr;
    if (b->steppedIndex_ < stepped_.size() && stepped_[b->steppedIndex_] == b)
        stepped_[b->steppedIndex_] = nullptr;
    needsCompaction_ = true;
}

void World::processDestroyQueue() {
    // Destroying can queue more destruction (destroy callbacks); loop until quiet, but a callback
    // that destroys something new every time must not hang the frame.
    constexpr int kMaxDestroyRounds = 16;
    int round = 0;
    for (; round < kMaxDestroyRounds && (!destroyQueue_.empty() || !behaviourDestroyQueue_.empty());
         ++round) {
        auto bq = std::move(behaviourDestroyQueue_);
        behaviourDestroyQueue_.clear();
        for (auto& ref : bq) {
            // The object may have gone already, taking the behaviour with it.
            Behaviour* b = ref.get();
            if (!b) continue;
            bool alive = false;
            if (b->registryIndex_ < behaviours_.size() && behaviours_[b->registryIndex_] == b) alive = true;
            if (!alive) continue;
            Ref<SceneObject> o(b->object_);
            retireBehaviour(b);
            if (!o) continue;  // its destroy callback took the object along
            auto& comps = o->components_;
            comps.erase(std::remove_if(comps.begin(), comps.end(),
                                       [&](const SceneObject::Slot& s) { return s.b.get() == b; }),
                        comps.end());
        }
        auto q = std::move(destroyQueue_);
        destroyQueue_.clear();
        std::unordered_set<SceneObject*> queued;
        for (auto& r : q)
            if (SceneObject* o = r.get()) queued.insert(o);
        std::vector<Ref<SceneObject>> doomed;
        for (auto& r : q) {
            SceneObject* o = r.get();
            if (!o) continue;  // destroyed at once or unloaded with its scene meanwhile
            // A queued child of a queued parent goes with its parent.
            bool ancestorQueued = false;
            for (SceneObject* p = o->parent_; p && !ancestorQueued; p = p->parent_)
                ancestorQueued = queued.count(p) > 0;
            if (ancestorQueued) continue;
            retireTree(o, doomed);
        }
        eraseObjects(doomed);
    }
    if (round == kMaxDestroyRounds && (!destroyQueue_.empty() || !behaviourDestroyQueue_.empty()))
        log::error("World: destroy callbacks kept queuing destruction for " +
                   std::to_string(kMaxDestroyRounds) + " rounds; the rest waits for the next frame");
}

void World::processDelayedDestroys() {
    // One pass that keeps the waiting entries in order (many timed destroys are common: effects).
    std::vector<SceneObject*> due;
    size_t keep = 0;
    for (size_t i = 0; i < delayed_.size(); ++i) {
        SceneObject* o = delayed_[i].target.get();
        if (!o) continue;
        if (clock_.time >= delayed_[i].at) {
            due.push_back(o);
            continue;
        }
        if (keep != i) delayed_[keep] = std::move(delayed_[i]);
        ++keep;
    }
    delayed_.resize(keep);
    for (SceneObject* o : due) destroy(o);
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
    b->steppedIndex_ = stepped_.size();
    stepped_.push_back(b);
    if (b->object_->activeInHierarchy()) enableBehaviour(b);
}

void World::enableBehaviour(Behaviour* b) {
    if (b->destroyed_ || !b->object_->activeInHierarchy()) return;
    if (!b->created_) {
        b->created_ = true;
        b->onCreate();
        // Creation may destroy the behaviour or hide its own object (a panel closed at start).
        if (b->destroyed_ || !b->object_->activeInHierarchy()) return;
    }
    if (b->enabled_ && !b->enabledCalled_) {
        b->enabledCalled_ = true;
        if (b->listed()) registry_.add(b);
        b->onEnable();
        if (!b->started_) pendingFirstFrame_.push_back(Ref<Behaviour>(b));
    }
}

void World::disableBehaviour(Behaviour* b) {
    if (b->enabledCalled_) {
        b->enabledCalled_ = false;
        if (b->listed()) registry_.remove(b);
        b->onDisable();
    }
}

template <class F>
void World::forEachBehaviour(F&& f) {
    // Behaviours added during the loop wait for the next frame; removed ones are nulled, not erased.
    size_t n = stepped_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = stepped_[i];
        if (b && b->started_ && b->enabledCalled_ && !b->destroyed_) {
            f(b);
            if (b->unused_ == Behaviour::kNoStepCallbacks) needsCompaction_ = true;
        }
    }
}

void World::runFirstFrames() {
    // Behaviours of a scene still being built get theirs once it starts.
    std::vector<Ref<Behaviour>> held;
    for (size_t i = 0; i < pendingFirstFrame_.size(); ++i) {
        Behaviour* b = pendingFirstFrame_[i].get();
        if (!b || b->started_ || b->destroyed_ || !b->enabledCalled_) continue;
        if (heldByBuild(b)) {
            held.push_back(pendingFirstFrame_[i]);
            continue;
        }
        b->started_ = true;
        b->onFirstFrame();
    }
    pendingFirstFrame_.clear();
    pendingFirstFrame_.swap(held);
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

    PhaseClock timer(phaseTiming);
    phases_ = {};
    forEachSystem(systemOrder_, [](WorldSystem& s) { s.beginFrame(); });
    phases_.input = timer.lap();
    runFirstFrames();
    phases_.update = timer.lap();
    physicsSteps(timer);
    forEachBehaviour([](Behaviour* b) {
        if (!(b->unused_ & Behaviour::kNoFrame)) b->onFrame();
    });
    phases_.update += timer.lap();
    resumeRoutines();
    phases_.routines += timer.lap();
    forEachSystem(systemOrder_, [](WorldSystem& s) { s.afterRoutines(); });
    forEachBehaviour([](Behaviour* b) {
        if (!(b->unused_ & Behaviour::kNoAfterFrame)) b->onAfterFrame();
    });
    phases_.interface = timer.lap();
    forEachSystem(systemOrder_, [](WorldSystem& s) { s.render(); });
    phases_.render = timer.lap();

    processDelayedDestroys();
    processDestroyQueue();
    advanceAsyncLoad();
    runPendingScenes();
    if (needsCompaction_) compact();
    phases_.cleanup = timer.lap();
    inFrame_ = false;
}

namespace {
double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

World::PhaseClock::PhaseClock(bool on) : on_(on), last_(on ? nowMs() : 0.0) {}

double World::PhaseClock::lap() {
    if (!on_) return 0.0;
    const double t = nowMs();
    const double d = t - last_;
    last_ = t;
    return d;
}

void World::physicsSteps(PhaseClock& timer) {
    // A scene still being built does not move yet.
    if (staging_) return;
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
        timer.lap();
        forEachBehaviour([](Behaviour* b) {
            if (!(b->unused_ & Behaviour::kNoPhysicsStep)) b->onPhysicsStep();
        });
        phases_.behaviourSteps += timer.lap();
        forEachSystem(systemOrder_, [&](WorldSystem& s) { s.physicsStep(fixed); });
        forEachSystem(systemOrder_, [](WorldSystem& s) { s.afterPhysicsStep(); });
        phases_.physics += timer.lap();
        resumeRoutines(true);
        phases_.routines += timer.lap();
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
    j = 0;
    for (size_t i = 0; i < stepped_.size(); ++i)
        if (Behaviour* b = stepped_[i]; b && b->unused_ != Behaviour::kNoStepCallbacks) {
            stepped_[j] = b;
            b->steppedIndex_ = j;
            ++j;
        }
    stepped_.resize(j);
    needsCompaction_ = false;
}

size_t World::nextSystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void World::addSystem(size_t slot, std::unique_ptr<WorldSystem> s) {
    if (slot >= systems_.size()) {
        systems_.resize(slot + 1);
        systemSlots_.resize(slot + 1, nullptr);
    }
    if (WorldSystem* old = systems_[slot].get())
        systemOrder_.erase(std::remove(systemOrder_.begin(), systemOrder_.end(), old), systemOrder_.end());
    systemOrder_.push_back(s.get());
    systemSlots_[slot] = s.get();
    systems_[slot] = std::move(s);
}

// ---------------------------------------------------------------- routines

RoutineHandle World::startRoutine(Behaviour* owner, Routine r) {
    return routines_.start(owner, std::move(r), clock_);
}
void World::stopRoutine(const RoutineHandle& h) { routines_.stop(h); }
void World::stopRoutinesOf(const Behaviour* owner) { routines_.stopAllOf(owner); }
bool World::routineRunning(const RoutineHandle& h) const { return routines_.running(h); }
int World::routineCount() const { return routines_.count(); }

void World::resumeRoutines(bool physicsStep) {
    routines_.resume(clock_, physicsStep, [this](const Behaviour* b) { return heldByBuild(b); });
}

}  // namespace eng
