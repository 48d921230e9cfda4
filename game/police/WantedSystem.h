// WantedSystem: the gameplay scene's single owner of the wanted level (0 to 5 stars). Crimes heard
// through the game signals raise it; each star brings one police car (up to maxPoliceCount),
// spawned out of the player's reach. While a police car sees the player the hide countdown stays
// full; once no police car has seen the player for hiddenSecondsPerStar per star the player has
// escaped: level 0, the escape rewarded, the police released to drive off and be removed far away
// and out of view. A police car that keeps the player close long enough calls Arrest: fade to
// black, out of the car, to the police station, a fine, and the level cleared with the police gone.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/signals/GameSignals.h"

namespace eng {
class Image;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

class PoliceCarAI;

class WantedSystem : public eng::Behaviour {
public:
    static inline eng::Ref<WantedSystem> Instance;

    // --- settings ---
    int wantedLevel = 0;
    float hiddenSecondsPerStar = 60.0f;
    eng::Ref<eng::SceneObject> policeTemplate;  // must carry a PoliceCarAI
    eng::Ref<eng::SceneObject> player;          // found at start when unset
    std::vector<eng::Ref<eng::SceneObject>> policeSpawnPoints;
    // Spawn points farther than this from the player are not used (the random ring is the
    // fallback); infinite by default.
    float maxSpawnPointDistance = std::numeric_limits<float>::infinity();
    // Turn a spawn point's car about when the point faces away from the player (points that are
    // road waypoints face along the loop, which may be away from the player); off by default.
    bool faceSpawnPointsTowardPlayer = false;
    int maxPoliceCount = 3;
    float spawnCooldown = 5.0f;
    float minDistanceFromPlayer = 30.0f;
    float spawnCheckRadius = 10.0f;
    float releaseDespawnDistance = 110.0f;
    float releaseMinDriveTime = 4.0f;
    bool despawnOnlyWhenOffCamera = true;
    eng::Ref<eng::SceneObject> policeStationSpawn;
    int arrestFine = 500;
    float blackScreenTime = 2.0f;
    std::vector<eng::Ref<eng::Image>> starImages;
    eng::Color starActiveColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    eng::Color starInactiveColor{1.0f, 1.0f, 1.0f, 0.2f};
    eng::Ref<eng::SceneObject> wantedUI;
    eng::Ref<eng::Text> escapeTimerText;
    eng::Ref<eng::Image> blackScreenImage;  // optional
    eng::Ref<eng::Text> debugText;          // optional

    // --- state ---
    std::vector<eng::Ref<PoliceCarAI>> _activePoliceCars;
    bool _isArrested = false;
    float _spawnTimer = 0.0f;
    int _totalSpawnedCount = 0;
    float _hiddenCountdown = 0.0f;
    bool _playerVisibleToPolice = false;
    bool _releaseMode = false;
    eng::Event<int> OnWantedLevelChanged;

    // --- operations ---
    void AddWanted(int amount) { ApplyWantedLevel(wantedLevel + amount, false); }
    void SetWantedLevel(int level) { ApplyWantedLevel(level, false); }
    void ApplyWantedLevel(int level, bool immediatePoliceClear);
    void Arrest();
    float GetRequiredHiddenTime(int level) const;
    bool IsPlayerVisibleToAnyPolice() const;
    bool IsPoliceNearby(float distance) const;
    int GetActivePoliceCount() const { return static_cast<int>(_activePoliceCars.size()); }
    bool IsArrested() const { return _isArrested; }
    void ForceSpawnPolice();
    // Whether the main camera sees the point (a little margin round the screen).
    static bool IsVisibleToMainCamera(const eng::Vec3& p);

    // Counts kept for soak runs (not part of the rules).
    int arrestCount() const { return arrests_; }
    int escapeCount() const { return escapes_; }

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    void trySpawnPolice();
    bool findSpawnSpot(eng::Vec3& pos, eng::Quat& rot);
    bool isOccupied(const eng::Vec3& q) const;
    void updateHideCountdown();
    void removeReleasedPolice();
    void dropMissing();
    void refreshStars();
    void refreshDebugText();
    void setFade(float alpha);
    eng::Routine ArrestSequence();

    SignalSubscriptions subs_;
    bool duplicate_ = false;
    int arrests_ = 0;
    int escapes_ = 0;
};

}  // namespace taxi
