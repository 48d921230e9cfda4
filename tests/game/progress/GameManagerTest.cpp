// The game manager: progress operations and their events (no scene needed), and in a world: loading
// at creation, one live instance, surviving scene loads, saving on pause and quit.
#include <gtest/gtest.h>

#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/MemoryFileSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/progress/GameDataJson.h"
#include "game/progress/GameManager.h"
#include "game/progress/SaveManager.h"
#include "game/progress/TimeSkip.h"
#include "tests/support/TempFolder.h"

namespace {

using taxi::GameData;
using taxi::GameDataJson;
using taxi::GameManager;
using taxi::SaveManager;
using testutil::TempFolder;

// Every event of a manager, in the order raised.
struct EventLog {
    std::vector<std::string> events;
    int coinSounds = 0;
    std::vector<float> distances;

    // Each handler keeps a pointer to this log, so the log must be alive whenever the manager
    // raises an event. Sounds go into the same list as the events, which lets a test check their
    // order.
    void attach(GameManager& gm) {
        gm.OnCoinsChanged.add([this](int c) { events.push_back("coins " + std::to_string(c)); });
        gm.OnXPChanged.add([this](int x) { events.push_back("xp " + std::to_string(x)); });
        gm.OnLevelUp.add([this](int l, int g) {
            events.push_back("level " + std::to_string(l) + " +" + std::to_string(g));
        });
        gm.OnPassengerDelivered.add([this](int n) { events.push_back("delivered " + std::to_string(n)); });
        gm.OnPoliceEscape.add([this](int n) { events.push_back("escape " + std::to_string(n)); });
        gm.OnPlayerNameChanged.add([this](const std::string& s) { events.push_back("name " + s); });
        // This hook and the distance hook are static and shared by all managers, so attaching a
        // second log would replace the first one's.
        GameManager::coinCollectSound = [this] {
            ++coinSounds;
            events.push_back("sound");
        };
        GameManager::distanceDrivenHook = [this](float m) { distances.push_back(m); };
    }
    // The static hooks outlive a test; left in place they would call into a destroyed log.
    ~EventLog() {
        GameManager::coinCollectSound = nullptr;
        GameManager::distanceDrivenHook = nullptr;
    }
};

// A manager with a fresh record and no scene: the operations need neither.
class GameManagerOps : public ::testing::Test {
protected:
    GameManagerOps() {
        // A manager outside a world has no record of its own, as nothing has loaded one, so the
        // fixture supplies it.
        gm.Data = std::make_shared<GameData>();
        ev.attach(gm);
    }
    // Declared before ev and so destroyed after it: ev takes its hooks off while the manager still
    // exists.
    GameManager gm;
    EventLog ev;
};

TEST_F(GameManagerOps, SpendCoinsOnlyWhatThereIs) {
    gm.Data->coins = 99;
    // A refused payment changes nothing and raises no event. A price equal to the balance is
    // accepted and leaves 0.
    EXPECT_FALSE(gm.SpendCoins(100));
    EXPECT_EQ(gm.Data->coins, 99);
    EXPECT_TRUE(ev.events.empty());
    gm.Data->coins = 100;
    EXPECT_TRUE(gm.SpendCoins(100));
    EXPECT_EQ(gm.Data->coins, 0);
    EXPECT_EQ(ev.events, (std::vector<std::string>{"coins 0"}));
}

TEST_F(GameManagerOps, AddCoinsCountsEveryAmountAndPlaysTheSoundForGains) {
    // Zero and negative amounts go through as well: each raises the coins event, and -50 lowers
    // both the balance and totalCoinsEarned. Only the gain of 1 makes a sound, after its event.
    gm.AddCoins(0);
    gm.AddCoins(-50);
    EXPECT_EQ(gm.Data->coins, -50);
    EXPECT_EQ(gm.Data->totalCoinsEarned, -50);
    EXPECT_EQ(ev.coinSounds, 0);
    gm.AddCoins(1);
    EXPECT_EQ(ev.events, (std::vector<std::string>{"coins 0", "coins -50", "coins -49", "sound"}));
    // Saturates instead of wrapping round to a negative balance.
    gm.Data->coins = INT32_MAX - 5;
    gm.AddCoins(100);
    EXPECT_EQ(gm.Data->coins, INT32_MAX);
    GameManager::coinCollectSound = nullptr;  // no sound manager: skipped
    gm.AddCoins(5);
}

TEST_F(GameManagerOps, DeliverPassengerPaysCoinsThenXPThenCounts) {
    gm.Data->currentXP = 100;
    // This delivery brings 50 XP: 100 + 50 = 150, level 1 takes 120 and 30 remain. The xp event
    // already carries the 30 left after the level-up, although it comes before the level event.
    gm.DeliverPassenger(30);
    EXPECT_EQ(gm.Data->coins, 30);
    EXPECT_EQ(gm.Data->playerLevel, 2);
    EXPECT_EQ(gm.Data->currentXP, 30);
    EXPECT_EQ(gm.Data->passengersDelivered, 1);
    EXPECT_EQ(gm.Data->totalPassengersEver, 1);
    EXPECT_EQ(ev.events,
              (std::vector<std::string>{"coins 30", "sound", "xp 30", "level 2 +1", "delivered 1"}));
}

TEST_F(GameManagerOps, EscapePoliceAndAddXP) {
    // An escape is worth 25 XP here, and its own event follows the XP event.
    gm.EscapePolice();
    EXPECT_EQ(gm.Data->policeEscapes, 1);
    EXPECT_EQ(gm.Data->totalPoliceEscapes, 1);
    EXPECT_EQ(gm.Data->currentXP, 25);
    EXPECT_EQ(ev.events, (std::vector<std::string>{"xp 25", "escape 1"}));
    ev.events.clear();
    gm.AddXP(0);
    gm.AddXP(1000);  // 25 + 1000 = 1025: levels 1 and 2 (120 + 351) pass, 554 left at level 3
    EXPECT_EQ(ev.events, (std::vector<std::string>{"xp 25", "xp 554", "level 3 +2"}));
}

TEST_F(GameManagerOps, PurchaseSelectDistanceAndTheft) {
    gm.Data->coins = 50;
    EXPECT_FALSE(gm.PurchaseCar("Sport", 80));
    EXPECT_TRUE(gm.Data->purchasedCars.empty());
    EXPECT_TRUE(gm.PurchaseCar("Taxi", 50));
    EXPECT_EQ(gm.Data->purchasedCars, std::vector<std::string>{"Taxi"});
    EXPECT_EQ(gm.Data->coins, 0);
    gm.Data->coins = 500;
    EXPECT_FALSE(gm.PurchaseCar("Taxi", 50));  // owned: nothing spent
    EXPECT_EQ(gm.Data->coins, 500);
    EXPECT_EQ(gm.Data->purchasedCars.size(), 1u);
    gm.SelectCar("Sport");  // ownership is the garage's business
    EXPECT_EQ(gm.Data->selectedCar, "Sport");

    gm.AddDistanceDriven(12.5f);
    gm.AddDistanceDriven(3.0f);
    EXPECT_FLOAT_EQ(gm.Data->totalDistanceDriven, 15.5f);
    EXPECT_EQ(ev.distances, (std::vector<float>{12.5f, 3.0f}));
    {
        // NaN plus any number is NaN, so adding it once would spoil the total for good. Such a
        // distance is dropped and logged, and the total stays 15.5.
        eng::LogCapture log;
        gm.AddDistanceDriven(std::nanf(""));
        EXPECT_TRUE(log.contains("GameManager: Ignoring a distance that is not a number."));
    }
    EXPECT_FLOAT_EQ(gm.Data->totalDistanceDriven, 15.5f);
    gm.AddCarStolen();
    gm.AddCarStolen();
    EXPECT_EQ(gm.Data->carsStolen, 2);
}

// Trimming covers Unicode spaces as well as ASCII ones, but not the zero-width non-joiner, which
// Persian spelling uses inside words. That literal is split in two because a b straight after \x8C
// would be read as another hex digit.
TEST_F(GameManagerOps, PlayerNameIsTrimmedAndBlankNamesIgnored) {
    struct Case {
        const char* in;
        const char* stored;  // null: ignored
    } cases[] = {
        {"  Sara  ", "Sara"},
        {"\t\nعلی رضا\r\n", "علی رضا"},
        {"\xC2\xA0\xE3\x80\x80Mina\xE2\x80\x83", "Mina"},  // no-break, ideographic and em spaces
        {"a\xE2\x80\x8C"
         "b",
         "a\xE2\x80\x8C"
         "b"},  // a zero-width non-joiner is part of a name
        {"", nullptr},
        {"    ", nullptr},
        {"\xC2\xA0\t", nullptr},
    };
    for (auto& c : cases) {
        GameManager m;
        m.Data = std::make_shared<GameData>();
        std::vector<std::string> names;
        m.OnPlayerNameChanged.add([&](const std::string& s) { names.push_back(s); });
        m.SetPlayerName(c.in);
        if (c.stored) {
            EXPECT_EQ(m.Data->playerName, c.stored);
            EXPECT_TRUE(m.Data->hasSetPlayerName);
            EXPECT_EQ(names, std::vector<std::string>{c.stored});
        } else {
            EXPECT_EQ(m.Data->playerName, "Player");
            EXPECT_FALSE(m.Data->hasSetPlayerName);
            EXPECT_TRUE(names.empty());
        }
    }
}

TEST_F(GameManagerOps, NameHandlersSeeTheNameEvenWhenAnEarlierOneResetsTheRecord) {
    // A settings screen may offer a reset next to the name field; every handler still gets the name.
    std::vector<std::string> seen;
    // ResetAll swaps the record while the event is still running, so a reference into the old
    // record could not be relied on by the second handler. It must still get Sara, although the
    // record then has its default name again.
    gm.OnPlayerNameChanged.add([this](const std::string&) { gm.ResetAll(); });
    gm.OnPlayerNameChanged.add([&seen](const std::string& s) { seen.push_back(s); });
    gm.SetPlayerName("Sara");
    EXPECT_EQ(seen, std::vector<std::string>{"Sara"});
    EXPECT_EQ(gm.Data->playerName, "Player");
}

TEST_F(GameManagerOps, MissionsCheckpointsAndReset) {
    // The higher mission comes first: highestMission stays 3 after mission 1, while both count as
    // completed and their 40 and 10 coins add up.
    gm.CompleteMission(3, 40);
    gm.CompleteMission(1, 10);
    EXPECT_EQ(gm.Data->completedMissions, 2);
    EXPECT_EQ(gm.Data->highestMission, 3);
    EXPECT_EQ(gm.Data->coins, 50);
    // An empty lastCheckpointScene is what says that there is no checkpoint. The position cannot
    // tell, as 0, 0, 0 may be a real place.
    EXPECT_FALSE(gm.LoadCheckpoint().has_value());
    gm.Data->lastCheckpointScene = "Gameplay";
    gm.Data->SetCheckpointPosition({1, 2, 3});
    ASSERT_TRUE(gm.LoadCheckpoint().has_value());
    EXPECT_EQ(*gm.LoadCheckpoint(), eng::Vec3(1, 2, 3));
    // Holding the old record keeps its address in use, so the new record cannot be given the same
    // one and the comparison below means something.
    auto old = gm.Data;
    ev.events.clear();
    gm.ResetAll();
    EXPECT_NE(gm.Data, old);
    EXPECT_EQ(*gm.Data, GameData{});
    EXPECT_TRUE(ev.events.empty());
}

TEST(GameManagerNoRecord, OperationsAreSkippedSafely) {
    // Data is null until a record is loaded or set. The operations must return without creating
    // one, and those with a result answer false or an empty optional.
    GameManager gm;
    gm.AddCoins(5);
    EXPECT_FALSE(gm.SpendCoins(1));
    gm.DeliverPassenger(1);
    gm.EscapePolice();
    gm.AddXP(5);
    gm.SetPlayerName("x");
    gm.AddDistanceDriven(1);
    EXPECT_FALSE(gm.PurchaseCar("a", 0));
    EXPECT_FALSE(gm.LoadCheckpoint().has_value());
    gm.SaveGame();
    EXPECT_EQ(gm.Data, nullptr);
}

// --------------------------------------------------------------------------- in a world

class GameManagerScene : public ::testing::Test {
protected:
    // The data folder must point to the temporary one before any manager is added, because loading
    // happens at creation.
    GameManagerScene() { eng::DataFolder::set(dir.path()); }
    ~GameManagerScene() override { eng::DataFolder::reset(); }

