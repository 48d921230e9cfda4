// Named navigation areas ("Walkable", "Not Walkable", "Road", ...): index, mask bit and path cost.
// Up to 16 areas (a polygon carries its area as one bit of a 16-bit flag word). Where two marked
// surfaces meet at the same height the higher index wins, so a "Road" strip laid flat on a
// "Walkable" plane stays road; a raised surface (a kerb) always wins over the one below it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

using NavAreaMask = uint32_t;
constexpr NavAreaMask kAllNavAreas = 0xFFFFFFFFu;
constexpr int kMaxNavAreas = 16;

class NavAreas {
public:
    static constexpr int Walkable = 0;
    static constexpr int NotWalkable = 1;  // obstacles: carves the mesh, never a polygon of its own
    static constexpr int Road = 2;

    // Index of a named area; -1 and a warning for an unknown name.
    static int indexOf(std::string_view name);
    // Same without the warning (for code that only probes).
    static int find(std::string_view name);
    // Mask bit of a named area; 0 and a warning for an unknown name.
    static NavAreaMask maskOf(std::string_view name);
    static constexpr NavAreaMask bit(int index) {
        return index >= 0 && index < kMaxNavAreas ? (1u << index) : 0u;
    }
    // Empty for an unused index.
    static std::string nameOf(int index);
    // Adds an area (or returns the index of an existing one with that name); -1 when all 16 are taken.
    static int define(std::string name, float cost = 1.0f);
    // Path cost multiplier of an area (1 = normal); used by path finding and agents.
    static float cost(int index);
    static void setCost(int index, float cost);
    // Back to the three built-in areas with cost 1 (for tests).
    static void resetToDefaults();
};

}  // namespace eng
