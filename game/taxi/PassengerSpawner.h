// The taxi job's controller, one per scene. The loop half places one passenger at a time at the
// roadside around the player (level-weighted type, destination far enough away), tracks the
// waiting and the riding passenger, delivers when the car stops at the destination, cancels a ride
// when the player stays out of the car too long, lets a suspicious passenger alert the police,
// turns the arrow on the car and keeps the ride panel. The reward half prices a delivery and plays
// the line-by-line reward display that ends with the payment.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "game/player/EnterCar.h"
#include "game/taxi/FareRules.h"
#include "game/taxi/Passenger.h"

namespace eng {
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

class GameManager;

class PassengerSpawner : public eng::Behaviour {
public:
    static inline eng::Ref<PassengerSpawner> Instance;

    // --- designer settings: the loop ---
    std::vector<eng::Ref<eng::SceneObject>> passengerTemplates;
    eng::Ref<eng::SceneObject> player;
    eng::Ref<eng::SceneObject> waypointsParent;
    float minSpawnDistance = 30.0f;
    float maxSpawnDistance = 120.0f;
    float minDestinationDistance = 80.0f;
    float respawnDelay = 4.0f;
    float groundCheckHeight = 50.0f;
    float groundOffset = 0.05f;
    eng::LayerMask groundLayer = eng::kAllLayers;
    float maxWaitTime = 45.0f;
    float rusherTimeMultiplier = 0.75f;
    float vipTimeMultiplier = 0.9f;
    float suspiciousPoliceChance = 0.5f;
    float exitCancelDelay = 8.0f;
    std::string arrowChildName = "ArrowIndicator";
    eng::Ref<eng::Text> statusText;
    eng::Ref<eng::Text> coinText;
    eng::Ref<eng::SceneObject> missionPanel;
    eng::Ref<eng::Image> circleTimer;
    eng::Ref<eng::Image> passengerIconImage;
    eng::Color rideInfoColor{1, 1, 1, 1};
    std::optional<eng::Picture> normalPassengerIcon, rusherPassengerIcon, impatientPassengerIcon,
        vipPassengerIcon, suspiciousPassengerIcon;
    std::string debugLastEvent = "none";

    // --- designer settings: fare and reward display ---
    int baseFare = 15;
    float farePerMeter = 0.5f;
    eng::Ref<eng::Text> rewardAmountText;
    float resultDisplayDuration = 1.5f;
    float rewardStartDelay = 0.15f;
    float rewardStepDelay = 0.75f;
    float rewardIntroDuration = 0.45f;
    int minVisualCoinsPerReward = 2;
    int maxVisualCoinsPerReward = 8;
    eng::Color rewardPositiveColor{0.25f, 1, 0.35f, 1};
    eng::Color rewardNegativeColor{1, 0.35f, 0.35f, 1};
    eng::Color rewardTotalColor{1, 0.82f, 0.2f, 1};
    eng::Color rewardIntroColor{1, 1, 1, 1};
    float stepPunchScale = 1.12f;
    float totalPunchScale = 1.2f;
    float punchDuration = 0.18f;
    float rewardAmountPunchScale = 1.18f;
    float rewardAmountPunchDuration = 0.18f;

    // --- queries ---
    int Coins() const { return _coins; }
    Passenger* CurrentPassenger() const { return _ridingPassenger.get(); }
    Passenger* WaitingPassenger() const { return _waitingPassenger.get(); }
    EnterCar* GetEnterCar() const { return _enterCar.get(); }
    bool rewardSequenceActive() const { return _rewardSequenceActive; }
    const std::string& rewardSequenceText() const { return _rewardSequenceText; }
    const std::vector<eng::Ref<eng::SceneObject>>& waypoints() const { return _waypoints; }
    void AddCoins(int amount);

    // --- reports of the passenger ---
    void OnPassengerPickedUp(Passenger* passenger);
    void OnPassengerExpired(Passenger* passenger);
    void OnPassengerDelivered(Passenger* passenger, float distance, float tripDuration, int crashCount);

