// The navigation mesh world system: baking from scene sources, queries, stepping the agents.
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavBakeCache.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavSource.h"
#include "engine/scene/SceneObject.h"

namespace eng {

// Owns the baked mesh and the crowd that moves agents over it. Baking gathers sources into a
// NavGeometry, loads or builds a mesh from it, either at once or on a worker thread, and installs
// the result, which rebuilds the crowd and places the attached agents again. Each physics step
// passes object moves and changed parameters to the crowd, advances it and writes positions back.
// An agent's crowdId_ of 0 means it has no place in a crowd, and lastSeen_ tells moves made by
// other code from the system's own.
NavMesh::NavMesh(World& world) : world_(world) {}

NavMesh::~NavMesh() {
    for (NavAgent* a : agents_) {
        a->system_ = nullptr;
        a->crowdId_ = 0;
    }
}

// Counts active sources, not triangles: a source that adds nothing still counts, and the bake then
// goes ahead.
int NavMesh::gather(NavGeometry& g) const {
    int sources = 0;
    for (Scene* s : {&world_.activeScene(), &world_.persistentScene()}) {
        for (NavSource* src : s->findObjectsOfType<NavSource>()) {
            if (!src->isActiveAndEnabled()) continue;
            src->contribute(g);
            ++sources;
        }
    }
    return sources;
}

bool NavMesh::bake() {
    NavGeometry g;
    if (gather(g) == 0) {
        log::warning("NavMesh: nothing to bake (no NavSource in the scene)");
        clear();
        // Set on failure too, so that sceneLoaded does not try again and repeat the warning.
        bakedSinceLoad_ = true;
        return false;
    }
    return bake(g);
}

// Static and working only on its arguments, so it can run on the worker thread. Messages go into
// notes instead of the log, and install writes them out on the calling thread.
NavMesh::BakeResult NavMesh::bakeOrLoad(const NavGeometry& g, const NavBakeSettings& s,
                                        const std::string& cacheFile, bool cacheWritable) {
    BakeResult r;
    uint64_t key = 0;
    if (!cacheFile.empty()) {
        key = NavBakeCache::key(g, s);
        NavBakeCache::Loaded l = NavBakeCache::load(cacheFile, key, s);
        if (l.mesh) {
            r.mesh = std::move(l.mesh);
            r.stats = l.stats;
            r.notes.push_back({false, "NavMesh: loaded the baked mesh from " + cacheFile});
            return r;
        }
        if (l.stale)
            r.notes.push_back(
                {false, "NavMesh: the mesh in " + cacheFile + " was baked from other geometry; baking anew"});
        if (!l.broken.empty())
            r.notes.push_back(
                {true, "NavMesh: the mesh in " + cacheFile + " is broken (" + l.broken + "); baking anew"});
    }
    r.mesh = BakedNavMesh::bake(g, s, &r.stats);
    // A failed store only adds a warning; the new mesh is still returned. The key has been
    // computed by now, since the file name is not empty.
    if (r.mesh && !cacheFile.empty() && cacheWritable) {
        const std::string why = NavBakeCache::store(cacheFile, key, *r.mesh);
        if (!why.empty())
            r.notes.push_back({true, "NavMesh: could not keep the mesh in " + cacheFile + ": " + why});
    }
    return r;
}

bool NavMesh::bake(const NavGeometry& geometry) {
    return install(bakeOrLoad(geometry, settings, cacheFile, cacheWritable));
}

bool NavMesh::install(BakeResult r) {
    for (const auto& [warn, line] : r.notes) warn ? log::warning(line) : log::info(line);
    return install(std::move(r.mesh), r.stats);
}

void NavMesh::beginBake() {
    // Only one bake is pending at a time; the result of an earlier one is waited for and then
    // dropped unused.
    if (pendingBake_.valid()) pendingBake_.wait();
    NavGeometry g;
    // Scene objects are read here, on the calling thread. The worker gets its own geometry,
    // settings and file name, so later changes to the system do not reach it.
    const bool nothing = gather(g) == 0;
    NavBakeSettings s = settings;
    s.background = true;
    // launch::async matters: a deferred task would never report ready to the zero-length wait in
    // finishBake, and the poll would never end.
    pendingBake_ = std::async(std::launch::async,
                              [g = std::move(g), s, nothing, file = cacheFile, writable = cacheWritable] {
                                  if (nothing) {
                                      BakeResult r;
                                      r.nothing = true;
                                      return r;
                                  }
                                  return bakeOrLoad(g, s, file, writable);
                              });
}

bool NavMesh::finishBake(bool* baked) {
    // With no bake pending this counts as finished, and baked reports whether a mesh is in place.
    if (!pendingBake_.valid()) {
        if (baked) *baked = mesh_ != nullptr;
        return true;
    }
    if (pendingBake_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    // get() leaves the future invalid, so bakeRunning() turns false and the result is installed
    // only once.
    BakeResult r = pendingBake_.get();
    bool ok = false;
    if (r.nothing) {
        log::warning("NavMesh: nothing to bake (no NavSource in the scene)");
        clear();
        bakedSinceLoad_ = true;
    } else {
        ok = install(std::move(r));
    }
    if (baked) *baked = ok;
    return true;
}

// A null mesh replaces the previous one too, leaving the world without a mesh. Clearing
// warnedEmpty_ lets the missing-mesh warning appear once more.
bool NavMesh::install(std::unique_ptr<BakedNavMesh> mesh, const NavBakeStats& st) {
    bakedSinceLoad_ = true;
    mesh_ = std::move(mesh);
    stats_ = st;
    warnedEmpty_ = false;
    if (mesh_)
        log::info("NavMesh: baked " + std::to_string(st.polygons) + " polygons in " +
                  std::to_string(st.tilesWithPolygons) + " tiles from " + std::to_string(st.inputTriangles) +
                  " triangles");
    rebuildCrowd();
    return mesh_ != nullptr;
}

void NavMesh::clear() {
    mesh_.reset();
    rebuildCrowd();
}

// Ids belong to the crowd that issued them, so they are zeroed before a new one is made. Agents
// are added afresh without their old destinations, and maxAgents takes effect only here.
void NavMesh::rebuildCrowd() {
    crowd_.reset();
    for (NavAgent* a : agents_) a->crowdId_ = 0;
    if (!mesh_) return;
    crowd_ = std::make_unique<NavCrowd>(*mesh_, maxAgents);
    for (NavAgent* a : agents_) place(a);
}

// The crowd works at ground level, the object baseOffset above it: with an offset of 1, an object
// at y = 3 is added at y = 2, and the offset is added back when writing.
void NavMesh::place(NavAgent* a) {
    if (!crowd_) return;
    a->lastSeen_ = a->object().position();
    a->crowdId_ = crowd_->add(a->lastSeen_ - Vec3{0, a->baseOffset, 0}, a->params());
    if (crowd_->onMesh(a->crowdId_) && a->updatePosition) {
        a->object().setPosition(crowd_->position(a->crowdId_) + Vec3{0, a->baseOffset, 0});
        // Read back after the snap, or the next physics step would take the snap for a move by
        // other code and warp the agent.
        a->lastSeen_ = a->object().position();
    }
}

void NavMesh::attach(NavAgent* a) {
    // Attaching twice is harmless; a second entry would give the agent two places in the crowd.
    if (std::find(agents_.begin(), agents_.end(), a) != agents_.end()) return;
    agents_.push_back(a);
    a->system_ = this;
    // Without a crowd the agent just stays in the list, and rebuildCrowd places it once a mesh is
    // installed.
    if (!crowd_) {
        // Says once that there is no mesh; one being baked places the agent when it is in.
        if (!pendingBake_.valid()) ready();
        return;
    }
    place(a);
    if (!crowd_->onMesh(a->crowdId_))
        log::warning("NavAgent '" + a->object().name + "': not close enough to the navigation mesh");
}

void NavMesh::detach(NavAgent* a) {
    auto it = std::find(agents_.begin(), agents_.end(), a);
    if (it == agents_.end()) return;
    agents_.erase(it);
    if (crowd_ && a->crowdId_) crowd_->remove(a->crowdId_);
    a->crowdId_ = 0;
    a->system_ = nullptr;
}

bool NavMesh::ready() const {
    if (mesh_) return true;
    if (!warnedEmpty_) log::warning("NavMesh: no navigation mesh is baked; navigation queries find nothing");
    warnedEmpty_ = true;
    return false;
}

bool NavMesh::samplePosition(const Vec3& p, NavHit& hit, float maxDistance, NavAreaMask mask) const {
    // Reset first, so a failed query does not leave an earlier result in hit.
    hit = NavHit{};
    return ready() && mesh_->samplePosition(p, maxDistance, mask, hit);
}

bool NavMesh::calculatePath(const Vec3& from, const Vec3& to, NavPath& path, NavAreaMask mask) const {
    path.clear();
    return ready() && mesh_->calculatePath(from, to, mask, path) != NavPathStatus::Invalid;
}

float NavMesh::pathDistance(const Vec3& from, const Vec3& to, NavAreaMask mask) const {
    // A partial path ends short of the target, so it counts as unreachable here although
    // calculatePath accepts it.
    NavPath path;
    if (!calculatePath(from, to, path, mask) || path.status != NavPathStatus::Complete)
        return std::numeric_limits<float>::infinity();
    return path.length();
}

bool NavMesh::raycast(const Vec3& from, const Vec3& to, NavHit& hit, NavAreaMask mask) const {
    hit = NavHit{};
    return ready() && mesh_->raycast(from, to, mask, hit);
}

void NavMesh::physicsStep(float dt) {
    if (!crowd_ || agents_.empty()) return;
    // Squared threshold of 1 cm: a 2 cm move gives 0.0004 against 0.0001 and counts, while smaller
    // drift is ignored.
    constexpr float kMovedSq = 0.01f * 0.01f;
    for (NavAgent* a : agents_) {
        if (!a->crowdId_) continue;
        NavAgentParams p = a->params();
        if (!(crowd_->params(a->crowdId_) == p)) crowd_->setParams(a->crowdId_, p);
        // Code moved the object: put the agent there, still heading where it was going.
        Vec3 now = a->object().position();
        if ((now - a->lastSeen_).sqrLength() > kMovedSq) {
            // Read before the warp, which clears the path. An agent that had already arrived is
            // not sent back to its old destination.
            bool had = crowd_->hasPath(a->crowdId_) || crowd_->pathPending(a->crowdId_);
            bool reached = crowd_->arrived(a->crowdId_);
            Vec3 dest = crowd_->destination(a->crowdId_);
            a->lastSeen_ = now;
            if (crowd_->warp(a->crowdId_, now - Vec3{0, a->baseOffset, 0}) && had && !reached)
                crowd_->setDestination(a->crowdId_, dest);
        }
    }
    crowd_->update(dt);
    for (NavAgent* a : agents_) {
        if (!a->crowdId_ || !a->updatePosition || !crowd_->onMesh(a->crowdId_)) continue;
        SceneObject& o = a->object();
        o.setPosition(crowd_->position(a->crowdId_) + Vec3{0, a->baseOffset, 0});
        if (a->updateRotation) {
            Vec3 v = crowd_->velocity(a->crowdId_);
            // Only horizontal motion turns the object, so it stays upright on slopes. Below 0.05
            // m/s it keeps its heading, as the direction of a tiny velocity is mostly noise.
            v.y = 0;
            if (v.sqrLength() > 0.05f * 0.05f)
                o.setRotation(Quat::rotateTowards(o.rotation(), Quat::lookRotation(v), a->angularSpeed * dt));
        }
        // Records the system's own write, so that the next step does not see it as an outside
        // move.
        a->lastSeen_ = o.position();
    }
}

void NavMesh::sceneUnloading(Scene&) {
    // The result is discarded, so that finishBake cannot later install a mesh made from the
    // unloaded scene.
    if (pendingBake_.valid()) pendingBake_.wait();
    pendingBake_ = {};
    // The mesh belonged to the scene's geometry; agents kept across scenes wait for the next one.
    mesh_.reset();
    rebuildCrowd();
    bakedSinceLoad_ = false;
}

void NavMesh::sceneLoaded(Scene& scene) {
    if (bakedSinceLoad_) return;
    // Checked first so that a scene without sources loads without the nothing-to-bake warning.
    bool anySource = !scene.findObjectsOfType<NavSource>().empty() ||
                     !world_.persistentScene().findObjectsOfType<NavSource>().empty();
    if (anySource) bake();
}

}  // namespace eng
