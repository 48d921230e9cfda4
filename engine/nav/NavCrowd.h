// Agents moving over a baked navigation mesh (Detour crowd): paths, steering, avoidance, arrival.
// Pure: positions in, positions out; the NavMesh world system ties it to scene objects.
// Agent ids stay valid until removed, also across warps. An agent that could not be placed on the
// mesh is kept "off mesh" at its position until warped.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavAreas.h"
#include "engine/nav/NavTypes.h"

namespace eng {

class BakedNavMesh;

struct NavAgentParams {
    float radius = 0.5f;            // metres
    float height = 2.0f;            // metres
    float maxSpeed = 3.5f;          // metres per second
    float maxAcceleration = 8.0f;   // metres per second²
    float stoppingDistance = 0.0f;  // the agent stops this far (along the path) from its destination
    NavAreaMask areaMask = kAllNavAreas;
    bool avoidOthers = true;  // steer around and keep apart from other agents
    bool operator==(const NavAgentParams&) const = default;
};

class NavCrowd {
public:
    NavCrowd(const BakedNavMesh& mesh, int maxAgents = 512);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Always returns an id (> 0); the agent is off the mesh when no polygon is near pos or the crowd is full.
    int add(const Vec3& pos, const NavAgentParams& params);
    void remove(int id);
    bool contains(int id) const;
    int count() const;
    int maxAgents() const { return maxAgents_; }

    void setParams(int id, const NavAgentParams& params);
    const NavAgentParams& params(int id) const;
    // False (path unchanged) when the agent is off the mesh or no polygon is near the target.
    bool setDestination(int id, const Vec3& target);
    void resetPath(int id);
    // Moves the agent to pos (snapped onto the mesh) and clears its path; false leaves it off the mesh.
    bool warp(int id, const Vec3& pos);

    // Advances every agent by dt seconds.
    void update(float dt);

    Vec3 position(int id) const;
    Vec3 velocity(int id) const;
    Vec3 desiredVelocity(int id) const;
    // The destination as snapped onto the mesh.
    Vec3 destination(int id) const;
    bool onMesh(int id) const;
    bool pathPending(int id) const;
    bool hasPath(int id) const;
    bool pathPartial(int id) const;
    bool arrived(int id) const;
    // Along the path to its end; 0 without a path, infinity while it is pending or failed.
    float remainingDistance(int id) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int maxAgents_;
};

}  // namespace eng
