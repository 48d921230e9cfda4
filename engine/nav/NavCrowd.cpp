// Detour crowd wrapper.
#include "engine/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <limits>
#include <map>

#include "engine/core/Log.h"
#include "engine/nav/BakedNavMeshImpl.h"

namespace eng {
namespace {
// Runs agents in a Detour crowd under ids of its own. An id outlives the Detour slot: an agent
// that finds no mesh or no free slot keeps its Record with index -1 and can be warped in later.
// add() and warp() place an agent, setDestination() snaps the target and requests a path, and
// update() steps the crowd and then decides who has arrived. The queries combine the Record's
// flags with Detour's agent state, because a path request is answered during later updates.
constexpr float kPlaceExtents[3] = {1.0f, 2.0f, 1.0f};   // how far an agent may be from the mesh to be placed
// Half sizes of the search box: a target may lie 2 m to the side on x or z and 4 m above or below.
constexpr float kTargetExtents[3] = {2.0f, 4.0f, 2.0f};  // how far a destination may be from the mesh
// The smallest stopping distance in use, since a steered agent may never hit its target point
// exactly.
constexpr float kArriveEpsilon = 0.05f;
constexpr float kInf = std::numeric_limits<float>::infinity();

// The flags go with the slot: place() clears both whenever it puts the agent somewhere new, and
// arrived is true only while hasDestination is.
struct Record {
    NavAgentParams params;
    int index = -1;  // in the Detour crowd; -1 while off the mesh
    Vec3 pos{};      // while off the mesh
    Vec3 destination{};
    bool hasDestination = false;
    bool arrived = false;
};
}  // namespace

struct NavCrowd::Impl {
    // Not owned. The crowd works on this mesh's Detour object, so the mesh must outlive the crowd.
    const BakedNavMesh* mesh = nullptr;
    dtCrowd* crowd = nullptr;
    std::map<int, Record> agents;
    int nextId = 1;
    std::vector<NavAreaMask> filterMasks;  // crowd filter slot -> area mask
    bool warnedFilters = false;
    bool warnedFull = false;

    ~Impl() { dtFreeCrowd(crowd); }

    // Finds or makes the crowd filter for a mask; agents with equal masks share one. Slots are not
    // given back, so the limit counts the different masks seen over the crowd's life. Past it,
    // slot 0 is used, which the constructor sets to all areas.
    int filterSlot(NavAreaMask mask) {
        for (size_t i = 0; i < filterMasks.size(); ++i)
            if (filterMasks[i] == mask) return static_cast<int>(i);
        if (filterMasks.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
            if (!warnedFilters)
                log::warning("NavMesh: more than 16 different agent area masks; extra ones use all areas");
            warnedFilters = true;
            return 0;
        }
        int slot = static_cast<int>(filterMasks.size());
        filterMasks.push_back(mask);
        BakedNavMesh::Impl::makeFilter(mask, *crowd->getEditableFilter(slot));
        return slot;
    }

    // Raises radius and height to at least 1 cm and speed and acceleration to at least 0; the
    // comparisons also send NaN to those floors. The ranges grow with the radius: 0.5 m gives a
    // neighbour range of 6 m and a path optimisation range of 15 m.
    dtCrowdAgentParams detourParams(const NavAgentParams& p) {
        dtCrowdAgentParams d{};
        d.radius = p.radius > 0.01f ? p.radius : 0.01f;
        d.height = p.height > 0.01f ? p.height : 0.01f;
        d.maxSpeed = p.maxSpeed > 0 ? p.maxSpeed : 0;
        d.maxAcceleration = p.maxAcceleration > 0 ? p.maxAcceleration : 0;
        d.collisionQueryRange = d.radius * 12.0f;
        d.pathOptimizationRange = d.radius * 30.0f;
        d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        // Concerns only this agent's own steering; others that avoid still see it as a neighbour.
        if (p.avoidOthers) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        d.separationWeight = 2.0f;
        d.obstacleAvoidanceType = 0;
        d.queryFilterType = static_cast<unsigned char>(filterSlot(p.areaMask));
        return d;
    }

