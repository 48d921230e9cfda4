// Traffic soak in the real city: the "Gameplay" scene built headless (silent audio, scripted input,
// its own save folder), its CarSpawner at a given maxCars, and the player either standing where the
// game puts it or walking the pavements beside the loop (no car ever has it in front). Figures
// come from TrafficSoak, plus how many cars stand still and how many of those stand in junctions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LocalDate.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/World.h"
#include "game/traffic/CarAI.h"
#include "game/traffic/CarSpawner.h"
#include "game/world/GameScenes.h"
#include "game/world/city/CityLayout.h"
#include "tests/game/traffic/TrafficSoak.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi::test {

struct CitySoakOptions {
    float seconds = 60.0f;
    int maxCars = 30;
    uint64_t worldSeed = 7;
    // 0: the player stands at its start; otherwise it walks the loop this fast (m/s), on the
    // pavement side of the lane and lifted clear of the cars, so it only moves the spawn ring.
    float playerSpeed = 0.0f;
    // Developer experiments: place this many cars evenly on the loop at the start (the spawner then
    // only tops up to maxCars), and/or put the player far above the city so that it neither
    // spawns, removes nor watches anything.
    int placeCars = 0;
    bool playerAway = false;
    float spawnRadius = -1.0f;  // the scene's own when negative
    // Plot files: every dumpEvery simulated seconds a picture of the moment to dumpPrefix.N.
    std::string dumpPrefix;
    float dumpEvery = 0.0f;
    // Called once a simulated second with the time, for soaks that watch more than the cars.
    std::function<void(float)> everySecond;
};

struct CitySoakResult {
    SoakStats stats;
    long standingSamples = 0;     // car samples (once a second) below 1 m/s
    long standingInJunction = 0;  // of them, inside a junction square (grown by 4 m)
    long samples = 0;
    long onPavement = 0;  // car samples more than 0.5 m beyond the kerb
    long nearPlayer = 0;  // car samples within 100 m of the player
    long offLane = 0;     // car samples more than 2.5 m from the loop's line
    float worstOffLane = 0.0f;
    long seconds = 0;
    int waypoints = 0;
    // Why cars stand: their status (and, braking for something that is not a car, its name).
    std::map<std::string, long> standingWhy;
    void print(const char* title) const {
        stats.print(title);
        std::printf(
            "  %d road waypoints; standing %.1f%% of car-seconds, %.1f%% of car-seconds standing in "
            "junctions, "
            "%.1f%% beyond the kerb\n",
            waypoints, samples ? 100.0 * standingSamples / samples : 0.0,
            samples ? 100.0 * standingInJunction / samples : 0.0,
            samples ? 100.0 * onPavement / samples : 0.0);
        std::printf(
            "  on average %.1f cars within 100 m of the player; %.1f%% of car-seconds more than 2.5 m off "
            "the "
            "loop's line (worst %.1f m)\n",
            seconds ? static_cast<double>(nearPlayer) / seconds : 0.0,
            samples ? 100.0 * offLane / samples : 0.0, worstOffLane);
        std::vector<std::pair<long, std::string>> why;
        for (const auto& [k, v] : standingWhy) why.push_back({v, k});
        std::sort(why.rbegin(), why.rend());
        std::printf("  standing because:");
        for (size_t i = 0; i < why.size() && i < 8; ++i)
            std::printf(" %s %ld;", why[i].second.c_str(), why[i].first);
        std::printf("\n");
    }
};

// Distance from p to the nearest carriageway or junction square, on the ground.
inline float cityRoadDistance(const CityLayout& c, const eng::Vec3& p) {
    float best = 1e30f;
    for (const CityRect& r : c.carriageways) {
        float dx = std::fmax(std::fmax(r.minX - p.x, 0.0f), p.x - r.maxX);
        float dz = std::fmax(std::fmax(r.minZ - p.z, 0.0f), p.z - r.maxZ);
        best = std::fmin(best, std::sqrt(dx * dx + dz * dz));
    }
    return best;
}