    std::string savePath() const { return dir.file("save.json"); }
    // Reads what is really on disk, not the record in memory. Blank text counts as a fresh record;
    // damaged text throws and fails the test.
    GameData saved() const {
        auto d = GameDataJson::Read(TempFolder::read(savePath()));
        return d ? *d : GameData{};
    }
    SaveManager* addSaveManager() { return world->createObject("SaveManager")->addComponent<SaveManager>(); }
    GameManager* addGameManager() { return world->createObject("GameManager")->addComponent<GameManager>(); }

    // Members are destroyed from last to first, so the world and its managers go before the clock
    // and the folder.
    TempFolder dir;
    eng::ScopedLocalClock clock{eng::LocalDateTime::make(2024, 5, 1, 10, 11, 12)};
    std::unique_ptr<eng::World> world = std::make_unique<eng::World>();
};

TEST_F(GameManagerScene, LoadsTheSaveAtCreationAndNormalisesIt) {
    GameData stored;
    stored.coins = 40;
    stored.currentXP = 500;  // more than level 1 needs, e.g. after an edit
    stored.firstPlayTime = "2023-01-01 00:00:00";
    TempFolder::write(savePath(), GameDataJson::Write(stored));
    eng::LogCapture log;
    // The file and the store must both be there before the manager is added, since it loads at
    // once. The 500 XP at level 1 then become level 3 with 500 - 120 - 351 = 29 left.
    addSaveManager();
    GameManager* gm = addGameManager();
    ASSERT_EQ(GameManager::Instance.get(), gm);
    ASSERT_TRUE(gm->Data);
    EXPECT_EQ(gm->Data->coins, 40);
    EXPECT_EQ(gm->Data->playerLevel, 3);
    EXPECT_EQ(gm->Data->currentXP, 29);
    EXPECT_EQ(gm->Data->firstPlayTime, "2023-01-01 00:00:00");
    EXPECT_TRUE(log.contains("SaveManager: Loaded from " + savePath()));
}

TEST_F(GameManagerScene, FirstLaunchStampsFirstPlayTimeAndSavesOnPauseAndQuit) {
    addSaveManager();
    GameManager* gm = addGameManager();
    EXPECT_EQ(gm->Data->firstPlayTime, "2024-05-01 10:11:12");
    EXPECT_FALSE(TempFolder::exists(savePath()));  // a fresh record is not written by loading
    world->frame(0.02f);

    gm->AddCoins(15);
    world->appPause(false);  // resuming saves nothing
    EXPECT_FALSE(TempFolder::exists(savePath()));
    world->appPause(true);
    EXPECT_EQ(saved().coins, 15);
    EXPECT_EQ(saved().firstPlayTime, "2024-05-01 10:11:12");
    EXPECT_EQ(saved().lastSaveTime, "2024-05-01 10:11:12");

    gm->AddCoins(5);
    eng::LocalClock::advanceFixed(30);
    world->appQuit();
    EXPECT_EQ(saved().coins, 20);
    EXPECT_EQ(saved().lastSaveTime, "2024-05-01 10:11:42");
    // The second save keeps the previous file as .backup, hence the 15 coins from the pause.
    EXPECT_EQ(GameDataJson::Read(TempFolder::read(savePath() + ".backup"))->coins, 15);
}

TEST_F(GameManagerScene, WithoutASaveStoreStartsFreshAndReadsNothing) {
    GameData stored;
    stored.coins = 40;
    TempFolder::write(savePath(), GameDataJson::Write(stored));
    // The file holds 40 coins, but the manager reaches it through SaveManager alone. Without one
    // it starts at 0, and its SaveGame must not overwrite the file.
    GameManager* gm = addGameManager();
    EXPECT_EQ(gm->Data->coins, 0);
    gm->SaveGame();  // no store: nothing happens
    EXPECT_EQ(saved().coins, 40);
}

TEST_F(GameManagerScene, ASecondManagerDestroysItselfAndTheFirstKeepsItsRecord) {
    addSaveManager();
    GameManager* first = addGameManager();
    first->AddCoins(7);
    eng::SceneObject* secondObject = world->createObject("GameManager (2)");
    GameManager* second = secondObject->addComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance.get(), first);
    EXPECT_EQ(second->Data, nullptr);  // never loaded
    // The second object is gone once the next frame has run, so the raw pointers to it and its
    // manager must not be used after that. The Ref can still be asked.
    eng::Ref<eng::SceneObject> secondRef(secondObject);
    world->frame(0.02f);
    EXPECT_FALSE(secondRef.alive());
    EXPECT_EQ(GameManager::Instance.get(), first);
    EXPECT_EQ(first->Data->coins, 7);

