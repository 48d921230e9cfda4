// Rays against the static city through a uniform grid over the ground plane (x, z): a city is
// mostly flat and a ray of a few tens of metres crosses a handful of cells, so walking them in
// order and testing the few shapes each lists beats descending a hierarchy of 2,000 boxes.
// Shapes that would cover too many cells (the ground, long boundary walls) sit in a small
// hierarchy of their own. Pure geometry, like Bvh: it knows slots and bounds, not shapes.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/detail/Bvh.h"

namespace eng::detail {

class StaticGrid {
public:
    // Builds over the slot bounds (slot i has bounds[i]).
    void build(const std::vector<Aabb>& bounds);
    void clear();
    bool empty() const { return slotCount_ == 0; }

    // Calls test(slot, tMax&) for every slot whose bounds the ray o + t*d, 0 <= t <= tMax, crosses
    // (the same slab test as Bvh::traverseRay with no inflation), roughly nearest first; test may
    // shrink tMax, which prunes the rest. A slot listed in several cells may be offered again.
    template <class F>
    void traverseRay(const Vec3& o, const Vec3& d, float& tMax, F&& test) const;

    // Figures for the benchmark.
    int cellsX() const { return nx_; }
    int cellsZ() const { return nz_; }
    float cellSize() const { return cell_; }
    size_t bigCount() const { return bigSlots_.size(); }
    size_t listed() const { return items_.size(); }

private:
    struct SlotBox {
        float bmin[3];
        float bmax[3];
    };
    std::vector<SlotBox> boxes_;       // by slot
    std::vector<uint32_t> cellStart_;  // nx * nz + 1 offsets into items_
    std::vector<uint32_t> items_;      // slots, per cell
    Bvh big_;                          // over the big slots
    std::vector<uint32_t> bigSlots_;   // big_ item order -> slot
    Aabb gridBounds_;                  // grown by the margin; empty when nothing is in cells
    float x0_ = 0.0f, z0_ = 0.0f, cell_ = 1.0f, invCell_ = 1.0f;
    int nx_ = 0, nz_ = 0;
    size_t slotCount_ = 0;
};

template <class F>
void StaticGrid::traverseRay(const Vec3& o, const Vec3& d, float& tMax, F&& test) const {
    if (slotCount_ == 0) return;
    const float inv[3] = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
    const float org[3] = {o.x, o.y, o.z};

    if (nx_ > 0) {
        // Clip the ray to the grid's box (a plain clip: a zero direction component only bounds the
        // ray when the origin is outside that slab).
        float t0 = 0.0f, t1 = tMax;
        bool inside = true;
        const float lo[3] = {gridBounds_.min.x, gridBounds_.min.y, gridBounds_.min.z};
        const float hi[3] = {gridBounds_.max.x, gridBounds_.max.y, gridBounds_.max.z};
        for (int a = 0; a < 3 && inside; ++a) {
            if (d[a] == 0.0f) {
                inside = org[a] >= lo[a] && org[a] <= hi[a];
                continue;
            }
            float ta = (lo[a] - org[a]) * inv[a], tb = (hi[a] - org[a]) * inv[a];
            if (ta > tb) std::swap(ta, tb);
            if (ta > t0) t0 = ta;
            if (tb < t1) t1 = tb;
            inside = t0 <= t1;
        }
        if (inside) {
            // Walk the cells from the entry point (2-D DDA); each boundary distance is computed
            // afresh so that long rays do not drift.
            Vec3 p = o + d * t0;
            int ix = static_cast<int>(std::floor((p.x - x0_) * invCell_));
            int iz = static_cast<int>(std::floor((p.z - z0_) * invCell_));
            ix = ix < 0 ? 0 : (ix >= nx_ ? nx_ - 1 : ix);
            iz = iz < 0 ? 0 : (iz >= nz_ ? nz_ - 1 : iz);
            const int sx = d.x > 0.0f ? 1 : -1, sz = d.z > 0.0f ? 1 : -1;
            const bool mx = d.x != 0.0f, mz = d.z != 0.0f;
            auto nextX = [&](int i) {
                return (x0_ + static_cast<float>(i + (sx > 0)) * cell_ - o.x) * inv[0];
            };
            auto nextZ = [&](int i) {
                return (z0_ + static_cast<float>(i + (sz > 0)) * cell_ - o.z) * inv[2];
            };
            float tx = mx ? nextX(ix) : __builtin_inff();
            float tz = mz ? nextZ(iz) : __builtin_inff();
            const SlotBox* boxes = boxes_.data();
            const uint32_t* items = items_.data();
            for (;;) {
                const uint32_t c = static_cast<uint32_t>(iz * nx_ + ix);
                for (uint32_t k = cellStart_[c], e = cellStart_[c + 1]; k < e; ++k) {
                    const uint32_t slot = items[k];
                    float te;
                    if (raySlab<false>(boxes[slot].bmin, boxes[slot].bmax, org, inv, 0.0f, tMax, te))
                        test(slot, tMax);
                }
                float exitT = tx < tz ? tx : tz;
                if (exitT >= tMax || exitT >= t1) break;
                if (tx < tz) {
                    ix += sx;
                    if (ix < 0 || ix >= nx_) break;
                    tx = nextX(ix);
                } else {
                    iz += sz;
                    if (iz < 0 || iz >= nz_) break;
                    tz = nextZ(iz);
                }
            }
        }
    }

    if (!bigSlots_.empty()) {
        big_.traverseRay(o, d, tMax, 0.0f, [&](uint32_t first, uint32_t count, float& tm) {
            for (uint32_t k = first; k < first + count; ++k) test(bigSlots_[k], tm);
        });
    }
}

}  // namespace eng::detail
