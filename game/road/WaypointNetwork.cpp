// Finding, ordering and querying one driver's road waypoints.
#include "game/road/WaypointNetwork.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/road/Path.h"
#include "game/road/PhysicsLineTest.h"

namespace taxi {

namespace {

// Finds a driver's waypoints, puts them in order and answers position, nearest-node and route
// queries about them. FindPath sets root, CollectNodes turns it into the sorted nodes, and
// BuildGraph links those nodes. Graph edges and recovery timers refer to nodes by index, so the
// calls belong in that order and a new CollectNodes calls for a new BuildGraph. A node destroyed
// later keeps its index; queries either skip it or put the owner's position in its place.
constexpr std::string_view kWaypointName = "CarWayPoint";

bool usable(const eng::SceneObject* o) { return o && !o->pendingDestroy() && o->activeInHierarchy(); }

// Active objects of the active scene, then of the scene that survives loads, in creation order.
template <class F>
void forEachActiveObject(eng::World& w, F&& f) {
    // A callback that returns true ends both loops, so a match in the active scene keeps the
    // persistent scene from being searched.
    for (eng::Scene* s : {&w.activeScene(), &w.persistentScene()})
        for (eng::SceneObject* o : s->objects())
            if (usable(o) && f(o)) return;
}

}  // namespace

WaypointNetwork::WaypointNetwork(eng::SceneObject* owner, DriverKind kind) : owner_(owner), kind_(kind) {}

// Falls back to the current world once the owner is gone. The result can still be null, so callers
// test it.
eng::World* WaypointNetwork::world() const {
    if (eng::SceneObject* o = owner_.get()) return &o->world();
    return eng::World::current();
}

std::string WaypointNetwork::logPrefix() const {
    std::string name = owner_ ? owner_->name : std::string();
    return kind_ == DriverKind::Police ? "PoliceCarAI '" + name + "': " : "'" + name + "': ";
}

eng::SceneObject* WaypointNetwork::FindPath(eng::SceneObject* assignedRoot) {
    eng::SceneObject* found = assignedRoot;
    eng::World* w = world();
    if (!found && w) {
        forEachActiveObject(*w, [&](eng::SceneObject* o) {
            // A match without a parent is passed over, because the parent is what becomes the
            // root. CollectNodes has no such condition and takes those objects too.
            if (o->parent() && o->name.find(kWaypointName) != std::string::npos) {
                found = o->parent();
                return true;
            }
            return false;
        });
    }
    if (!found && w) {
        if (Path* p = w->findObjectOfType<Path>()) found = &p->object();
    }
    root = found;
    if (!found)
        eng::log::error(logPrefix() + (kind_ == DriverKind::Police ? "Path not found." : "Path not found!"));
    return found;
}

bool WaypointNetwork::CollectNodes() {
    nodes.clear();
    if (eng::SceneObject* r = root.get()) {
        for (eng::SceneObject* c : r->children()) nodes.emplace_back(c);
    }
    // Reached when root is unset, destroyed or childless. The callback returns false each time so
    // that the walk visits every active object.
    if (nodes.empty()) {
        if (eng::World* w = world()) {
            forEachActiveObject(*w, [&](eng::SceneObject* o) {
                if (o->name.find(kWaypointName) != std::string::npos) nodes.emplace_back(o);
                return false;
            });
        }
    }
    // Sort by order number; a stable sort keeps child order among equal numbers, one of the
    // orders the designer may get anyway.
    std::vector<std::pair<int32_t, eng::Ref<eng::SceneObject>>> keyed;
    keyed.reserve(nodes.size());
    // A dead reference sorts as 0, like a name without a number. Numbers 10, 2 and 1 come out as
    // 1, 2, 10, where sorting by text would put 10 before 2.
    for (auto& n : nodes) keyed.emplace_back(n ? GetNumber(n->name) : 0, n);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) nodes[i] = keyed[i].second;

