// Building the ground-plane grid of the static shapes: cell size from the shape density, big
// shapes into their own hierarchy, every other slot listed in each cell its bounds touch.
#include "engine/physics/detail/StaticGrid.h"

#include <algorithm>
#include <cmath>

namespace eng::detail {

namespace {
// A shape covering more cells than this is tested through the small hierarchy instead.
constexpr int64_t kMaxCellsPerShape = 64;
// Cells per listed shape at most (keeps sparse, spread-out scenes small).
constexpr int64_t kMaxCellsPerShapeCount = 4;
constexpr int64_t kMaxCells = int64_t(1) << 22;
}  // namespace

void StaticGrid::clear() {
    boxes_.clear();
    cellStart_.clear();
    items_.clear();
    big_.clear();
    bigSlots_.clear();
    gridBounds_ = Aabb{};
    nx_ = nz_ = 0;
    slotCount_ = 0;
}

void StaticGrid::build(const std::vector<Aabb>& bounds) {
    clear();
    slotCount_ = bounds.size();
    if (bounds.empty()) return;
    boxes_.resize(bounds.size());
    for (size_t i = 0; i < bounds.size(); ++i) {
        const Aabb& b = bounds[i];
        boxes_[i] = {{b.min.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.max.z}};
    }

    // Cell size from the spread of the shape centres (a huge ground slab does not stretch it):
    // about one shape per cell.
    Aabb centres;
    for (const Aabb& b : bounds) centres.grow(b.center());
    const float w = centres.max.x - centres.min.x, dz = centres.max.z - centres.min.z;
    const float n = static_cast<float>(bounds.size());
    float cell = std::sqrt(std::max(w * dz, 1e-6f) / n);
    // Degenerate spreads (a row of shapes, or all at one spot): fall back to the typical footprint.
    std::vector<float> foot(bounds.size());
    for (size_t i = 0; i < bounds.size(); ++i)
        foot[i] = std::max(bounds[i].max.x - bounds[i].min.x, bounds[i].max.z - bounds[i].min.z);
    std::nth_element(foot.begin(), foot.begin() + foot.size() / 2, foot.end());
    const float medianFoot = foot[foot.size() / 2];
    if (!(cell >= 0.25f * medianFoot)) cell = medianFoot;
    if (!(cell > 0.05f) || !std::isfinite(cell)) cell = 1.0f;

    // A margin so that a hit on a cell boundary is listed on both sides, whatever the rounding.
    float reach = 0.0f;
    for (const Aabb& b : bounds)
        for (float v : {b.min.x, b.min.z, b.max.x, b.max.z})
            if (std::isfinite(v)) reach = std::max(reach, std::fabs(v));
    const float margin = 0.01f + reach * 1e-5f;

    auto cellsOf = [&](const Aabb& b, float c) {
        float sx = (b.max.x - b.min.x + 2.0f * margin) / c + 2.0f,
              sz = (b.max.z - b.min.z + 2.0f * margin) / c + 2.0f;
        return static_cast<double>(sx) * static_cast<double>(sz);
    };
    // Sorting out the big shapes and sizing the grid depend on each other; grow the cells until
    // the grid stays within its budgets.
    std::vector<uint32_t> gridded;
    for (int attempt = 0; attempt < 40; ++attempt, cell *= 1.5f) {
        gridded.clear();
        bigSlots_.clear();
        gridBounds_ = Aabb{};
        double listed = 0.0;
        for (size_t i = 0; i < bounds.size(); ++i) {
            const Aabb& b = bounds[i];
            bool finite = b.min.isFinite() && b.max.isFinite();
            double cells = finite ? cellsOf(b, cell) : 1e30;
            if (cells > kMaxCellsPerShape) {
                bigSlots_.push_back(static_cast<uint32_t>(i));
            } else {
                gridded.push_back(static_cast<uint32_t>(i));
                gridBounds_.grow(b);
                listed += cells;
            }
        }
        if (gridded.empty()) break;
        double gx = (gridBounds_.max.x - gridBounds_.min.x + 2.0f * margin) / cell + 1.0;
        double gz = (gridBounds_.max.z - gridBounds_.min.z + 2.0f * margin) / cell + 1.0;
        double total = gx * gz;
        if (total <= static_cast<double>(kMaxCells) &&
            total <= static_cast<double>(kMaxCellsPerShapeCount) * gridded.size() + 64.0 &&
            listed <= 16.0 * gridded.size() + 64.0)
            break;
    }

    if (!gridded.empty()) {
        gridBounds_.min -= Vec3(margin, margin, margin);
        gridBounds_.max += Vec3(margin, margin, margin);
        cell_ = cell;
        invCell_ = 1.0f / cell;
        x0_ = gridBounds_.min.x;
        z0_ = gridBounds_.min.z;
        nx_ = std::max(1, static_cast<int>(std::ceil((gridBounds_.max.x - x0_) * invCell_)));
        nz_ = std::max(1, static_cast<int>(std::ceil((gridBounds_.max.z - z0_) * invCell_)));
        auto range = [&](float lo, float hi, float origin, int count, int& a, int& b) {
            a = std::clamp(static_cast<int>(std::floor((lo - margin - origin) * invCell_)), 0, count - 1);
            b = std::clamp(static_cast<int>(std::floor((hi + margin - origin) * invCell_)), 0, count - 1);
        };
        std::vector<uint32_t> counts(static_cast<size_t>(nx_) * nz_ + 1, 0);
        for (uint32_t s : gridded) {
            int ax, bx, az, bz;
            range(bounds[s].min.x, bounds[s].max.x, x0_, nx_, ax, bx);
            range(bounds[s].min.z, bounds[s].max.z, z0_, nz_, az, bz);
            for (int z = az; z <= bz; ++z)
                for (int x = ax; x <= bx; ++x) ++counts[static_cast<size_t>(z) * nx_ + x];
        }
        cellStart_.assign(counts.size(), 0);
        uint32_t acc = 0;
        for (size_t c = 0; c + 1 < counts.size(); ++c) {
            cellStart_[c] = acc;
            acc += counts[c];
        }
        cellStart_.back() = acc;
        items_.resize(acc);
        std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
        // Slots go in ascending order within each cell.
        for (uint32_t s : gridded) {
            int ax, bx, az, bz;
            range(bounds[s].min.x, bounds[s].max.x, x0_, nx_, ax, bx);
            range(bounds[s].min.z, bounds[s].max.z, z0_, nz_, az, bz);
            for (int z = az; z <= bz; ++z)
                for (int x = ax; x <= bx; ++x) items_[fill[static_cast<size_t>(z) * nx_ + x]++] = s;
        }
    }

    if (!bigSlots_.empty()) {
        std::vector<Aabb> bb(bigSlots_.size());
        for (size_t i = 0; i < bigSlots_.size(); ++i) bb[i] = bounds[bigSlots_[i]];
        big_.build(bb);
        std::vector<uint32_t> ordered(bigSlots_.size());
        for (size_t i = 0; i < bigSlots_.size(); ++i) ordered[i] = bigSlots_[big_.order()[i]];
        bigSlots_.swap(ordered);
    }
}

}  // namespace eng::detail