    // Nearest polygon to p within ext over the agent's areas; false when none.
    bool snap(const Vec3& p, const float* ext, NavAreaMask mask, dtPolyRef& ref, Vec3& out) const {
        const dtNavMeshQuery* q = crowd->getNavMeshQuery();
        if (!q || !p.isFinite()) return false;
        dtQueryFilter f;
        BakedNavMesh::Impl::makeFilter(mask, f);
        float n[3];
        ref = 0;
        // Detour reports success even when the box holds no polygon and leaves ref at 0, so both
        // have to be tested.
        if (dtStatusFailed(q->findNearestPoly(&p.x, ext, &f, &ref, n)) || !ref) return false;
        out = {n[0], n[1], n[2]};
        return true;
    }

    // Puts the record into the Detour crowd at p (snapped), or leaves it off the mesh.
    bool place(Record& r, const Vec3& p) {
        // The old slot is freed first, so an agent can be warped even in a full crowd, and it
        // starts again without its old corridor or speed.
        if (r.index >= 0) {
            crowd->removeAgent(r.index);
            r.index = -1;
        }
        // Set before anything can fail, so that position() has an answer for an agent left off the
        // mesh.
        r.pos = p;
        r.hasDestination = false;
        r.arrived = false;
        dtPolyRef ref;
        Vec3 s;
        if (!snap(p, kPlaceExtents, r.params.areaMask, ref, s)) return false;
        dtCrowdAgentParams dp = detourParams(r.params);
        int idx = crowd->addAgent(&s.x, &dp);
        if (idx < 0) {
            if (!warnedFull)
                log::warning("NavMesh: agent limit (" + std::to_string(crowd->getAgentCount()) + ") reached");
            warnedFull = true;
            return false;
        }
        r.index = idx;
        r.pos = s;
        return true;
    }

    const dtCrowdAgent* agent(const Record& r) const {
        return r.index >= 0 ? crowd->getAgent(r.index) : nullptr;
    }

    // The states a requested target goes through before its path is there.
    static bool pending(const dtCrowdAgent* a) {
        return a->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
               a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
               a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    }

    // Length of the straightened corridor from the agent to the corridor's end.
    float pathLength(const dtCrowdAgent* a) const {
        Vec3 p{a->npos[0], a->npos[1], a->npos[2]};
        // Detour keeps only the next few corners. If the last one carries the end flag they cover
        // the whole way and their legs are simply added: corners 3 m and 7 m ahead on a line give
        // 3 + 4 = 7.
        if (a->ncorners > 0 && (a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            float len = 0;
            for (int i = 0; i < a->ncorners; ++i) {
                Vec3 c{a->cornerVerts[i * 3], a->cornerVerts[i * 3 + 1], a->cornerVerts[i * 3 + 2]};
                len += Vec3::distance(p, c);
                p = c;
            }
            return len;
        }
        const float* t = a->corridor.getTarget();
        Vec3 target{t[0], t[1], t[2]};
        if (a->ncorners == 0) return Vec3::distance(p, target);
        // The corners stop short of the end, so the whole corridor is straightened, up to 256
        // points. The first point is about where the agent stands and adds next to nothing.
        constexpr int kMax = 256;
        float pts[kMax * 3];
        int n = 0;
        const dtNavMeshQuery* q = crowd->getNavMeshQuery();
        if (dtStatusFailed(q->findStraightPath(a->npos, t, a->corridor.getPath(), a->corridor.getPathCount(),
                                               pts, nullptr, nullptr, &n, kMax)) ||
            n == 0)
            return Vec3::distance(p, target);
        float len = 0;
        for (int i = 0; i < n; ++i) {
            Vec3 c{pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]};
            len += Vec3::distance(p, c);
            p = c;
        }
        return len;
    }