    if (nodes.empty()) {
        eng::log::error(logPrefix() +
                        (kind_ == DriverKind::Police ? "No waypoints found." : "No waypoints!"));
        return false;
    }
    return true;
}

bool WaypointNetwork::HasNode(int i) const { return i >= 0 && i < count() && nodes[i].alive(); }

eng::Vec3 WaypointNetwork::GetNodePos(int i) const {
    // The empty test has to come first: WrapIndex gives 0 for an empty list, and nodes[0] would
    // then be out of range.
    if (!nodes.empty()) {
        if (eng::SceneObject* o = nodes[WrapIndex(i)].get()) return o->position();
    }
    return owner_ ? owner_->position() : eng::Vec3{};
}

void WaypointNetwork::snapshot(std::vector<eng::Vec3>& pos, std::vector<uint8_t>* present) const {
    const int n = count();
    pos.resize(n);
    if (present) present->resize(n);
    eng::Vec3 fallback = owner_ ? owner_->position() : eng::Vec3{};
    for (int i = 0; i < n; ++i) {
        eng::SceneObject* o = nodes[i].get();
        // A missing node still fills its slot, because the graph finds positions by node index and
        // a gap would shift the later ones.
        pos[i] = o ? o->position() : fallback;
        if (present) (*present)[i] = o ? 1 : 0;
    }
}

int WaypointNetwork::FindClosestNode(const eng::Vec3& p) const {
    auto get = [this](int i, eng::Vec3& out) {
        eng::SceneObject* o = nodes[i].get();
        // A missing node is skipped here instead of taking the owner's position, which could lie
        // right at p and win the search.
        if (!o) return false;
        out = o->position();
        return true;
    };
    return waypoints::FindClosestNode(count(), get, p);
}

int WaypointNetwork::FindClosestNodeAhead(const eng::Vec3& p, const eng::Vec3& forward) const {
    auto get = [this](int i, eng::Vec3& out) {
        eng::SceneObject* o = nodes[i].get();
        if (!o) return false;
        out = o->position();
        return true;
    };
    // A node 10 m straight behind scores 1010 for traffic but 10 + 21.6 + 20 = 51.6 for police, so
    // a police car turns back for it when the nodes ahead score worse.
    if (kind_ == DriverKind::Police) return waypoints::FindClosestNodeAheadPolice(count(), get, p, forward);
    return waypoints::FindClosestNodeAheadTraffic(count(), get, p, forward);
}

LineClearTest WaypointNetwork::activeConnectionTest() const {
    if (connectionTest) return connectionTest;
    // With neither an installed test nor a world the function returned is empty, and
    // IsConnectionClear then counts every connection as clear.
    if (eng::World* w = world()) return PhysicsLineTest(*w, graphSettings.graphBlockMask);
    return {};
}

bool WaypointNetwork::IsConnectionClear(int a, int b) const {
    LineClearTest test = activeConnectionTest();
    if (!test) return true;
    eng::Vec3 lift = eng::Vec3::up() * graphSettings.graphCheckHeight;
    return test(GetNodePos(a) + lift, GetNodePos(b) + lift);
}

void WaypointNetwork::BuildGraph(const GraphSettings& settings) {
    // Stored before the line test is made, since activeConnectionTest reads the block mask from
    // graphSettings and would otherwise use the old one.
    graphSettings = settings;
    std::vector<uint8_t> present;
    snapshot(scratch_, &present);
    graph.Build(scratch_, present, settings, activeConnectionTest());
    badRecoveryTimers.assign(count(), 0.0f);
}

std::vector<int> WaypointNetwork::FindPathAStar(int start, int goal) const {
    if (start < 0 || goal < 0 || start >= count() || goal >= count()) return {};
    if (start == goal) return {start};
    // Positions are refreshed for each search, while the edges stay as last built. The buffer is
    // shared by const calls, so searches on one network must not run at the same time.
    snapshot(scratch_);
    return graph.FindPathAStar(scratch_, start, goal);
}

}  // namespace taxi
