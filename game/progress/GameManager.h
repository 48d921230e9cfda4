// The owner of the progress record for the whole run: loads it at creation, saves it when the app
// is paused or quits, and is the one way to change coins, XP, counters and cars so that the
// progress events fire. One live instance, kept across scene loads; a second copy destroys itself.
//   if (auto* gm = GameManager::Instance.get()) gm->AddCoins(30);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/progress/GameData.h"

namespace taxi {

class GameManager : public eng::Behaviour {
public:
    static inline eng::Ref<GameManager> Instance;

    // The record; null until the first load. Others read and write its fields directly where no
    // operation below covers the change.
    std::shared_ptr<GameData> Data;

    // --- designer settings ---
    int32_t xpPerPassenger = 50;
    int32_t xpPerPoliceEscape = 25;

    // Set when the app quits: the quit-time save failed (the program then exits with 1).
    bool quitSaveFailed = false;

    eng::Event<int32_t> OnCoinsChanged;        // new balance
    eng::Event<int32_t> OnPassengerDelivered;  // passengersDelivered
    eng::Event<int32_t> OnPoliceEscape;        // policeEscapes
    eng::Event<int32_t, int32_t> OnLevelUp;    // new level, levels gained
    eng::Event<int32_t> OnXPChanged;           // currentXP
    eng::Event<const std::string&> OnPlayerNameChanged;

    // Calls into parts of the game that build on this one; whoever owns them sets these when they
    // start and clears them when they go (unset: the part is absent and the call is skipped).
    static inline std::function<void()> coinCollectSound;                // SoundManager: CoinCollect
    static inline std::function<void(float meters)> distanceDrivenHook;  // DailyMissionManager

    void onCreate() override;
    // Counts played seconds on the game clock into totalPlayTime (a paused game does not count).
    void onFrame() override;
    void onAppPause(bool paused) override;
    void onAppQuit() override;

    void AddCoins(int32_t amount);
    bool SpendCoins(int32_t amount);
    void DeliverPassenger(int32_t coinReward);
    void EscapePolice();
    void AddXP(int32_t amount);
    void SetPlayerName(const std::string& newName);
    void AddDistanceDriven(float meters);
    void AddCarStolen();
    bool PurchaseCar(const std::string& carName, int32_t price);
    void SelectCar(const std::string& carName);
    void CompleteMission(int32_t missionIndex, int32_t reward);
    void SaveCheckpoint(const eng::Vec3& position);
    std::optional<eng::Vec3> LoadCheckpoint() const;
    void ResetAll();
    // False when the save store failed to write (there being nothing to save is no failure).
    bool SaveGame();
    void LoadGame();

    // newName without white space (ASCII and Unicode spaces) at either end.
    static std::string TrimWhiteSpace(const std::string& s);

private:
    // The running total in double: a float alone stops adding frame times after a few hours.
    double playTime_ = 0.0;
};

}  // namespace taxi
