// Headless traffic soak: steps a world at a fixed frame time and keeps figures of every traffic
// car seen: waypoint progress per 10 s window, teleports, overtakes, back-offs, distance off the road, and
// (with a spawner) the car count and the ring rules of every spawn and removal.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/road/WaypointNetwork.h"
#include "game/traffic/CarAI.h"
#include "game/traffic/CarSpawner.h"

namespace taxi::test {

struct SoakStats {
    int carsSeen = 0;
    long windows = 0;             // car-windows where the car lived the whole window
    long progressingWindows = 0;  // of them, windows with at least minAdvances waypoint advances
    long advances = 0;
    int teleports = 0;
    int overtakes = 0;
    int backOffs = 0;
    float worstOffRoad = 0.0f;   // largest distance from the road of any car at any sample
    int carsFarOffAtEnd = 0;     // cars more than farOff from the road at the end
    float secondsFarOff = 0.0f;  // car-seconds spent more than farOff from the road
    // spawner
    int maxCarCount = 0;
    int spawns = 0;
    int ringViolations = 0;     // spawns outside 150..200 m of the player (the start's cars: their band)
    int countViolations = 0;    // carCount above maxCars, or more tracked cars than maxCars
    int removalViolations = 0;  // a tracked car found beyond 200 m right after a removal pass
    double simSeconds = 0.0;

    float progressShare() const { return windows ? static_cast<float>(progressingWindows) / windows : 0.0f; }
    void print(const char* title) const {
        std::printf(
            "%s: %.0f s simulated, %d cars seen, progress %.1f%% of %ld car-windows (10 s), %ld waypoint "
            "advances,\n"
            "  %d teleports, %d overtakes, %d back-offs, worst off-road %.1f m, %.1f car-s beyond 10 m, %d "
            "cars far off at "
            "end\n",
            title, simSeconds, carsSeen, 100.0f * progressShare(), windows, advances, teleports, overtakes,
            backOffs, worstOffRoad, secondsFarOff, carsFarOffAtEnd);
        if (spawns || maxCarCount)
            std::printf(
                "  spawner: %d spawns, max carCount %d, ring violations %d, count violations %d, "
                "removal violations %d\n",
                spawns, maxCarCount, ringViolations, countViolations, removalViolations);
    }
};

class TrafficSoak {
public:
    // roadDistance: horizontal distance of a point from the nearest drivable road.
    TrafficSoak(eng::World& w, std::function<float(const eng::Vec3&)> roadDistance)
        : world_(w), roadDistance_(std::move(roadDistance)) {}

    CarSpawner* spawner = nullptr;
    float window = 10.0f;
    int minAdvances = 2;
    float farOff = 10.0f;
    float dt = 0.02f;
    // Called before every frame (moves a ghost player, for instance).
    std::function<void(float t)> beforeFrame;

    SoakStats run(float seconds) {
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        const int perWindow = static_cast<int>(window / dt + 0.5f);
        for (int f = 0; f < frames; ++f) {
            if (beforeFrame) beforeFrame(static_cast<float>(f) * dt);
            float despawnTimerBefore = spawner ? spawner->despawnCheckTimer : 0.0f;
            world_.frame(dt);
            stats_.simSeconds += dt;
            observeCars();
            if (spawner) observeSpawner(despawnTimerBefore);
            if ((f + 1) % perWindow == 0) closeWindow();
        }
        finish();
        return stats_;
    }

private:
    struct Rec {
        eng::Ref<CarAI> ai;
        eng::Ref<eng::SceneObject> car;
        int lastNode = -1;
        int windowAdvances = 0;
        bool fullWindow = false;  // alive since the window began
        int teleports = 0, overtakes = 0, backOffs = 0;
    };

