// A bounding-volume hierarchy over item boxes (binned surface-area build) with ray, fat-ray and box
// traversal. Pure geometry: used for the static city, the moving bodies and mesh triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng::detail {

struct Aabb {
    Vec3 min{kInfinityF(), kInfinityF(), kInfinityF()};
    Vec3 max{-kInfinityF(), -kInfinityF(), -kInfinityF()};
    static constexpr float kInfinityF() { return __builtin_inff(); }
    void grow(const Vec3& p) {
        min = Vec3::min(min, p);
        max = Vec3::max(max, p);
    }
    void grow(const Aabb& b) {
        min = Vec3::min(min, b.min);
        max = Vec3::max(max, b.max);
    }
    Vec3 center() const { return (min + max) * 0.5f; }
    float area() const {
        Vec3 e = max - min;
        if (e.x < 0 || e.y < 0 || e.z < 0) return 0.0f;
        return 2.0f * (e.x * e.y + e.y * e.z + e.z * e.x);
    }
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

// Ray (o, 1/d) against a box grown by inflate over 0 <= t <= tMax; tEnter is the entry distance.
// Inflated = false is the same arithmetic with inflate = 0 (x - 0 == x), minus the subtractions.
// A ray lying on a slab plane (0 * inf = NaN) misses the box.
template <bool Inflated>
inline bool raySlab(const float* bmin, const float* bmax, const float* o, const float* inv, float inflate,
                    float tMax, float& tEnter) {
    float lo = 0.0f, hi = tMax;
    for (int a = 0; a < 3; ++a) {
        float t1 = ((Inflated ? bmin[a] - inflate : bmin[a]) - o[a]) * inv[a];
        float t2 = ((Inflated ? bmax[a] + inflate : bmax[a]) - o[a]) * inv[a];
        float tn = t1 < t2 ? t1 : t2;
        float tf = t1 < t2 ? t2 : t1;
        if (tn > lo) lo = tn;
        if (tf < hi) hi = tf;
    }
    tEnter = lo;
    return lo <= hi;
}

class Bvh {
public:
    struct Node {
        float bmin[3];
        uint32_t left;  // inner: index of the first child (the second follows); leaf: first item slot
        float bmax[3];
        uint32_t count;  // 0 for inner nodes
    };

    // Builds over the boxes; order() then maps item slots (leaf order) to input indices. refittable
    // keeps what refit() and refitSlot() need (the item boxes and the way up from each leaf).
    void build(const std::vector<Aabb>& boxes, bool refittable = false);
    void clear() {
        nodes_.clear();
        order_.clear();
        slotBoxes_.clear();
        parent_.clear();
        leafOf_.clear();
    }
    bool empty() const { return nodes_.empty(); }
    const std::vector<uint32_t>& order() const { return order_; }
    const std::vector<Node>& nodes() const { return nodes_; }

    // Refitting a tree built refittable: the topology stays, the boxes follow the items.
    // Moves the box of the item in slot; the nodes above follow at the next refit or refitSlot.
    void setSlotBox(uint32_t slot, const Aabb& b) { slotBoxes_[slot] = b; }
    // Every node's box recomputed from its items or children (children before parents).
    void refit();
    // Only the leaf holding slot and its ancestors: the same boxes refit() gives when no other item
    // moved since.
    void refitSlot(uint32_t slot);
    // Surface-area cost: the summed area of the nodes over the root's. Grows as refitted boxes
    // overlap more than a fresh build's would.
    float cost() const;