class CityTrafficSoak {
public:
    explicit CityTrafficSoak(const CitySoakOptions& o) : opt_(o) {
        game_ = std::make_unique<testutil::HeadlessWorld>(o.worldSeed);
        world_ = &game_->world();
        registerGameScenes();
        layout_ = CityLayout::Generate(citySeed());
        loaded_ = world_->loadScene("Gameplay");
        spawner_ = loaded_ ? world_->findObjectOfType<CarSpawner>() : nullptr;
        if (spawner_) {
            spawner_->maxCars = o.maxCars;
            if (o.spawnRadius >= 0.0f) spawner_->spawnRadius = o.spawnRadius;
            player_ = spawner_->player.get();
        }
        if (ready() && o.placeCars > 0) placeOnLoop(o.placeCars);
    }
    ~CityTrafficSoak() {
        world_ = nullptr;
        game_.reset();
    }

    bool ready() const { return loaded_ && spawner_ && player_; }
    eng::World& world() { return *world_; }
    CarSpawner* spawner() { return spawner_; }
    const CityLayout& layout() const { return layout_; }
    eng::SceneObject* player() const { return player_; }
    // The point `metres` along the loop, moved off the lane onto the kerb side and 6 m up.
    eng::Vec3 walkPoint(float metres) const {
        const auto& w = layout_.roadWaypoints;
        const size_t n = w.size();
        if (n < 2) return player_->position();
        if (loopLength_ <= 0.0f)
            for (size_t i = 0; i < n; ++i)
                loopLength_ += eng::Vec3::distance(w[i].position, w[(i + 1) % n].position);
        float s = std::fmod(metres, loopLength_);
        for (size_t i = 0; i < n; ++i) {
            eng::Vec3 a = w[i].position, b = w[(i + 1) % n].position;
            float l = eng::Vec3::distance(a, b);
            if (s <= l && l > 0.0f) {
                eng::Vec3 d = (b - a) / l;
                eng::Vec3 right = eng::Vec3::cross(eng::Vec3::up(), d);
                return eng::Vec3::lerp(a, b, s / l) + right * 4.0f + eng::Vec3{0, 6.0f, 0};
            }
            s -= l;
        }
        return w[0].position;
    }

    CitySoakResult run() {
        CitySoakResult r;
        r.waypoints = static_cast<int>(layout_.roadWaypoints.size());
        if (!ready()) return r;
        TrafficSoak soak(*world_, [this](const eng::Vec3& p) { return cityRoadDistance(layout_, p); });
        soak.spawner = spawner_;
        int frame = 0;
        int dumps = 0;
        soak.beforeFrame = [&](float t) {
            if (opt_.playerSpeed > 0.0f) player_->setPosition(walkPoint(opt_.playerSpeed * t));
            if (opt_.playerAway) player_->setPosition({0, 2000, 0});
            if (!opt_.dumpPrefix.empty() && opt_.dumpEvery > 0 && t >= dumps * opt_.dumpEvery) {
                if (std::FILE* f = std::fopen((opt_.dumpPrefix + "." + std::to_string(dumps)).c_str(), "w")) {
                    dump(f);
                    std::fclose(f);
                }
                ++dumps;
            }
            // Once a second: who stands still, and where.
            if (frame++ % 50 != 0) return;
            ++r.seconds;
            if (opt_.everySecond) opt_.everySecond(t);
            for (CarAI* ai : world_->findObjectsOfType<CarAI>()) {
                if (eng::Vec3::distance(ai->object().position(), player_->position()) < 100.0f)
                    ++r.nearPlayer;
                eng::RigidBody* b = ai->rb.get();
                if (!b) continue;
                ++r.samples;
                if (cityRoadDistance(layout_, ai->object().position()) > 0.5f) ++r.onPavement;
                float lane = laneDistance(*ai);
                r.worstOffLane = std::max(r.worstOffLane, lane);
                if (lane > 2.5f) ++r.offLane;
                if (b->velocity().length() >= 1.0f) continue;
                ++r.standingSamples;
                ++r.standingWhy[why(*ai)];
                for (const CityJunction& j : layout_.junctions)
                    if (j.area.contains(ai->object().position(), 4.0f)) {
                        ++r.standingInJunction;
                        break;
                    }
            }
        };
        r.stats = soak.run(opt_.seconds);
        return r;
    }

