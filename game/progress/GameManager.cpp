// Progress operations and their events, loading at creation and saving on pause and quit.
#include "game/progress/GameManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/progress/SaveManager.h"

namespace taxi {

void GameManager::onCreate() {
    if (!eng::claimInstance(Instance, this)) return;
    world().keepAcrossScenes(&object());
    LoadGame();
}

void GameManager::onFrame() {
    if (!Data) return;
    // A record loaded or reset since the last frame brings its own total.
    if (static_cast<float>(playTime_) != Data->totalPlayTime) playTime_ = Data->totalPlayTime;
    playTime_ += time().deltaTime;
    Data->totalPlayTime = static_cast<float>(playTime_);
}

void GameManager::onAppPause(bool paused) {
    if (paused) SaveGame();
}

void GameManager::onAppQuit() { quitSaveFailed = !SaveGame(); }

void GameManager::AddCoins(int32_t amount) {
    if (!Data) return;
    Data->coins = saturatingAdd(Data->coins, amount);
    Data->totalCoinsEarned = saturatingAdd(Data->totalCoinsEarned, amount);
    OnCoinsChanged.invoke(Data->coins);
    if (amount >= 1 && coinCollectSound) coinCollectSound();
}

bool GameManager::SpendCoins(int32_t amount) {
    if (!Data || Data->coins < amount) return false;
    Data->coins = saturatingAdd(Data->coins, amount == INT32_MIN ? INT32_MAX : -amount);
    OnCoinsChanged.invoke(Data->coins);
    return true;
}

void GameManager::DeliverPassenger(int32_t coinReward) {
    if (!Data) return;
    Data->passengersDelivered = saturatingAdd(Data->passengersDelivered, 1);
    Data->totalPassengersEver = saturatingAdd(Data->totalPassengersEver, 1);
    AddCoins(coinReward);
    AddXP(xpPerPassenger);
    if (Data) OnPassengerDelivered.invoke(Data->passengersDelivered);
}

void GameManager::EscapePolice() {
    if (!Data) return;
    Data->policeEscapes = saturatingAdd(Data->policeEscapes, 1);
    Data->totalPoliceEscapes = saturatingAdd(Data->totalPoliceEscapes, 1);
    AddXP(xpPerPoliceEscape);
    if (Data) OnPoliceEscape.invoke(Data->policeEscapes);
}

void GameManager::AddXP(int32_t amount) {
    if (!Data) return;
    int32_t gained = Data->AddXP(amount);
    OnXPChanged.invoke(Data->currentXP);
    if (gained > 0 && Data) OnLevelUp.invoke(Data->playerLevel, gained);
}

std::string GameManager::TrimWhiteSpace(const std::string& s) {
    // Length in bytes of a white-space character at s[i], 0 when there is none.
    auto spaceAt = [&s](size_t i) -> size_t {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
        auto is = [&](const char* seq, size_t n) { return s.compare(i, n, seq) == 0; };
        if (is("\xC2\x85", 2) || is("\xC2\xA0", 2)) return 2;
        if (is("\xE1\x9A\x80", 3) || is("\xE2\x80\xA8", 3) || is("\xE2\x80\xA9", 3) ||
            is("\xE2\x80\xAF", 3) || is("\xE2\x81\x9F", 3) || is("\xE3\x80\x80", 3))
            return 3;
        // U+2000..U+200A
        if (i + 2 < s.size() && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80) {
            unsigned char c3 = static_cast<unsigned char>(s[i + 2]);
            if (c3 >= 0x80 && c3 <= 0x8A) return 3;
        }
        return 0;
    };
    size_t begin = 0;
    while (begin < s.size()) {
        size_t n = spaceAt(begin);
        if (!n) break;
        begin += n;
    }
    // Scan forward so multi-byte spaces at the end are found whole.
    size_t end = begin, i = begin;
    while (i < s.size()) {
        size_t n = spaceAt(i);
        if (n) {
            i += n;
        } else {
            unsigned char c = static_cast<unsigned char>(s[i]);
            size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
            i = std::min(s.size(), i + len);
            end = i;
        }
    }
    return s.substr(begin, end - begin);
}

void GameManager::SetPlayerName(const std::string& newName) {
    if (!Data) return;
    std::string name = TrimWhiteSpace(newName);
    if (name.empty()) return;
    Data->playerName = name;
    Data->hasSetPlayerName = true;
    // Handlers get their own copy: one of them may replace the record (ResetAll) under the rest.
    OnPlayerNameChanged.invoke(name);
    SaveGame();
}

void GameManager::AddDistanceDriven(float meters) {
    if (!Data) return;
    if (!std::isfinite(meters)) {
        eng::log::warning("GameManager: Ignoring a distance that is not a number.");
        return;
    }
    Data->totalDistanceDriven += meters;
    if (distanceDrivenHook) distanceDrivenHook(meters);
}

void GameManager::AddCarStolen() {
    if (!Data) return;
    Data->carsStolen = saturatingAdd(Data->carsStolen, 1);
}

bool GameManager::PurchaseCar(const std::string& carName, int32_t price) {
    if (!Data) return false;
    auto& cars = Data->purchasedCars;
    if (std::find(cars.begin(), cars.end(), carName) != cars.end()) return false;
    if (!SpendCoins(price)) return false;
    if (Data) Data->purchasedCars.push_back(carName);
    return true;
}

void GameManager::SelectCar(const std::string& carName) {
    if (!Data) return;
    Data->selectedCar = carName;
}

void GameManager::CompleteMission(int32_t missionIndex, int32_t reward) {
    if (!Data) return;
    Data->completedMissions = saturatingAdd(Data->completedMissions, 1);
    if (Data->highestMission < missionIndex) Data->highestMission = missionIndex;
    AddCoins(reward);
    SaveGame();
}

void GameManager::SaveCheckpoint(const eng::Vec3& position) {
    if (!Data) return;
    eng::World* w = eng::World::current();
    Data->lastCheckpointScene = w ? w->activeScene().name() : std::string();
    Data->SetCheckpointPosition(position);
    SaveGame();
}

std::optional<eng::Vec3> GameManager::LoadCheckpoint() const {
    if (!Data || Data->lastCheckpointScene.empty()) return std::nullopt;
    return Data->GetCheckpointPosition();
}

void GameManager::ResetAll() {
    Data = std::make_shared<GameData>();
    if (SaveManager* sm = SaveManager::Instance.get()) sm->Delete();
}

bool GameManager::SaveGame() {
    SaveManager* sm = SaveManager::Instance.get();
    return !Data || !sm || sm->Save(Data.get());
}

void GameManager::LoadGame() {
    if (SaveManager* sm = SaveManager::Instance.get())
        Data = std::make_shared<GameData>(sm->Load());
    else
        Data = std::make_shared<GameData>();
    if (Data->firstPlayTime.empty()) Data->firstPlayTime = eng::LocalClock::nowText();
    Data->RecalculateLevel();
}

}  // namespace taxi
