// The points where passengers wait and want to go: on the pavement beside the road loop, derived
// from the road waypoints. A point stands on the kerb side, 3 m right of a waypoint, where the
// ground is raised pavement (not the carriageway, a junction or a roof) for 3.5 m either way
// along the road, and is turned so that its right-hand direction runs along the kerb: the
// spawner's sideways step then slides along the pavement.
#pragma once

namespace eng {
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

struct PassengerPointRules {
    float kerbSide = 3.0f;       // metres right of the lane centre
    float alongRoad = 4.2f;      // metres either way that must be pavement too (the step is up to 3.5)
    float kerbClearance = 0.7f;  // metres of pavement between the point and the kerb
    float minGroundY = 0.08f;    // pavement top between these heights above the carriageway
    float maxGroundY = 0.4f;
    float navSnap = 1.0f;  // a walkable navigation point this close, when there is a mesh
};

// "PassengerPoints" with one child per accepted waypoint ("PassengerPoint (i)"), or null without
// road waypoints.
eng::SceneObject* buildPassengerPoints(eng::Scene& scene, eng::SceneObject* roadWaypoints,
                                       const PassengerPointRules& rules = {});

}  // namespace taxi
