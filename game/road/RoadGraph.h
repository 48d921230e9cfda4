// The police neighbour graph over road waypoints and its A* route search, on plain positions.
// Pure logic: the line-of-sight test is a function object, so a scene-free fake can stand in for
// the physics linecast. Built once per police car; a few hundred nodes is the intended size.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Layers.h"

namespace taxi {

// A node index with a ranking value (lower is better), for sorted candidate lists.
struct NodeCandidate {
    int32_t index = 0;
    float score = 0.0f;
};

// Designer settings of a police car that shape its graph.
struct GraphSettings {
    bool connectSequentialNodes = true;               // link every node to the next one in waypoint order
    bool closeLoopSequentially = true;                // also link last to first (only with more than 2 nodes)
    float graphConnectionDistance = 18.0f;            // m, straight-line 3D reach of a proximity link
    int graphMaxNeighbors = 6;                        // new proximity links made from each node, at most
    float graphCheckHeight = 1.0f;                    // m above both nodes of the line-of-sight test
    eng::LayerMask graphBlockMask = eng::kAllLayers;  // layers whose colliders block a link
};

// True when nothing blocks the straight line from `from` to `to` (points already lifted).
using LineClearTest = std::function<bool(const eng::Vec3& from, const eng::Vec3& to)>;

class RoadGraph {
public:
    // Sorting of candidate lists: ascending score; equal scores by ascending index, which is one
    // of the orders an unstable sort may give and keeps builds repeatable.
    static bool candidateLess(const NodeCandidate& a, const NodeCandidate& b) {
        return a.score < b.score || (a.score == b.score && a.index < b.index);
    }

    // Builds the graph over pos (one entry per node). present[i] == 0 marks a missing node: it
    // keeps its sequential links (index terms) but makes and receives no proximity link. An empty
    // `present` means every node exists; an empty `clear` means every line is clear.
    void Build(std::span<const eng::Vec3> pos, std::span<const uint8_t> present,
               const GraphSettings& settings, const LineClearTest& clear);

    void Reset(int n);
    int size() const { return static_cast<int>(adj_.size()); }
    const std::vector<int32_t>& neighbours(int i) const { return adj_[i]; }
    const std::vector<std::vector<int32_t>>& lists() const { return adj_; }

    // Ignored when a or b is outside 0 .. size-1; never stores an index twice.
    void AddEdge(int a, int b);
    bool HasEdge(int a, int b) const;

    // Route from start to goal, both included; [start] when start == goal; empty when there is no
    // route or an index is outside the graph. Costs are straight-line distances of pos.
    std::vector<int> FindPathAStar(std::span<const eng::Vec3> pos, int start, int goal) const;

    // Line tests made by the last Build (for figures and tests).
    int lineTestsLastBuild() const { return lineTests_; }

private:
    std::vector<std::vector<int32_t>> adj_;
    int lineTests_ = 0;
    // Scratch of the route search, kept to avoid allocating on every replan.
    mutable std::vector<float> g_, f_;
    mutable std::vector<int32_t> cameFrom_;
    mutable std::vector<uint8_t> state_;  // 0 unseen, 1 open, 2 closed
    mutable std::vector<int32_t> open_;
};

}  // namespace taxi