    // A plain-text picture of the moment for plotting: the carriageways, the loop, the player and
    // every traffic car with its speed and what it does.
    void dump(std::FILE* f) {
        for (const CityRect& r : layout_.carriageways)
            std::fprintf(f, "R %.1f %.1f %.1f %.1f\n", r.minX, r.minZ, r.maxX, r.maxZ);
        for (const RoadWaypoint& w : layout_.roadWaypoints)
            std::fprintf(f, "W %.2f %.2f\n", w.position.x, w.position.z);
        if (player_) std::fprintf(f, "P %.1f %.1f\n", player_->position().x, player_->position().z);
        for (CarAI* ai : world_->findObjectsOfType<CarAI>()) {
            eng::Vec3 p = ai->object().position(), fw = ai->object().forward();
            eng::RigidBody* b = ai->rb.get();
            std::fprintf(f, "C %.2f %.2f %.2f %.2f %.2f %s\n", p.x, p.z, fw.x, fw.z,
                         b ? b->velocity().length() : 0.0f, why(*ai).c_str());
        }
    }

private:
    // Distance of a car from the loop's line near its current waypoint.
    float laneDistance(const CarAI& ai) const {
        const auto& w = layout_.roadWaypoints;
        const int n = static_cast<int>(w.size());
        eng::Vec3 p = ai.object().position();
        p.y = 0.0f;
        float best = 1e30f;
        for (int k = -3; k <= 1; ++k) {
            int i = ((ai.currentNode + k) % n + n) % n;
            best = std::min(best, carai::DistanceToSegment(p, w[i].position, w[(i + 1) % n].position));
        }
        return best;
    }

    void placeOnLoop(int count) {
        std::vector<eng::SceneObject*> templates;
        for (const auto& t : spawner_->carTemplates)
            if (t) templates.push_back(t.get());
        const auto& w = layout_.roadWaypoints;
        if (templates.empty() || w.empty()) return;
        for (int i = 0; i < count; ++i) {
            size_t k = static_cast<size_t>(i) * w.size() / static_cast<size_t>(count);
            const RoadWaypoint& p = w[k];
            world_->instantiate(*templates[static_cast<size_t>(i) % templates.size()],
                                p.position + eng::Vec3{0, 0.05f, 0}, eng::Quat::euler(0, p.yaw, 0));
        }
    }

    // A standing car's status, with what it brakes for when that is not a car.
    static std::string why(const CarAI& ai) {
        std::string s = ai.currentState.substr(0, ai.currentState.find(" ("));
        if (s != "FOLLOWING" && s != "EMERGENCY BRAKE") return s;
        if (ai.isObstacleMoving) {
            const eng::RigidBody* b = ai.obstacleBody.get();
            const bool walker = b && b->object().name.starts_with("CityWalker");
            return s + (walker ? " walker" : " car");
        }
        const eng::SceneObject& self = ai.object();
        const eng::Vec3 origin = self.position() + eng::Vec3::up() * ai.rayHeight;
        std::string nearest = "?";
        float best = 1e30f;
        for (float off : carai::kRayOffsets) {
            eng::Vec3 dir = eng::Quat::angleAxis(off, eng::Vec3::up()) * self.forward();
            for (const eng::RaycastHit& h : ai.world().system<eng::PhysicsWorld>().raycastAll(
                     origin, dir, carai::RayLength(ai, off, 0.0f), eng::kDefaultRaycastLayers,
                     eng::QueryTriggers::Ignore)) {
                const eng::SceneObject* o = h.object();
                if (!o || o->isChildOf(&self) || h.normal.y > 0.7f || h.distance >= best) continue;
                best = h.distance;
                nearest = o->name;
                if (const eng::SceneObject* up = o->parent()) nearest = up->name + "/" + nearest;
            }
        }
        return s + " " + nearest.substr(0, nearest.find(" ("));
    }

    CitySoakOptions opt_;
    eng::ScopedLocalClock clock_{eng::LocalDateTime::make(2025, 3, 21, 9, 0, 0)};
    std::unique_ptr<testutil::HeadlessWorld> game_;
    eng::World* world_ = nullptr;
    CityLayout layout_;
    bool loaded_ = false;
    CarSpawner* spawner_ = nullptr;
    eng::SceneObject* player_ = nullptr;
    mutable float loopLength_ = 0.0f;
};

}  // namespace taxi::test