    const Record* find(int id) const {
        auto it = agents.find(id);
        return it == agents.end() ? nullptr : &it->second;
    }
    Record* find(int id) {
        auto it = agents.find(id);
        return it == agents.end() ? nullptr : &it->second;
    }
};

NavCrowd::NavCrowd(const BakedNavMesh& mesh, int maxAgents)
    : impl_(std::make_unique<Impl>()), maxAgents_(maxAgents) {
    impl_->mesh = &mesh;
    impl_->crowd = dtAllocCrowd();
    // Raised before init(), which sizes the crowd's agent pool by it.
    if (maxAgents_ < 1) maxAgents_ = 1;
    // Radius 2 covers any person or small vehicle; it sizes the neighbour grid.
    impl_->crowd->init(maxAgents_, 2.0f, mesh.impl().nav);
    // Entry 0 must describe crowd filter 0, the fallback of filterSlot(); other masks then start
    // at slot 1.
    impl_->filterMasks.push_back(kAllNavAreas);
    BakedNavMesh::Impl::makeFilter(kAllNavAreas, *impl_->crowd->getEditableFilter(0));
}

// Defined here because deleting Impl through unique_ptr needs its full definition.
NavCrowd::~NavCrowd() = default;

// Returns an id even when the agent could not be placed; onMesh() tells. Ids count up from 1 and
// are not reused, so an outdated id finds nothing rather than another agent.
int NavCrowd::add(const Vec3& pos, const NavAgentParams& params) {
    int id = impl_->nextId++;
    Record& r = impl_->agents[id];
    r.params = params;
    impl_->place(r, pos);
    return id;
}

void NavCrowd::remove(int id) {
    Record* r = impl_->find(id);
    if (!r) return;
    if (r->index >= 0) impl_->crowd->removeAgent(r->index);
    impl_->agents.erase(id);
}

bool NavCrowd::contains(int id) const { return impl_->find(id) != nullptr; }
int NavCrowd::count() const { return static_cast<int>(impl_->agents.size()); }

// Updates the agent where it stands, keeping its position and destination. Off the mesh the
// settings are only stored, for the next place().
void NavCrowd::setParams(int id, const NavAgentParams& params) {
    Record* r = impl_->find(id);
    if (!r) return;
    r->params = params;
    if (r->index >= 0) {
        dtCrowdAgentParams dp = impl_->detourParams(params);
        impl_->crowd->updateAgentParameters(r->index, &dp);
    }
}

// An unknown id gives shared defaults. Otherwise the reference holds until that agent is removed,
// as map entries do not move.
const NavAgentParams& NavCrowd::params(int id) const {
    static const NavAgentParams none;
    const Record* r = impl_->find(id);
    return r ? r->params : none;
}

bool NavCrowd::setDestination(int id, const Vec3& target) {
    Record* r = impl_->find(id);
    if (!r || r->index < 0) return false;
    dtPolyRef ref;
    Vec3 s;
    // Both calls that can fail come before the record is touched, so a refused target leaves the
    // old destination in force.
    if (!impl_->snap(target, kTargetExtents, r->params.areaMask, ref, s)) return false;
    if (!impl_->crowd->requestMoveTarget(r->index, ref, &s.x)) return false;
    r->destination = s;
    r->hasDestination = true;
    r->arrived = false;
    return true;
}

void NavCrowd::resetPath(int id) {
    Record* r = impl_->find(id);
    if (!r) return;
    if (r->index >= 0) impl_->crowd->resetMoveTarget(r->index);
    r->hasDestination = false;
    r->arrived = false;
}

// On false for a known id the agent has left the mesh: it keeps pos as its position but loses its
// destination.
bool NavCrowd::warp(int id, const Vec3& pos) {
    Record* r = impl_->find(id);
    if (!r) return false;
    return impl_->place(*r, pos);
}

void NavCrowd::update(float dt) {
    // Written as a negation so that NaN returns too.
    if (!(dt > 0)) return;
    impl_->crowd->update(dt, nullptr);
    for (auto& [id, r] : impl_->agents) {
        if (r.index < 0 || !r.hasDestination || r.arrived) continue;
        dtCrowdAgent* a = impl_->crowd->getEditableAgent(r.index);
        // Until the target is valid the corridor does not yet lead to it, and its length could
        // pass for an arrival.
        if (!a || a->state != DT_CROWDAGENT_STATE_WALKING || a->targetState != DT_CROWDAGENT_TARGET_VALID)
            continue;
        // A stoppingDistance of 0 gives 0.05 m here, one of 1.5 gives 1.5 m.
        float stop = r.params.stoppingDistance > kArriveEpsilon ? r.params.stoppingDistance : kArriveEpsilon;
        // Only the real end of the path counts (not the end of a path still being extended).
        if (a->targetReplan) continue;
        if (impl_->pathLength(a) <= stop) {
            r.arrived = true;
            // Ends Detour's steering, while hasDestination stays set so that arrived() and
            // hasPath() remain true. Zeroing the velocities halts the agent at once instead of
            // letting it brake over later steps.
            impl_->crowd->resetMoveTarget(r.index);
            dtVset(a->vel, 0, 0, 0);
            dtVset(a->dvel, 0, 0, 0);
            dtVset(a->nvel, 0, 0, 0);
        }
    }
}

Vec3 NavCrowd::position(int id) const {
    const Record* r = impl_->find(id);
    if (!r) return {};
    if (const dtCrowdAgent* a = impl_->agent(*r)) return {a->npos[0], a->npos[1], a->npos[2]};
    return r->pos;
}

Vec3 NavCrowd::velocity(int id) const {
    const Record* r = impl_->find(id);
    const dtCrowdAgent* a = r ? impl_->agent(*r) : nullptr;
    return a ? Vec3{a->vel[0], a->vel[1], a->vel[2]} : Vec3{};
}

Vec3 NavCrowd::desiredVelocity(int id) const {
    const Record* r = impl_->find(id);
    const dtCrowdAgent* a = r ? impl_->agent(*r) : nullptr;
    return a ? Vec3{a->dvel[0], a->dvel[1], a->dvel[2]} : Vec3{};
}

Vec3 NavCrowd::destination(int id) const {
    const Record* r = impl_->find(id);
    // Without a destination, or after a failed placement, this is the agent's own position.
    return r && r->hasDestination ? r->destination : position(id);
}

bool NavCrowd::onMesh(int id) const {
    const Record* r = impl_->find(id);
    const dtCrowdAgent* a = r ? impl_->agent(*r) : nullptr;
    // A slot alone is not enough: Detour marks an agent invalid when it has no polygon to stand
    // on.
    return a && a->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavCrowd::pathPending(int id) const {
    const Record* r = impl_->find(id);
    const dtCrowdAgent* a = r ? impl_->agent(*r) : nullptr;
    return a && r->hasDestination && !r->arrived && Impl::pending(a);
}

bool NavCrowd::hasPath(int id) const {
    const Record* r = impl_->find(id);
    const dtCrowdAgent* a = r ? impl_->agent(*r) : nullptr;
    if (!a || !r->hasDestination) return false;
    // update() has cleared Detour's target by now, so its state would no longer say VALID.
    if (r->arrived) return true;
    return a->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavCrowd::pathPartial(int id) const {
    const Record* r = impl_->find(id);
    const dtCrowdAgent* a = r ? impl_->agent(*r) : nullptr;
    return a && r->hasDestination && a->partial;
}

bool NavCrowd::arrived(int id) const {
    const Record* r = impl_->find(id);
    return r && r->hasDestination && r->arrived;
}

float NavCrowd::remainingDistance(int id) const {
    const Record* r = impl_->find(id);
    const dtCrowdAgent* a = r ? impl_->agent(*r) : nullptr;
    if (!a || !r->hasDestination) return 0.0f;
    Vec3 p{a->npos[0], a->npos[1], a->npos[2]};
    // The target was reset on arrival, so the straight line to the stored destination is measured
    // instead of the corridor.
    if (r->arrived) return Vec3::distance(p, r->destination);
    // Infinity keeps a caller's "close enough" test from passing before a path exists; a failed
    // request gives it as well.
    if (Impl::pending(a) || a->targetState != DT_CROWDAGENT_TARGET_VALID) return kInf;
    return impl_->pathLength(a);
}

}  // namespace eng
