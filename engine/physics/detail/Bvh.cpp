// Binned surface-area build of the bounding-volume hierarchy.
#include "engine/physics/detail/Bvh.h"

#include <algorithm>

namespace eng::detail {

namespace {
// Each axis is cut into this many slices, which gives 11 candidate split planes per axis.
constexpr int kBins = 12;
// Larger ranges are split further, but up to four items whose centres coincide may share one leaf.
constexpr uint32_t kLeafSize = 1;
}  // namespace

// buildRange reorders the boxes and centres in step with order_, so it works on copies and the
// caller's boxes keep their order. With no boxes the tree has no nodes, which cost() and the
// traversals test for. The default build leaves the refit arrays empty, so setSlotBox, refit and
// refitSlot need a tree built with refittable set.
void Bvh::build(const std::vector<Aabb>& boxes, bool refittable) {
    nodes_.clear();
    slotBoxes_.clear();
    parent_.clear();
    leafOf_.clear();
    order_.resize(boxes.size());
    if (boxes.empty()) return;
    std::vector<Aabb> b = boxes;
    std::vector<Vec3> c(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        order_[i] = static_cast<uint32_t>(i);
        c[i] = boxes[i].center();
    }
    // Leaves hold at least one item, so n items give at most 2n - 1 nodes and the array does not
    // grow during the build.
    nodes_.reserve(boxes.size() * 2);
    // The root has to exist before buildRange, whose first job writes node 0.
    nodes_.push_back({});
    buildRange(b, c, 0, static_cast<uint32_t>(boxes.size()));
    if (!refittable) return;
    slotBoxes_ = std::move(b);  // the build left them in slot order
    // The loop below sets the parent of child nodes only, so the root keeps 0, its own index.
    parent_.assign(nodes_.size(), 0);
    leafOf_.assign(boxes.size(), 0);
    for (uint32_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (n.count) {
            for (uint32_t k = n.left; k < n.left + n.count; ++k) leafOf_[k] = i;
        } else {
            parent_[n.left] = i;
            parent_[n.left + 1] = i;
        }
    }
}

// Takes an inner node's box from its children's stored boxes, so those must be up to date first.
// The fresh Aabb is inverted (min +infinity, max -infinity), so the first grow sets it to that box
// exactly.
void Bvh::fitNode(uint32_t i) {
    Node& n = nodes_[i];
    Aabb b;
    if (n.count) {
        for (uint32_t k = n.left; k < n.left + n.count; ++k) b.grow(slotBoxes_[k]);
    } else {
        for (uint32_t c = n.left; c <= n.left + 1; ++c) {
            const Node& ch = nodes_[c];
            b.grow(Aabb{{ch.bmin[0], ch.bmin[1], ch.bmin[2]}, {ch.bmax[0], ch.bmax[1], ch.bmax[2]}});
        }
    }
    n.bmin[0] = b.min.x, n.bmin[1] = b.min.y, n.bmin[2] = b.min.z;
    n.bmax[0] = b.max.x, n.bmax[1] = b.max.y, n.bmax[2] = b.max.z;
}

void Bvh::refit() {
    // A node's children were made after it, so walking back visits them first.
    for (size_t i = nodes_.size(); i-- > 0;) fitNode(static_cast<uint32_t>(i));
}

void Bvh::refitSlot(uint32_t slot) {
    uint32_t i = leafOf_[slot];
    for (;;) {
        fitNode(i);
        // The root is its own parent, so the walk has to end here, after fitting it and before
        // stepping up.
        if (i == 0) return;
        i = parent_[i];
    }
}

// The sum includes the root and the leaves, so a single leaf with area costs 1. A unit cube (area
// 6) split into two halves of area 4 costs 14 / 6, about 2.33. A root without area, such as a
// point, gives 0 instead of a division by zero.
float Bvh::cost() const {
    if (nodes_.empty()) return 0.0f;
    auto area = [](const Node& n) {
        return Aabb{{n.bmin[0], n.bmin[1], n.bmin[2]}, {n.bmax[0], n.bmax[1], n.bmax[2]}}.area();
    };
    float root = area(nodes_[0]);
    if (root <= 0.0f) return 0.0f;
    float sum = 0.0f;
    for (const Node& n : nodes_) sum += area(n);
    return sum / root;
}

// Fills node 0 or the node already reserved by the parent: the node index is nodes_.size() - 1 at
// the call for the root, and the parent passes it via the reserved slot.
uint32_t Bvh::buildRange(std::vector<Aabb>& boxes, std::vector<Vec3>& centers, uint32_t first,
                         uint32_t count) {
    // Iterative with an explicit stack of (node, first, count).
    struct Job {
        // A node already in nodes_ and the range of item slots it covers.
        uint32_t node, first, count;
    };
    std::vector<Job> jobs{{0, first, count}};
    while (!jobs.empty()) {
        Job j = jobs.back();
        jobs.pop_back();
        Aabb bounds, cb;
        for (uint32_t i = j.first; i < j.first + j.count; ++i) {
            bounds.grow(boxes[i]);
            cb.grow(centers[i]);
        }
        Node& n = nodes_[j.node];
        n.bmin[0] = bounds.min.x, n.bmin[1] = bounds.min.y, n.bmin[2] = bounds.min.z;
        n.bmax[0] = bounds.max.x, n.bmax[1] = bounds.max.y, n.bmax[2] = bounds.max.z;
        // The node starts as a leaf over its range. Each continue below leaves it that way; a
        // split overwrites both fields.
        n.left = j.first;
        n.count = j.count;
        if (j.count <= kLeafSize) continue;

        // Best split over binned centroids on all three axes.
        int bestAxis = -1, bestSplit = 0;
        // A split has to beat this to be chosen by area. If none does, the range is normally still
        // halved at the median further down.
        float bestCost = bounds.area() * static_cast<float>(j.count);  // cost of staying a leaf
        for (int axis = 0; axis < 3; ++axis) {
            float lo = cb.min[axis], hi = cb.max[axis];
            // Centres this close together cannot be told apart by bins, and the scale would divide
            // by almost zero.
            if (hi - lo < 1e-6f) continue;
            Aabb bins[kBins];
            uint32_t cnt[kBins] = {};
            float scale = kBins / (hi - lo);
            for (uint32_t i = j.first; i < j.first + j.count; ++i) {
                // The centre at hi lands on 12 and is clamped into the last bin. With lo = 0 and
                // hi = 6 the scale is 2, so 2.5 goes to bin 5 and 6 to bin 11.
                int bi = std::min(kBins - 1, static_cast<int>((centers[i][axis] - lo) * scale));
                bins[bi].grow(boxes[i]);
                ++cnt[bi];
            }
            float rightArea[kBins];
            uint32_t rightCnt[kBins];
            Aabb acc;
            uint32_t n2 = 0;
            // Sweeps from the right so that rightArea[k] and rightCnt[k] cover bins k to 11. Entry
            // 0 stays unset; the next loop reads from entry 1 on.
            for (int k = kBins - 1; k > 0; --k) {
                acc.grow(bins[k]);
                n2 += cnt[k];
                rightArea[k] = acc.area();
                rightCnt[k] = n2;
            }
            Aabb left;
            uint32_t n1 = 0;
            for (int k = 0; k < kBins - 1; ++k) {
                left.grow(bins[k]);
                n1 += cnt[k];
                // A plane with all items on one side separates nothing.
                if (n1 == 0 || rightCnt[k + 1] == 0) continue;
                float cost = left.area() * n1 + rightArea[k + 1] * rightCnt[k + 1];
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = axis;
                    bestSplit = k;
                }
            }
        }
        uint32_t mid;
        if (bestAxis < 0) {
            // Larger groups with coincident centres are still halved: 10 become 5 and 5, then 2
            // and 3 each, which stay leaves.
            if (j.count <= kLeafSize * 4 && cb.max.x - cb.min.x < 1e-6f && cb.max.y - cb.min.y < 1e-6f &&
                cb.max.z - cb.min.z < 1e-6f)
                continue;  // a small heap of coincident items stays one leaf
            // Median split on the widest axis.
            Vec3 e = cb.max - cb.min;
            int axis = e.x > e.y ? (e.x > e.z ? 0 : 2) : (e.y > e.z ? 1 : 2);
            // At least two items are left here, so neither half is empty.
            mid = j.first + j.count / 2;
            std::vector<uint32_t> idx(j.count);
            for (uint32_t i = 0; i < j.count; ++i) idx[i] = j.first + i;
            // A full sort is not needed: it is enough that no centre before mid lies beyond one
            // after it.
            std::nth_element(idx.begin(), idx.begin() + (mid - j.first), idx.end(),
                             [&](uint32_t a, uint32_t b) { return centers[a][axis] < centers[b][axis]; });
            // Gathered into temporaries first, since writing in place would overwrite items not
            // yet read.
            std::vector<Aabb> tb(j.count);
            std::vector<Vec3> tc(j.count);
            std::vector<uint32_t> to(j.count);
            for (uint32_t i = 0; i < j.count; ++i) {
                tb[i] = boxes[idx[i]];
                tc[i] = centers[idx[i]];
                to[i] = order_[idx[i]];
            }
            for (uint32_t i = 0; i < j.count; ++i) {
                boxes[j.first + i] = tb[i];
                centers[j.first + i] = tc[i];
                order_[j.first + i] = to[i];
            }
        } else {
            float lo = cb.min[bestAxis], hi = cb.max[bestAxis];
            // The same bin formula as in the scoring, so that items fall on the side they were
            // counted on.
            float scale = kBins / (hi - lo);
            uint32_t i = j.first, k = j.first + j.count;
            while (i < k) {
                int bi = std::min(kBins - 1, static_cast<int>((centers[i][bestAxis] - lo) * scale));
                if (bi <= bestSplit) {
                    ++i;
                } else {
                    // The item swapped in from the back is untested, so i stays and the next round
                    // looks at it.
                    --k;
                    std::swap(boxes[i], boxes[k]);
                    std::swap(centers[i], centers[k]);
                    std::swap(order_[i], order_[k]);
                }
            }
            mid = i;
            // An empty child would have count 0 and be read as an inner node.
            if (mid == j.first || mid == j.first + j.count) mid = j.first + j.count / 2;
        }
        // Siblings are stored side by side because a node keeps only the first child's index.
        // Appending them after their parent is what lets refit() walk the array backwards.
        uint32_t childIndex = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back({});
        nodes_.push_back({});
        // Looked up again after the push_backs, so this write does not depend on the reserve in
        // build().
        Node& nn = nodes_[j.node];
        nn.left = childIndex;
        nn.count = 0;
        jobs.push_back({childIndex, j.first, mid - j.first});
        jobs.push_back({childIndex + 1, mid, j.first + j.count - mid});
    }
    return 0;
}

}  // namespace eng::detail
