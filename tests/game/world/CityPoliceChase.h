// Police chase in the real city: the "Gameplay" scene built headless, the player in its own car,
// which a script moves along the road loop (kinematic, so it goes where the script says), with a
// wanted level kept up. The script can stop in the open or drive into the garage. Figures: time in
// police sight, arrests, escapes, recoveries, hard resets, distances and how long police cars stand.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/police/PoliceCarAI.h"
#include "game/police/WantedSystem.h"
#include "game/progress/GameManager.h"
#include "game/world/GameScenes.h"
#include "game/world/city/CityLayout.h"
#include "tests/support/TempFolder.h"

namespace taxi::test {

struct ChaseStats {
    float seconds = 0.0f;
    long samples = 0, inSight = 0;  // samples every 0.5 s while wanted
    int arrests = 0, escapes = 0, spawned = 0, recoveries = 0, hardResets = 0;
    std::vector<float> nearest;  // distance of the nearest police car at each sample
    long policeSamples = 0, policeStanding = 0;
    float worstStandingShare = 0.0f;  // of any police car that lived at least 20 s
    float median() const {
        if (nearest.empty()) return 0.0f;
        std::vector<float> v = nearest;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    void print(const char* title) const {
        std::printf("%s: %.0f simulated s\n", title, seconds);
        std::printf(
            "  in police sight %.1f%% of wanted time; median distance to the nearest police car %.1f m\n",
            samples ? 100.0 * inSight / samples : 0.0, median());
        std::printf("  arrests %d, escapes %d, police spawned %d, recovery attempts %d, hard resets %d\n",
                    arrests, escapes, spawned, recoveries, hardResets);
        std::printf(
            "  police standing (below 1 m/s, not at the player) %.1f%% of police-seconds; worst car %.1f%%\n",
            policeSamples ? 100.0 * policeStanding / policeSamples : 0.0, 100.0 * worstStandingShare);
    }
};

class CityPoliceChase {
public:
    explicit CityPoliceChase(uint64_t worldSeed = 7) {
        eng::DataFolder::set(dir_.path());
        // A player who chose the garage's first car; it is put by the garage on the first frame.
        eng::PreferenceStore::instance().open(dir_.path());
        eng::PreferenceStore::instance().setString("SelectedCarName", "Pride");
        world_ = std::make_unique<eng::World>();
        world_->random().setSeed(worldSeed);
        world_->system<eng::RenderSystem>();
        world_->system<eng::Input>();
        eng::AudioSystem::install(*world_, eng::AudioBackend::Silent);
        world_->system<eng::UiSystem>().setScreenSize({1280, 720});
        registerGameScenes();
        layout_ = CityLayout::Generate(citySeed());
        loaded_ = world_->loadScene("Gameplay");
        world_->frame(0.02f);
        wanted_ = WantedSystem::Instance.get();
        if (PlayerOwnedCar* own = world_->findObjectOfType<PlayerOwnedCar>()) car_ = &own->object();
        if (wanted_) player_ = wanted_->player.get();
        if (player_) entry_ = player_->getComponent<EnterCar>();
        for (const RoadWaypoint& w : layout_.roadWaypoints) loop_.push_back(w.position);
    }
    ~CityPoliceChase() {
        world_.reset();
        eng::PreferenceStore::instance().close();
        eng::DataFolder::reset();
    }
    bool ready() const { return loaded_ && wanted_ && car_ && entry_ && loop_.size() > 2; }
    eng::World& world() { return *world_; }
    WantedSystem& wanted() { return *wanted_; }
    EnterCar& entry() { return *entry_; }
    eng::SceneObject* car() { return car_; }
    const CityLayout& layout() const { return layout_; }

    // Puts the script's car at `metres` along the loop (facing along it) and the player in it.
    void placeCar(float metres) {
        eng::Vec3 p, d;
        loopPoint(metres, p, d);
        moveCar(p, d);
        if (!entry_->driving) {
            player_->setPosition(car_->position() + eng::Vec3::cross(eng::Vec3::up(), d) * -1.5f);
            entry_->TryEnterNearestCar();
        }
        if (auto* rb = car_->getComponent<eng::RigidBody>()) rb->setKinematic(true);
    }
    void moveCar(const eng::Vec3& p, const eng::Vec3& dir) {
        eng::Vec3 f{dir.x, 0, dir.z};
        eng::Quat q = f.sqrLength() > 1e-6f ? eng::Quat::lookRotation(f.normalized()) : car_->rotation();
        if (auto* rb = car_->getComponent<eng::RigidBody>())
            rb->teleport(p + eng::Vec3{0, 0.05f, 0}, q);
        else
            car_->setPositionAndRotation(p, q);
    }
    // Moves the car into the garage's safe zone.
    void hideInGarage() { moveCar(layout_.garage.safeZoneCenter - eng::Vec3{0, 1.5f, 0}, {1, 0, 0}); }

