// The ordered road waypoints of one driver, with the police neighbour graph and route search.
// Built once when the driver starts and never shared: the list and graph stay as built, while the
// positions are read live from the waypoint objects at every query (a destroyed waypoint reads as
// missing). Pure arithmetic lives in WaypointQueries and RoadGraph; this is the scene-facing shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/road/RoadGraph.h"
#include "game/road/WaypointQueries.h"

namespace taxi {

class WaypointNetwork {
public:
    // Traffic and police drivers differ in log texts, in the nearest-ahead scoring and in
    // whether CollectNodes may run without a root.
    enum class DriverKind { Traffic, Police };

    // owner: the car that owns the network (its name goes into log lines, its position stands in
    // for missing waypoints).
    WaypointNetwork(eng::SceneObject* owner, DriverKind kind);

    // The waypoint root: assignedRoot when set; else the parent of the first active object named
    // with "CarWayPoint" that has one; else the object of the first Path. Null (and an error
    // line) on failure. The result is kept as `root`.
    eng::SceneObject* FindPath(eng::SceneObject* assignedRoot = nullptr);
    // Fills `nodes` from the root's children (or, without any, every object named with
    // "CarWayPoint"), sorted by order number. False (and an error line) when none was found.
    bool CollectNodes();

    static int GetNumber(std::string_view name) { return waypoints::GetNumber(name); }
    int WrapIndex(int i) const { return waypoints::WrapIndex(i, count()); }
    // Position of node WrapIndex(i); the owner's position when that node is missing or the list
    // is empty.
    eng::Vec3 GetNodePos(int i) const;
    // Whether node i (no wrapping) exists.
    bool HasNode(int i) const;

    int FindClosestNode(const eng::Vec3& p) const;
    // With this driver's scoring: traffic adds 1000 beyond 90 degrees; police adds 0.12 per degree
    // and 20 beyond 120 degrees.
    int FindClosestNodeAhead(const eng::Vec3& p, const eng::Vec3& forward) const;

    // Police: sequential links, then proximity links that pass IsConnectionClear. Resets the
    // bad-recovery timers to one 0 per node. Without an installed connectionTest, the line test is
    // the physics linecast against settings.graphBlockMask (trigger volumes ignored).
    void BuildGraph(const GraphSettings& settings);
    void AddEdge(int a, int b) { graph.AddEdge(a, b); }
    bool HasEdge(int a, int b) const { return graph.HasEdge(a, b); }
    // Line test between the two nodes lifted by graphCheckHeight.
    bool IsConnectionClear(int a, int b) const;
    std::vector<int> FindPathAStar(int start, int goal) const;
    float Heuristic(int a, int b) const { return eng::Vec3::distance(GetNodePos(a), GetNodePos(b)); }

    int count() const { return static_cast<int>(nodes.size()); }
    DriverKind kind() const { return kind_; }
    // Current positions of every node (owner's position for missing ones) and the presence mask.
    void snapshot(std::vector<eng::Vec3>& pos, std::vector<uint8_t>* present = nullptr) const;

    eng::Ref<eng::SceneObject> root;
    std::vector<eng::Ref<eng::SceneObject>> nodes;
    RoadGraph graph;
    std::vector<float> badRecoveryTimers;
    GraphSettings graphSettings;
    // The line-of-sight test of proximity links (from, to already lifted; true when clear).
    // Without one, BuildGraph and IsConnectionClear use the physics linecast; tests install fakes.
    LineClearTest connectionTest;

private:
    std::string logPrefix() const;
    // connectionTest, or the physics linecast against graphSettings.graphBlockMask.
    LineClearTest activeConnectionTest() const;
    eng::World* world() const;

    eng::Ref<eng::SceneObject> owner_;
    DriverKind kind_;
    mutable std::vector<eng::Vec3> scratch_;
};

}  // namespace taxi
