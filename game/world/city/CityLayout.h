// The city as plain data, generated from a seed: a grid of blocks with two-lane streets (right-hand
// traffic), junctions, pavements, a park and a square, buildings, street furniture, the garage with
// its safe zone and door, the police station, the road waypoint loop and pedestrian waypoints, and
// the ground rectangles of the navigation areas. No scene objects: the scene builder turns this into
// objects, meshes and colliders. Same seed, same city (single precision, no clock, own random source).
//
// Frame: +X east, +Z north, +Y up, metres; the carriageway surface is y = 0, blocks (pavements,
// parks, lots) are raised by kerbHeight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace taxi {

// Axis-aligned rectangle on the ground.
struct CityRect {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;

    float width() const { return maxX - minX; }  // along X
    float depth() const { return maxZ - minZ; }  // along Z
    eng::Vec3 center(float y = 0.0f) const { return {(minX + maxX) * 0.5f, y, (minZ + maxZ) * 0.5f}; }
    bool contains(float x, float z, float margin = 0.0f) const {
        return x >= minX - margin && x <= maxX + margin && z >= minZ - margin && z <= maxZ + margin;
    }
    bool contains(const eng::Vec3& p, float margin = 0.0f) const { return contains(p.x, p.z, margin); }
    // Overlap with positive area (touching edges do not count).
    bool overlaps(const CityRect& o) const {
        return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ;
    }
    CityRect shrunk(float m) const { return {minX + m, minZ + m, maxX - m, maxZ - m}; }
};

struct CityBuilding {
    enum class Use { Generic, Garage, PoliceStation };
    CityRect footprint;
    float height = 10.0f;  // from y = 0
    eng::Color color;
    int block = -1;  // index into blocks
    Use use = Use::Generic;
};

// One street between two neighbouring junctions.
struct CityStreet {
    eng::Vec3 from, to;    // junction centres
    CityRect carriageway;  // between the two junction squares
    bool alongX = true;
    int loopTraversals = 0;  // how many times the road loop drives it (0 or 1)
};

struct CityJunction {
    eng::Vec3 center;
    CityRect area;  // the square where the carriageways cross
    int streets = 0;
};

struct CityBlock {
    enum class Kind { Buildings, Park, Square, Edge };
    CityRect outer;  // up to the kerb
    CityRect inner;  // inside the pavement ring (edge strips: the whole strip)
    Kind kind = Kind::Buildings;
};

struct StreetFurniture {
    enum class Kind { Lamp, Tree, Bench };
    Kind kind = Kind::Lamp;
    eng::Vec3 position;
    float yaw = 0.0f;  // degrees; lamps and benches face the street or path
};

struct RoadWaypoint {
    eng::Vec3 position;
    float yaw = 0.0f;       // degrees, facing the next waypoint of the loop
    bool junction = false;  // placed inside a junction (turn or crossing)
};

struct SpawnPoint {
    eng::Vec3 position;
    float yaw = 0.0f;
};

// The player's garage: a hollow building with a sliding door on the street side and a trigger
// volume inside that clears the wanted level.
struct GarageSite {
    int building = -1;     // index into buildings
    eng::Vec3 doorCenter;  // closed door, centre
    eng::Vec3 doorSize;    // width (along the facade), height, thickness
    float doorYaw = 0.0f;  // facing out of the garage, toward the street
    eng::Vec3 safeZoneCenter;
    eng::Vec3 safeZoneSize;
    float wallThickness = 0.4f;
};

class CityLayout {
public:
    static constexpr uint64_t kDefaultSeed = 1404;

    static CityLayout Generate(uint64_t seed = kDefaultSeed);

    uint64_t seed = kDefaultSeed;
    float carriagewayWidth = 8.0f;  // two lanes
    float laneOffset = 2.0f;        // lane centre from the street centre line
    float pavementWidth = 4.0f;     // street furniture along its back, clear of the cars' sensors
    float kerbHeight = 0.15f;
    float waypointSpacing = 10.0f;  // aimed-for spacing of road waypoints along a street

    CityRect bounds;             // the whole ground
    std::vector<float> streetX;  // centre lines of the north-south streets
    std::vector<float> streetZ;  // centre lines of the east-west streets
    std::vector<CityJunction> junctions;
    std::vector<CityStreet> streets;
    std::vector<CityBlock> blocks;
    std::vector<CityBuilding> buildings;
    std::vector<CityRect> boundaryWalls;  // keep everything inside; height wallHeight
    float wallHeight = 6.0f;
    std::vector<StreetFurniture> furniture;

    // One closed loop in driving order: waypoint i leads to i + 1, the last to the first.
    std::vector<RoadWaypoint> roadWaypoints;
    std::vector<eng::Vec3> pedestrianWaypoints;

    std::vector<CityRect> carriageways;  // navigation area "Road"
    std::vector<CityRect> walkables;     // navigation area "Walkable": pavements, park, square

    // Walker-only barriers round the loop's carriageways and junctions, this far from their edge:
    // walkers cross only the streets the traffic does not drive, and never come within reach of a
    // car's sensor rays (about 2.4 m past the kerb); and in front of the building lots, so that
    // they keep to the pavements. No other body meets them; a city with walkers puts them in
    // (addWalkerBarriers).
    float walkerSetback = 2.5f;
    float walkerBarrierThickness = 0.2f;
    float walkerBarrierHeight = 2.0f;
    std::vector<CityRect> walkerBarriers;

    GarageSite garage;
    SpawnPoint policeStationSpawn;  // where an arrested player is put
    SpawnPoint playerCarSpawn;      // on a lane, facing along it
    SpawnPoint playerFootSpawn;     // on a pavement

    // Names for the scene objects, following the scene conventions.
    static std::string roadWaypointName(int i) { return "CarWayPoint (" + std::to_string(i) + ")"; }
    static std::string pedestrianWaypointName(int i) { return "PedWayPoint (" + std::to_string(i) + ")"; }

    bool onCarriageway(const eng::Vec3& p, float margin = 0.0f) const;
    bool onWalkable(const eng::Vec3& p, float margin = 0.0f) const;
    // Index of the building whose footprint contains p (grown by margin), or -1.
    int buildingAt(const eng::Vec3& p, float margin = 0.0f) const;
    // Whether the segment a-b passes through a building box or a boundary wall.
    bool segmentBlocked(const eng::Vec3& a, const eng::Vec3& b) const;
};

}  // namespace taxi