    // Visits leaves whose boxes (grown by inflate) the ray o + t*d, 0 <= t <= tMax, crosses, nearest
    // first. leaf(firstSlot, count, tMax&) may shrink tMax to prune the rest.
    template <class F>
    void traverseRay(const Vec3& o, const Vec3& d, float& tMax, float inflate, F&& leaf) const {
        if (inflate != 0.0f)
            traverseRayT<true>(o, d, tMax, inflate, leaf);
        else
            traverseRayT<false>(o, d, tMax, 0.0f, leaf);
    }
    // Visits leaves whose boxes overlap the query box.
    template <class F>
    void traverseBox(const Aabb& q, F&& leaf) const {
        traverseBoxNodes(q, [&](const Node& n) { leaf(n.left, n.count); });
    }
    // The same walk, handing over the leaf nodes themselves (their boxes with their items). Children
    // are tested before they are stacked; the leaves come in the same order (the second child's
    // subtree first).
    template <class F>
    void traverseBoxNodes(const Aabb& q, F&& leaf) const {
        if (nodes_.empty()) return;
        const Node* nodes = nodes_.data();
        auto overlaps = [&q](const Node& n) {
            return !(n.bmin[0] > q.max.x || n.bmax[0] < q.min.x || n.bmin[1] > q.max.y ||
                     n.bmax[1] < q.min.y || n.bmin[2] > q.max.z || n.bmax[2] < q.min.z);
        };
        if (!overlaps(nodes[0])) return;
        uint32_t stack[64];
        int sp = 0;
        uint32_t ni = 0;
        for (;;) {
            const Node& n = nodes[ni];
            if (n.count) {
                leaf(n);
            } else {
                const bool a = overlaps(nodes[n.left]), b = overlaps(nodes[n.left + 1]);
                if (a && b) {
                    // 63 waiting subtrees is far past any tree the build makes.
                    if (sp < 63) stack[sp++] = n.left;
                    ni = n.left + 1;
                    continue;
                }
                if (a || b) {
                    ni = b ? n.left + 1 : n.left;
                    continue;
                }
            }
            if (sp == 0) return;
            ni = stack[--sp];
        }
    }

private:
    // Nearest child first; a far child waits on the stack with its entry distance, and is skipped
    // when a hit found meanwhile lies before it (the same answer as a new slab test: it passed
    // every exit bound already).
    template <bool Inflated, class F>
    void traverseRayT(const Vec3& o, const Vec3& d, float& tMax, float inflate, F& leaf) const {
        if (nodes_.empty()) return;
        const float inv[3] = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
        const float org[3] = {o.x, o.y, o.z};
        struct Pending {
            uint32_t node;
            float tEnter;
        };
        Pending stack[64];
        int sp = 0;
        uint32_t ni = 0;
        const Node* nodes = nodes_.data();
        float t0;
        if (!raySlab<Inflated>(nodes[0].bmin, nodes[0].bmax, org, inv, inflate, tMax, t0)) return;
        for (;;) {
            const Node& n = nodes[ni];
            if (n.count) {
                leaf(n.left, n.count, tMax);
            } else {
                const Node& a = nodes[n.left];
                const Node& b = nodes[n.left + 1];
                float ta, tb;
                bool ha = raySlab<Inflated>(a.bmin, a.bmax, org, inv, inflate, tMax, ta);
                bool hb = raySlab<Inflated>(b.bmin, b.bmax, org, inv, inflate, tMax, tb);
                if (ha && hb) {
                    uint32_t nearI = n.left, farI = n.left + 1;
                    float farT = tb;
                    if (tb < ta) {
                        std::swap(nearI, farI);
                        farT = ta;
                    }
                    if (sp < 64) stack[sp++] = {farI, farT};
                    ni = nearI;
                    continue;
                }
                if (ha) {
                    ni = n.left;
                    continue;
                }
                if (hb) {
                    ni = n.left + 1;
                    continue;
                }
            }
            // Pop, skipping boxes that start beyond the (possibly shrunk) tMax.
            for (;;) {
                if (sp == 0) return;
                --sp;
                if (stack[sp].tEnter <= tMax) break;
            }
            ni = stack[sp].node;
        }
    }
    uint32_t buildRange(std::vector<Aabb>& boxes, std::vector<Vec3>& centers, uint32_t first, uint32_t count);

    void fitNode(uint32_t i);

    std::vector<Node> nodes_;
    std::vector<uint32_t> order_;
    // Kept for refitting only.
    std::vector<Aabb> slotBoxes_;
    std::vector<uint32_t> parent_;  // by node; the root's is itself
    std::vector<uint32_t> leafOf_;  // by slot
};

}  // namespace eng::detail