    // Runs for `seconds`; the car drives at `speed` m/s from `start` metres along the loop (0: it
    // stands), and the wanted level is raised to `stars` whenever it has been 0 for 3 s.
    ChaseStats run(float seconds, int stars, float start, float speed, bool rewanted = true) {
        ChaseStats s;
        if (!ready()) return s;
        const float dt = 0.02f;
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        float calm = 0.0f, along = start;
        const int arrests0 = wanted_->arrestCount(), escapes0 = escapes();
        const int spawned0 = wanted_->_totalSpawnedCount;
        std::map<const PoliceCarAI*, std::pair<long, long>> perCar;  // samples, standing
        std::map<const PoliceCarAI*, std::pair<int, int>> counts;    // recoveries, resets
        if (wanted_->wantedLevel < stars) wanted_->SetWantedLevel(stars);
        for (int f = 0; f < frames; ++f) {
            if (!wanted_->IsArrested()) {
                if (!entry_->driving) placeCar(along);
                if (speed > 0.0f) {
                    along += speed * dt;
                    eng::Vec3 p, d;
                    loopPoint(along, p, d);
                    moveCar(p, d);
                }
            }
            calm = wanted_->wantedLevel == 0 ? calm + dt : 0.0f;
            if (rewanted && calm >= 3.0f) wanted_->SetWantedLevel(stars);
            world_->frame(dt);
            for (const auto& r : wanted_->_activePoliceCars)
                if (const PoliceCarAI* ai = r.get()) counts[ai] = {ai->recoveryCount(), ai->hardResetCount()};
            if (f % 25 != 0 || wanted_->wantedLevel == 0 || wanted_->IsArrested()) continue;
            ++s.samples;
            if (wanted_->IsPlayerVisibleToAnyPolice()) ++s.inSight;
            float best = 1e30f;
            for (const auto& r : wanted_->_activePoliceCars) {
                const PoliceCarAI* ai = r.get();
                if (!ai) continue;
                best = std::min(best, eng::Vec3::distance(ai->object().position(), player_->position()));
                const eng::RigidBody* b = ai->rb.get();
                const bool standing = b && b->velocity().length() < 1.0f && !ai->IsPlayerInsideArrestZone();
                ++s.policeSamples;
                ++perCar[ai].first;
                if (standing) {
                    ++s.policeStanding;
                    ++perCar[ai].second;
                }
            }
            if (best < 1e29f) s.nearest.push_back(best);
        }
        s.seconds = seconds;
        s.arrests = wanted_->arrestCount() - arrests0;
        s.escapes = escapes() - escapes0;
        s.spawned = wanted_->_totalSpawnedCount - spawned0;
        for (const auto& [ai, c] : counts) {
            s.recoveries += c.first;
            s.hardResets += c.second;
        }
        for (const auto& [ai, n] : perCar)
            if (n.first >= 40)
                s.worstStandingShare = std::max(s.worstStandingShare, float(n.second) / float(n.first));
        return s;
    }

private:
    // Escapes the game counted (the natural ones and the garage's).
    static int escapes() {
        GameManager* gm = GameManager::Instance.get();
        return gm && gm->Data ? gm->Data->policeEscapes : 0;
    }
    void loopPoint(float metres, eng::Vec3& p, eng::Vec3& dir) const {
        if (length_ <= 0.0f)
            for (size_t i = 0; i < loop_.size(); ++i)
                length_ += eng::Vec3::distance(loop_[i], loop_[(i + 1) % loop_.size()]);
        float s = std::fmod(std::max(metres, 0.0f), length_);
        for (size_t i = 0; i < loop_.size(); ++i) {
            const eng::Vec3 a = loop_[i], b = loop_[(i + 1) % loop_.size()];
            const float l = eng::Vec3::distance(a, b);
            if (s <= l && l > 0.0f) {
                p = eng::Vec3::lerp(a, b, s / l);
                dir = (b - a) / l;
                return;
            }
            s -= l;
        }
        p = loop_[0];
        dir = {0, 0, 1};
    }

    testutil::TempFolder dir_;
    std::unique_ptr<eng::World> world_;
    CityLayout layout_;
    bool loaded_ = false;
    WantedSystem* wanted_ = nullptr;
    eng::SceneObject* car_ = nullptr;
    eng::SceneObject* player_ = nullptr;
    EnterCar* entry_ = nullptr;
    std::vector<eng::Vec3> loop_;
    mutable float length_ = 0.0f;
};

}  // namespace taxi::test
