// A baked navigation mesh kept in a file, so that the same geometry baked with the same settings
// loads instead of baking again (a generated city is the same for the same seed). The file holds
// one mesh and the key of what it was baked from; a file of another key, of another Detour or
// format version, or one that does not read back whole and unchanged is not used, and the next
// bake replaces it. The loaded mesh is the baked one tile for tile, so queries answer the same.
//   NavBakeCache::Loaded l = NavBakeCache::load(file, NavBakeCache::key(geometry, settings), settings);
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/nav/BakedNavMesh.h"

namespace eng {

class NavBakeCache {
public:
    // Of everything the bake's result depends on (not the worker count).
    static uint64_t key(const NavGeometry& geometry, const NavBakeSettings& settings);

    struct Loaded {
        std::unique_ptr<BakedNavMesh> mesh;  // null: bake instead
        NavBakeStats stats;
        bool stale = false;  // a mesh of other geometry or settings, or of another version
        std::string broken;  // why the file could not be used, when it is broken
    };
    // A missing file is neither stale nor broken.
    static Loaded load(const std::string& file, uint64_t key, const NavBakeSettings& settings);
    // Writes next to the file and then replaces it, so that a failed write leaves the old one;
    // "" when written, else why not.
    static std::string store(const std::string& file, uint64_t key, const BakedNavMesh& mesh);
};

}  // namespace eng
