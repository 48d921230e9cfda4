// Internal to engine/nav: the Detour objects behind BakedNavMesh, and how areas map onto Detour.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/BakedNavMesh.h"

namespace eng {

// Detour area id of an area index (0 is Recast's "no area").
inline unsigned char detourAreaOf(int areaIndex) { return static_cast<unsigned char>(areaIndex + 1); }
inline int areaIndexOf(unsigned char detourArea) { return static_cast<int>(detourArea) - 1; }

struct BakedNavMesh::Impl {
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    ~Impl();
    // Includes the polygons whose area bit is in mask, with the areas' costs.
    static void makeFilter(NavAreaMask mask, dtQueryFilter& filter);
};

}  // namespace eng
