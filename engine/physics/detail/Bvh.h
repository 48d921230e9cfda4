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
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
};

class Bvh {
public:
    struct Node {
        float bmin[3];
        uint32_t left;  // inner: index of the first child (the second follows); leaf: first item slot
        float bmax[3];
        uint32_t count;  // 0 for inner nodes
    };

    // Builds over the boxes; order() then maps item slots (leaf order) to input indices.
    void build(const std::vector<Aabb>& boxes);
    void clear() {
        nodes_.clear();
        order_.clear();
    }
    bool empty() const { return nodes_.empty(); }
    const std::vector<uint32_t>& order() const { return order_; }
    const std::vector<Node>& nodes() const { return nodes_; }

    // Visits leaves whose boxes (grown by inflate) the ray o + t*d, 0 <= t <= tMax, crosses, nearest
    // first. leaf(firstSlot, count, tMax&) may shrink tMax to prune the rest.
    template <class F>
    void traverseRay(const Vec3& o, const Vec3& d, float& tMax, float inflate, F&& leaf) const {
        if (nodes_.empty()) return;
        const float inv[3] = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
        const float org[3] = {o.x, o.y, o.z};
        uint32_t stack[64];
        int sp = 0;
        uint32_t ni = 0;
        float t0;
        if (!slab(nodes_[0], org, inv, inflate, tMax, t0)) return;
        for (;;) {
            const Node& n = nodes_[ni];
            if (n.count) {
                leaf(n.left, n.count, tMax);
            } else {
                float ta, tb;
                bool ha = slab(nodes_[n.left], org, inv, inflate, tMax, ta);
                bool hb = slab(nodes_[n.left + 1], org, inv, inflate, tMax, tb);
                if (ha && hb) {
                    uint32_t nearI = n.left, farI = n.left + 1;
                    if (tb < ta) std::swap(nearI, farI);
                    if (sp < 64) stack[sp++] = farI;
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
            // Pop, re-checking against the (possibly shrunk) tMax.
            for (;;) {
                if (sp == 0) return;
                ni = stack[--sp];
                if (slab(nodes_[ni], org, inv, inflate, tMax, t0)) break;
            }
        }
    }

    // Visits leaves whose boxes overlap the query box.
    template <class F>
    void traverseBox(const Aabb& q, F&& leaf) const {
        if (nodes_.empty()) return;
        uint32_t stack[64];
        int sp = 0;
        stack[sp++] = 0;
        while (sp) {
            const Node& n = nodes_[stack[--sp]];
            if (n.bmin[0] > q.max.x || n.bmax[0] < q.min.x || n.bmin[1] > q.max.y || n.bmax[1] < q.min.y ||
                n.bmin[2] > q.max.z || n.bmax[2] < q.min.z)
                continue;
            if (n.count) {
                leaf(n.left, n.count);
            } else if (sp + 2 <= 64) {
                stack[sp++] = n.left;
                stack[sp++] = n.left + 1;
            }
        }
    }

private:
    static bool slab(const Node& n, const float* o, const float* inv, float inflate, float tMax, float& tEnter) {
        float lo = 0.0f, hi = tMax;
        for (int a = 0; a < 3; ++a) {
            float t1 = (n.bmin[a] - inflate - o[a]) * inv[a];
            float t2 = (n.bmax[a] + inflate - o[a]) * inv[a];
            float tn = t1 < t2 ? t1 : t2;
            float tf = t1 < t2 ? t2 : t1;
            // NaN (0 * inf when the ray lies on a slab plane) keeps the current bound.
            if (tn > lo) lo = tn;
            if (tf < hi) hi = tf;
        }
        tEnter = lo;
        return lo <= hi;
    }
    uint32_t buildRange(std::vector<Aabb>& boxes, std::vector<Vec3>& centers, uint32_t first, uint32_t count);

    std::vector<Node> nodes_;
    std::vector<uint32_t> order_;
};

}  // namespace eng::detail