    // Steps of a spawn attempt after its wait, at once (a test or a debug key may call it): places
    // a passenger when there is none and a spawn and a destination point can be found.
    Passenger* SpawnPassengerNow();
    // Where a passenger stands beside a passenger point: 2 to 3.5 m along the point's right
    // direction, either way, set onto the ground.
    eng::Vec3 PlacementBeside(const eng::SceneObject& point);
    // One point drawn uniformly among those within minDist..maxDist (both included) of center.
    eng::SceneObject* GetRandomWaypoint(const eng::Vec3& center, float minDist, float maxDist);
    eng::Vec3 SnapToGround(const eng::Vec3& position) const;
    PassengerType PickPassengerType();
    float GetTripTimeMultiplier(PassengerType type) const;
    static std::string GetPassengerTypeName(PassengerType type);

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroy() override;

private:
    // --- loop ---
    void CollectWaypoints();
    eng::Routine MainLoop();
    eng::Routine SpawnPassengerRoutine();
    void CheckDriverStatus();
    void OnPlayerExitedCar();
    void OnPlayerReenteredCar();
    eng::Routine ExitCancelRoutine();
    void CancelCurrentRide();
    eng::Routine ArrivalCheckRoutine(eng::Ref<Passenger> passenger);
    void ShowArrowOnCurrentCar();
    void HideArrow();
    void UpdateArrow();
    void CleanupDestroyedPassengers();
    void UpdateUI();
    void UpdateMissionStatusText();
    std::string FormatPersian(const std::string& text) const;
    void SetupMissionHUD();
    void SetMissionPanelVisible(bool visible);
    void SetPassengerIcon(PassengerType type);
    void stopExitCountdown();
    bool idleForSpawn() const;

    // --- fare and reward display ---
    eng::Routine RewardSequenceRoutine(PassengerType type, float distance, int crashCount, Fare fare);
    eng::Routine ShowRewardStep(std::string label, int amount, bool positive);
    void PlayRewardCoins(int amount);
    void SetRewardAmountText(const std::string& text, const eng::Color& color, float punchScale);
    void HideRewardAmountText();
    void PlayStatusPunch(float scaleMultiplier);
    eng::Routine StatusPunchRoutine(float scaleMultiplier);
    void PlayRewardAmountPunch(float scaleMultiplier);
    eng::Routine RewardAmountPunchRoutine(float scaleMultiplier);
    eng::Routine punchRoutine(eng::Ref<eng::Text> text, eng::Vec3 rest, float scaleMultiplier, float duration,
                              eng::RoutineHandle* handle);
    void ClearRideResult();
    void UpdateXPDisplay();

    std::vector<eng::Ref<eng::SceneObject>> _waypoints;
    eng::Ref<Passenger> _waitingPassenger;
    eng::Ref<Passenger> _ridingPassenger;
    int _coins = 0;
    bool _spawning = false;
    eng::Ref<EnterCar> _enterCar;
    eng::Ref<eng::SceneObject> _currentArrow;
    eng::RoutineHandle _exitCancelRoutine;
    bool _wasDriverLastFrame = false;
    bool _rewardSequenceActive = false;
    std::string _rewardSequenceText;
    PassengerType _lastResultPassengerType = PassengerType::Normal;
    eng::Color _statusTextRuntimeColor{1, 1, 1, 1};
    eng::Ref<GameManager> _coinSource;
    uint64_t _coinHandler = 0;
    bool _panelShown = false;
    bool _panelKnown = false;

    long long _rewardCoinsStart = 0;  // the counter when the display started
    long long _rewardApplied = 0;     // sum of the lines shown so far
    eng::RoutineHandle _rewardSequenceRoutine;
    eng::RoutineHandle _statusPunchRoutine;
    eng::RoutineHandle _rewardAmountPunchRoutine;
    eng::Vec3 _statusOriginalScale{1, 1, 1};
    eng::Vec3 _rewardAmountOriginalScale{1, 1, 1};
};

}  // namespace taxi