    SaveManager* store2 = world->createObject("SaveManager (2)")->addComponent<SaveManager>();
    EXPECT_NE(SaveManager::Instance.get(), store2);
}

TEST_F(GameManagerScene, SurvivesSceneLoadsWithTheSameRecord) {
    eng::World::registerScene("ProgressTestMenu", [](eng::Scene& s) { s.createObject("MenuThing"); });
    eng::World::registerScene("ProgressTestCity", [](eng::Scene& s) {
        // The city scene has its own copies; they must give way to the live ones.
        s.createObject("SaveManager")->addComponent<SaveManager>();
        s.createObject("GameManager")->addComponent<GameManager>();
    });
    // The managers are created while the menu scene is loaded, so they have to outlast it when the
    // city replaces it.
    ASSERT_TRUE(world->loadScene("ProgressTestMenu"));
    SaveManager* store = addSaveManager();
    GameManager* gm = addGameManager();
    gm->AddCoins(11);
    auto record = gm->Data;
    ASSERT_TRUE(world->loadScene("ProgressTestCity"));
    world->frame(0.02f);
    EXPECT_EQ(GameManager::Instance.get(), gm);
    EXPECT_EQ(SaveManager::Instance.get(), store);
    EXPECT_EQ(gm->Data, record);
    EXPECT_EQ(world->findObjectsOfType<GameManager>().size(), 1u);
    EXPECT_EQ(world->findObjectsOfType<SaveManager>().size(), 1u);
    // A checkpoint is saved at once, without waiting for a pause or quit, and takes the name of
    // the scene the world is in.
    gm->SaveCheckpoint({4, 5, 6});
    EXPECT_EQ(gm->Data->lastCheckpointScene, "ProgressTestCity");
    EXPECT_EQ(saved().lastCheckpointScene, "ProgressTestCity");
    EXPECT_EQ(saved().lastCheckpointPosition, (std::vector<float>{4, 5, 6}));
}

