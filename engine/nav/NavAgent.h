// A navigation agent: moves its scene object over the navigation mesh to a destination, steering
// around other agents (Detour crowd, stepped by the NavMesh system in the physics step).
// Settings are public fields and take effect at the next step. An agent enabled away from the mesh
// (more than about 1 m) is off the mesh until it is warped, its object is moved, or the mesh is rebaked.
#pragma once

#include "engine/core/Math.h"
#include "engine/nav/NavAreas.h"
#include "engine/nav/NavTypes.h"
#include "engine/scene/Behaviour.h"

namespace eng {

class NavMesh;
struct NavAgentParams;

class NavAgent : public Behaviour {
public:
    NavAgent() = default;
    // Settings only; the copy joins the crowd when it is enabled.
    NavAgent(const NavAgent& o);
    ~NavAgent() override;

    float speed = 3.5f;             // metres per second
    float angularSpeed = 120.0f;    // degrees per second the object turns toward its motion
    float acceleration = 8.0f;      // metres per second²
    float stoppingDistance = 0.0f;  // stops this far from the destination (along the path)
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;  // object height above the mesh surface
    NavAreaMask areaMask = kAllNavAreas;
    bool updatePosition = true;  // write the agent's position to the object
    bool updateRotation = true;  // turn the object toward its motion
    bool avoidOthers = true;

    // False (with a log line) when the agent is disabled or off the mesh, or nothing of the mesh is
    // near target; the previous path is kept then.
    bool setDestination(const Vec3& target);
    // The destination as placed on the mesh (the agent's position without one).
    Vec3 destination() const;
    void resetPath();
    // Moves the agent (and its object) to the mesh point nearest p; clears the path.
    bool warp(const Vec3& p);
    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped) { stopped_ = stopped; }

    bool isOnNavMesh() const;
    bool pathPending() const;
    bool hasPath() const;
    NavPathStatus pathStatus() const;
    // Along the path; 0 without a path, infinity while the path is pending.
    float remainingDistance() const;
    Vec3 velocity() const;
    Vec3 desiredVelocity() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class NavMesh;
    NavAgentParams params() const;

    NavMesh* system_ = nullptr;
    int crowdId_ = 0;
    Vec3 lastSeen_{};  // object position after the last placement or write
    bool stopped_ = false;
};

}  // namespace eng
