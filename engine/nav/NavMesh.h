// The world's navigation mesh and its agents (world.system<NavMesh>()).
// bake() gathers every active NavSource of the active and the kept-across-scenes scene; a scene
// build calls it after creating its geometry, and a scene that did not is baked when it has loaded.
// Agents (NavAgent) move in the physics step, after the behaviours' physics-step callbacks, so that
// they keep pace with the bodies they meet and freeze with the game clock; each step they write
// their positions (and turn) to their objects. Moving an agent's object from code places the agent
// there (like warp), keeping its destination.
// Queries on a world without a mesh find nothing and say so once in the log.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/nav/BakedNavMesh.h"
#include "engine/nav/NavAreas.h"
#include "engine/nav/NavTypes.h"
#include "engine/scene/World.h"

namespace eng {

class NavAgent;
class NavCrowd;

class NavMesh : public WorldSystem {
public:
    explicit NavMesh(World& world);
    ~NavMesh() override;

    NavBakeSettings settings;
    int maxAgents = 512;
    // A file the baked mesh is kept in, loaded instead of baking when the same geometry is baked
    // again with the same settings (NavBakeCache); empty: always bake. Written only when writable.
    std::string cacheFile;
    bool cacheWritable = true;

    // Bakes from the scenes' NavSources; false (and a log line) when nothing walkable came out,
    // in which case the world has no mesh.
    bool bake();
    bool bake(const NavGeometry& geometry);
    // The same bake with the sources gathered now and the mesh built on a worker thread, so that
    // the frames go on meanwhile (a scene built over several frames). Poll finishBake() once a
    // frame: true once the mesh is in place (baked tells whether anything walkable came out).
    // Queries answer from the previous mesh, if any, until then.
    void beginBake();
    bool finishBake(bool* baked = nullptr);
    bool bakeRunning() const { return pendingBake_.valid(); }
    void clear();
    bool hasMesh() const { return mesh_ != nullptr; }
    const BakedNavMesh* mesh() const { return mesh_.get(); }
    const NavBakeStats& lastBakeStats() const { return stats_; }

    // Nearest point within maxDistance of p over the areas in areaMask.
    bool samplePosition(const Vec3& p, NavHit& hit, float maxDistance,
                        NavAreaMask areaMask = kAllNavAreas) const;
    // True when a path (complete or partial) was found.
    bool calculatePath(const Vec3& from, const Vec3& to, NavPath& path,
                       NavAreaMask areaMask = kAllNavAreas) const;
    // Length of the path from 'from' to 'to'; infinity when 'to' cannot be reached.
    float pathDistance(const Vec3& from, const Vec3& to, NavAreaMask areaMask = kAllNavAreas) const;
    bool raycast(const Vec3& from, const Vec3& to, NavHit& hit, NavAreaMask areaMask = kAllNavAreas) const;

    // Area lookups by name (see NavAreas): index or -1, mask bit or 0, with a log line when unknown.
    static int areaFromName(std::string_view name) { return NavAreas::indexOf(name); }
    static NavAreaMask areaMaskFromName(std::string_view name) { return NavAreas::maskOf(name); }

    int agentCount() const { return static_cast<int>(agents_.size()); }

    // --- frame loop ---
    void physicsStep(float dt) override;
    void sceneUnloading(Scene& scene) override;
    void sceneLoaded(Scene& scene) override;

    // --- for NavAgent ---
    NavCrowd* crowd() const { return crowd_.get(); }
    void attach(NavAgent* agent);
    void detach(NavAgent* agent);

private:
    int gather(NavGeometry& g) const;
    bool install(std::unique_ptr<BakedNavMesh> mesh, const NavBakeStats& st);
    bool ready() const;
    void rebuildCrowd();
    void place(NavAgent* agent);

    World& world_;
    std::unique_ptr<BakedNavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavAgent*> agents_;
    NavBakeStats stats_;
    bool bakedSinceLoad_ = false;
    mutable bool warnedEmpty_ = false;
    struct BakeResult {
        std::unique_ptr<BakedNavMesh> mesh;
        NavBakeStats stats;
        bool nothing = false;
        // What the cache had to say, logged on the game thread.
        std::vector<std::pair<bool, std::string>> notes;  // (warning, line)
    };
    static BakeResult bakeOrLoad(const NavGeometry& g, const NavBakeSettings& s, const std::string& cacheFile,
                                 bool cacheWritable);
    bool install(BakeResult r);
    std::future<BakeResult> pendingBake_;
};

}  // namespace eng
