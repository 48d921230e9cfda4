// Pedestrians in the real city: the "Gameplay" scene with its city walkers, plus a reactive
// pedestrian spawner added beside them (the walkers' spawner only switches off one that already
// exists), its traffic running, and the player walking the loop so the rings sweep the city.
// Figures: walker arrivals and stuck episodes, pooled walkers, live reactive pedestrians, and every
// figure that ends inside a building, on a roof or below the ground.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/pedestrians/CityWalker.h"
#include "game/pedestrians/CityWalkerSpawner.h"
#include "game/pedestrians/PedestrianSetup.h"
#include "game/pedestrians/PedestrianSpawner.h"
#include "game/pedestrians/Pedestrians.h"
#include "game/world/city/WalkerBarriers.h"
#include "tests/game/world/CityTrafficSoak.h"

namespace taxi::test {

// How far past the kerb a traffic car's side sensors reach.
constexpr float kSensorReach = 2.4f;

struct PedestrianSoakResult {
    CitySoakResult traffic;
    long arrivals = 0;
    long stuckEpisodes = 0;
    int walkersMade = 0;
    int maxActiveWalkers = 0, maxPooled = 0, pooledAtEnd = 0;
    int maxReactive = 0, reactiveAtEnd = 0;
    long figureSamples = 0;
    std::vector<std::string> misplaced;  // figures at the end inside a building, on a roof or under ground
    long misplacedSamples = 0;           // the same, counted over the once-a-second samples
    long walkerSamples = 0;
    long walkersByTheLoop = 0;  // walker samples within the traffic's sensor reach of the loop

    void print(const char* title) const {
        traffic.print(title);
        std::printf(
            "  walkers: %d made, up to %d active and %d pooled (%d pooled at the end); %ld arrivals, %ld "
            "stuck "
            "episodes\n",
            walkersMade, maxActiveWalkers, maxPooled, pooledAtEnd, arrivals, stuckEpisodes);
        std::printf("  reactive pedestrians: up to %d live, %d at the end\n", maxReactive, reactiveAtEnd);
        std::printf("  figures misplaced: %zu at the end, %ld of %ld samples\n", misplaced.size(),
                    misplacedSamples, figureSamples);
        std::printf("  walkers within %.1f m of the loop's carriageway: %ld of %ld samples\n", kSensorReach,
                    walkersByTheLoop, walkerSamples);
        for (size_t i = 0; i < misplaced.size() && i < 10; ++i) std::printf("    %s\n", misplaced[i].c_str());
    }
};

class PedestrianCitySoak {
public:
    explicit PedestrianCitySoak(const CitySoakOptions& o) : city_(withSampling(o, this)) {
        if (!city_.ready()) return;
        loopArea_ = loopRoadArea(city_.layout());
        std::vector<eng::SceneObject*> templates;
        for (eng::SceneObject* s : city_.world().activeScene().objects())
            if (s && s->isTemplate() && s->name.starts_with("Pedestrian (")) templates.push_back(s);
        reactive_ = addPedestrians(city_.world().activeScene(), templates, city_.player());
    }
    bool ready() const { return city_.ready() && reactive_ && CityWalkerSpawner::Instance.get(); }
    CityTrafficSoak& city() { return city_; }

    PedestrianSoakResult run() {
        r_.traffic = city_.run();
        for (const Figure& f : figures()) {
            const char* why = misplaced(f.position);
            if (why)
                r_.misplaced.push_back(f.name + " " + why + " at " + std::to_string(f.position.x) + "," +
                                       std::to_string(f.position.y) + "," + std::to_string(f.position.z));
        }
        for (CityWalker* w : city_.world().findObjectsOfType<CityWalker>(true)) {
            if (w->object().isTemplate()) continue;
            ++r_.walkersMade;
            r_.arrivals += w->arrivals();
            r_.stuckEpisodes += w->stuckEpisodes();
        }
        if (CityWalkerSpawner* s = CityWalkerSpawner::Instance.get()) r_.pooledAtEnd = s->PooledCount();
        r_.reactiveAtEnd = liveReactive();
        return r_;
    }

private:
    static CitySoakOptions withSampling(CitySoakOptions o, PedestrianCitySoak* self) {
        o.playerSpeed = kPlayerSpeed;
        o.everySecond = [self](float t) { self->sample(t); };
        return o;
    }
    struct Figure {
        std::string name;
        eng::Vec3 position;
    };
    std::vector<Figure> figures() {
        std::vector<Figure> out;
        if (CityWalkerSpawner* s = CityWalkerSpawner::Instance.get())
            for (const auto& w : s->active())
                if (w) out.push_back({w->name, w->position()});
        if (reactive_)
            for (const auto& p : reactive_->active())
                if (p && !p->pendingDestroy()) out.push_back({p->name, p->position()});
        return out;
    }
    int liveReactive() const {
        int n = 0;
        if (reactive_)
            for (const auto& p : reactive_->active())
                if (p && !p->pendingDestroy() && !p->getComponent<Pedestrians>()->dead) ++n;
        return n;
    }
    // Why a figure stands where none should, or null.
    const char* misplaced(const eng::Vec3& p) const {
        if (p.y < -0.3f) return "below the ground";
        if (p.y > 1.2f) return "on a roof";
        for (const CityBuilding& b : city_.layout().buildings)
            if (b.footprint.contains(p, -0.05f)) return "inside a building";
        return nullptr;
    }
    bool byTheLoop(const eng::Vec3& p) const {
        for (const CityRect& r : loopArea_) {
            const float dx = std::fmax(std::fmax(r.minX - p.x, 0.0f), p.x - r.maxX);
            const float dz = std::fmax(std::fmax(r.minZ - p.z, 0.0f), p.z - r.maxZ);
            if (dx * dx + dz * dz < kSensorReach * kSensorReach) return true;
        }
        return false;
    }
    void sample(float t) {
        // Face the way the player walks, so that "behind" means something to the walkers' pool.
        if (eng::SceneObject* p = city_.player()) {
            eng::Vec3 d = city_.walkPoint(kPlayerSpeed * t + 1.0f) - city_.walkPoint(kPlayerSpeed * t);
            d.y = 0.0f;
            if (d.sqrLength() > 1e-4f) p->setRotation(eng::Quat::lookRotation(d.normalized()));
        }
        for (const Figure& f : figures()) {
            ++r_.figureSamples;
            if (misplaced(f.position)) ++r_.misplacedSamples;
            if (!f.name.starts_with("CityWalker")) continue;
            ++r_.walkerSamples;
            if (byTheLoop(f.position)) ++r_.walkersByTheLoop;
        }
        if (CityWalkerSpawner* s = CityWalkerSpawner::Instance.get()) {
            r_.maxActiveWalkers = std::max(r_.maxActiveWalkers, s->ActiveCount());
            r_.maxPooled = std::max(r_.maxPooled, s->PooledCount());
        }
        r_.maxReactive = std::max(r_.maxReactive, liveReactive());
    }

public:
    static constexpr float kPlayerSpeed = 4.0f;  // m/s along the loop

private:
    PedestrianSoakResult r_;
    CityTrafficSoak city_;
    PedestrianSpawner* reactive_ = nullptr;
    std::vector<CityRect> loopArea_;
};

}  // namespace taxi::test