    void observeCars() {
        for (CarAI* ai : world_.findObjectsOfType<CarAI>()) {
            auto [it, fresh] = recs_.try_emplace(ai->instanceId());
            Rec& r = it->second;
            if (fresh) {
                r.ai = ai;
                r.car = &ai->object();
                ++stats_.carsSeen;
            }
        }
        for (auto& [id, r] : recs_) {
            CarAI* ai = r.ai.get();
            if (!ai || !ai->isActiveAndEnabled() || !ai->nodes()) continue;
            int n = ai->nodes()->count();
            if (r.lastNode >= 0 && ai->currentNode != r.lastNode && ai->currentNode == (r.lastNode + 1) % n) {
                ++r.windowAdvances;
                ++stats_.advances;
            }
            r.lastNode = ai->currentNode;
            r.teleports = ai->teleportCount();
            r.overtakes = ai->overtakeCount();
            r.backOffs = ai->backOffCount();
            float off = roadDistance_(ai->object().position());
            stats_.worstOffRoad = std::max(stats_.worstOffRoad, off);
            if (off > farOff) stats_.secondsFarOff += dt;
        }
    }

    void observeSpawner(float despawnTimerBefore) {
        CarSpawner& s = *spawner;
        stats_.maxCarCount = std::max(stats_.maxCarCount, s.carCount);
        if (s.carCount > s.maxCars || static_cast<int>(s.activeCars.size()) > s.maxCars)
            ++stats_.countViolations;
        eng::SceneObject* p = s.player.get();
        // New entries: their spawn point must lie in the ring.
        for (auto& [id, e] : s.activeCars) {
            eng::SceneObject* c = e.car.get();
            uint64_t carId = c ? c->instanceId() : 0;
            if (known_.count(id) && known_[id] == carId) continue;
            known_[id] = carId;
            ++stats_.spawns;
            if (p && e.point) {
                // The cars put out on the first frame stand nearer, in their own band.
                float lo = firstLook_ ? s.initialMinDistance : s.minSpawnDistance;
                float hi = firstLook_ ? s.initialMaxDistance : s.maxSpawnDistance;
                float d = eng::Vec3::distance(e.point->position(), p->position());
                if (d < lo - 0.01f || d > hi + 0.01f) ++stats_.ringViolations;
            }
        }
        firstLook_ = false;
        // Right after a removal pass no tracked car is beyond the removal distance.
        bool removalRan = s.despawnCheckTimer < despawnTimerBefore;
        if (removalRan && p) {
            for (auto& [id, e] : s.activeCars)
                if (eng::SceneObject* c = e.car.get())
                    if (!c->pendingDestroy() &&
                        (c->position() - p->position()).sqrLength() > s.maxSpawnDistanceSqr)
                        ++stats_.removalViolations;
        }
    }

    void closeWindow() {
        for (auto& [id, r] : recs_) {
            CarAI* ai = r.ai.get();
            bool alive = ai && ai->isActiveAndEnabled();
            if (alive && r.fullWindow) {
                ++stats_.windows;
                if (r.windowAdvances >= minAdvances) ++stats_.progressingWindows;
            }
            r.windowAdvances = 0;
            r.fullWindow = alive;
        }
    }

    void finish() {
        stats_.teleports = stats_.overtakes = stats_.backOffs = 0;
        stats_.carsFarOffAtEnd = 0;
        for (auto& [id, r] : recs_) {
            stats_.teleports += r.teleports;
            stats_.overtakes += r.overtakes;
            stats_.backOffs += r.backOffs;
            if (eng::SceneObject* c = r.car.get())
                if (roadDistance_(c->position()) > farOff) ++stats_.carsFarOffAtEnd;
        }
    }

    eng::World& world_;
    std::function<float(const eng::Vec3&)> roadDistance_;
    std::unordered_map<uint64_t, Rec> recs_;
    std::unordered_map<uint64_t, uint64_t> known_;  // spawn point -> car id
    bool firstLook_ = true;
    SoakStats stats_;
};

}  // namespace taxi::test
