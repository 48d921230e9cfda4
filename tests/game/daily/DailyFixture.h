// A headless world with the save store, the game manager and the daily managers, a fixed local
// clock the test moves, and helpers to read shaped texts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "game/daily/DailyLoginManager.h"
#include "game/daily/DailyMissionManager.h"
#include "game/daily/SpinWheelManager.h"
#include "game/progress/GameManager.h"
#include "game/progress/SaveManager.h"
#include "tests/support/HeadlessWorld.h"

namespace dailytest {

// "120" written in Arabic-Indic digits, as shaped texts show it.
inline std::string indic(int v) {
    std::string out;
    for (char c : std::to_string(v)) {
        if (c < '0' || c > '9') {
            out += c;
            continue;
        }
        // U+0660 + digit, in UTF-8: D9 A0..A9.
        out += static_cast<char>(0xD9);
        out += static_cast<char>(0xA0 + (c - '0'));
    }
    return out;
}

class DailyFixture : public ::testing::Test {
protected:
    DailyFixture() {
        setNow(2025, 3, 21, 9, 0, 0);
        g->createObject("SaveManager")->addComponent<taxi::SaveManager>();
        gm = g->createObject("GameManager")->addComponent<taxi::GameManager>();
    }
    ~DailyFixture() override { eng::LocalClock::useSystem(); }

    static void setNow(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
        eng::LocalClock::setFixed(eng::LocalDateTime::make(y, mo, d, h, mi, s));
    }
    taxi::GameData& data() { return *gm->Data; }
    // Writes the record and reads it back, as a restart of the game would.
    void restart() {
        ASSERT_TRUE(gm->SaveGame());
        gm->LoadGame();
    }
    taxi::DailyMissionManager* addMissions() {
        return g->createObject("DailyMissionManager")->addComponent<taxi::DailyMissionManager>();
    }

    testutil::HeadlessWorld g{7};
    taxi::GameManager* gm = nullptr;
};

}  // namespace dailytest
