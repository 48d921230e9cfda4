// The window pattern of the city's facades: the measures of one window cell (a floor high, a column
// wide) shared by the facade geometry and its picture, and the picture itself, one row of cells per
// glass tint and floor kind. The picture is premultiplied for a decal material: alpha is how much
// of the wall's colour shows (shaded), rgb the glass and frames laid over it, so that it averages
// correctly with distance.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace taxi {

class FacadePattern {
public:
    static constexpr float kFloorHeight = 3.2f;
    static constexpr float kGroundFloorTop = 3.8f;  // the first upper floor starts here
    static constexpr float kColumnWidth = 2.8f;     // aimed-for pillar spacing
    static constexpr float kPillarShare = 0.16f;    // of a column, half on each edge
    // From the bottom of an upper floor's cell: the sill, then the window band.
    static constexpr float kSillBottom = 0.59f, kSillTop = 0.71f, kGlassTop = 2.2f;
    // The ground floor's cell (no shop) spans kGroundCellBottom..kGroundFloorTop; its window band
    // and the foot of its pillars, in absolute height.
    static constexpr float kGroundCellBottom = 0.6f;
    static constexpr float kGroundGlassBottom = 1.0f, kGroundGlassTop = 2.4f, kGroundPillarFoot = 0.9f;

    static constexpr int kTints = 4;
    static constexpr int kCellPixels = 64;  // each cell is kCellPixels square in the picture
    static constexpr int kRows = kTints * 2;
    static constexpr int kWidth = kCellPixels, kHeight = kCellPixels * kRows;

    static eng::Color glass(int tint);
    // The picture's v range of a row (top of the cell, bottom of the cell), inside its texels.
    static eng::Vec2 rowV(int tint, bool groundFloor);
    // kWidth x kHeight rgba, first row at the top.
    static std::vector<uint8_t> pixels();
};

}  // namespace taxi