TEST_F(GameManagerScene, NameChangeSavesAndResetDeletesTheFiles) {
    addSaveManager();
    GameManager* gm = addGameManager();
    gm->SetPlayerName("   ");
    EXPECT_FALSE(TempFolder::exists(savePath()));  // ignored names do not save
    gm->SetPlayerName("  Reza ");
    EXPECT_EQ(saved().playerName, "Reza");
    EXPECT_TRUE(saved().hasSetPlayerName);
    // The first save has no older file to set aside, so it takes a second one to get a .backup.
    gm->SetPlayerName("Reza2");
    EXPECT_TRUE(TempFolder::exists(savePath() + ".backup"));
    // Both files have to go, as a remaining .backup would still hold the old progress.
    gm->ResetAll();
    EXPECT_FALSE(TempFolder::exists(savePath()));
    EXPECT_FALSE(TempFolder::exists(savePath() + ".backup"));
    EXPECT_EQ(gm->Data->playerName, "Player");
}

TEST_F(GameManagerScene, SaveFailureIsLoggedAndKeepsTheRecordInMemory) {
    SaveManager* store = addSaveManager();
    GameManager* gm = addGameManager();
    eng::MemoryFileSystem mem;
    eng::FaultyFileSystem faulty(mem);
    // From here on the store works through a file system that fails from its first operation on.
    store->fileSystem = &faulty;
    faulty.failFrom(1, "No space left on device");
    gm->AddCoins(9);
    eng::LogCapture log;
    world->appQuit();
    EXPECT_TRUE(log.containsPrefix("SaveManager: Save failed! "));
    EXPECT_TRUE(log.containsSubstring("No space left on device"));
    EXPECT_EQ(gm->Data->coins, 9);
    // faulty and mem are local and end before the fixture's world does, so the store must let go
    // of the pointer.
    store->fileSystem = nullptr;
}

TEST_F(GameManagerScene, PlayTimeCountsGameSecondsAndIsStored) {
    GameData stored;
    stored.totalPlayTime = 100.0f;
    TempFolder::write(savePath(), GameDataJson::Write(stored));
    addSaveManager();
    GameManager* gm = addGameManager();
    // 50 frames of 0.02 s add 1 second to the stored 100.
    for (int i = 0; i < 50; ++i) world->frame(0.02f);
    EXPECT_NEAR(gm->Data->totalPlayTime, 101.0f, 1e-3f);
    world->clock().timeScale = 0.0f;  // paused: not played
    for (int i = 0; i < 50; ++i) world->frame(0.02f);
    EXPECT_NEAR(gm->Data->totalPlayTime, 101.0f, 1e-3f);
    world->clock().timeScale = 1.0f;
    // A reset record starts its own count.
    gm->Data->totalPlayTime = 0.0f;
    world->frame(0.02f);
    EXPECT_NEAR(gm->Data->totalPlayTime, 0.02f, 1e-4f);
    world->appQuit();
    EXPECT_NEAR(saved().totalPlayTime, 0.02f, 1e-4f);
}

TEST_F(GameManagerScene, TimeSkipForcesTheTimeScale) {
    auto* skip = world->createObject("TimeSkip")->addComponent<taxi::TimeSkip>();
    skip->speed = 4.0f;
    // The new speed reaches the time scale when a frame runs. A negative speed is held at 0, so
    // time can stand still but not run backwards.
    world->frame(0.02f);
    EXPECT_FLOAT_EQ(world->clock().timeScale, 4.0f);
    skip->speed = -1.0f;
    world->frame(0.02f);
    EXPECT_FLOAT_EQ(world->clock().timeScale, 0.0f);
}

}  // namespace
