// The save file rules: backup one save behind, recovery from bad files, and no lost progress when
// the disk fails or the power goes at any step of a save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/MemoryFileSystem.h"
#include "game/progress/GameDataJson.h"
#include "game/progress/SaveStore.h"
#include "tests/engine/platform/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

namespace {

using taxi::GameData;
using taxi::GameDataJson;
using taxi::SaveStore;
using testutil::TempFolder;

// The tests plant and read files under these paths directly, so they must match what the store
// builds from the folder "/data" and the name "save.json". The backup adds ".backup" to the save
// path, and half-written files add ".tmp" to either one.
const std::string kSave = "/data/save.json";
const std::string kBackup = "/data/save.json.backup";

// The coin count works as a label: every other field keeps its default, so a single number tells
// which record came back from a load.
GameData withCoins(int coins) {
    GameData d;
    d.coins = coins;
    return d;
}

// The file text for such a record, with the default lastSaveTime. Save stamps the time first, so
// this text matches files the tests plant and byte copies of them, while a file written by Save is
// compared with Write(d) after the call.
std::string textOf(int coins) { return GameDataJson::Write(withCoins(coins)); }

// GoogleTest builds a new fixture for each test, so no files or log lines carry over. The store
// works on the memory disk, and the clock stands still so that time stamps can be compared as
// exact text.
class SaveStoreTest : public ::testing::Test {
protected:
    eng::ScopedLocalClock clock{eng::LocalDateTime::make(2024, 5, 1, 10, 11, 12)};
    eng::MemoryFileSystem mem;
    // The store is given the address of mem, so mem has to be declared above it: members are built
    // in declaration order and destroyed in reverse.
    SaveStore store{"/data", "save.json", &mem};
    eng::LogCapture log;
};

TEST_F(SaveStoreTest, FirstLaunchThenTwoSaves) {
    EXPECT_EQ(store.GetSavePath(), kSave);
    EXPECT_EQ(store.GetBackupPath(), kBackup);
    EXPECT_FALSE(store.HasSave());
    GameData d = store.Load();
    EXPECT_EQ(d, GameData{});
    EXPECT_TRUE(log.contains("SaveManager: No save file, new GameData created."));

    d.coins = 10;
    ASSERT_TRUE(store.Save(&d));
    // Save writes the stamp into the caller's record, which is why it takes a pointer and why
    // Write(d) after the call gives exactly the bytes on disk.
    EXPECT_EQ(d.lastSaveTime, "2024-05-01 10:11:12");
    EXPECT_TRUE(log.contains("SaveManager: Saved to /data/save.json"));
    EXPECT_EQ(*mem.content(kSave), GameDataJson::Write(d));
    EXPECT_FALSE(mem.exists(kBackup));  // nothing to back up yet
    EXPECT_TRUE(store.HasSave());
    // Keeps the bytes of the first save, because the second save replaces the file and the backup
    // must equal this older text, not the new one.
    const std::string first = *mem.content(kSave);

    // Moves the fixed clock on, so the two saves differ in their stamp as well as in their coins.
    eng::LocalClock::advanceFixed(60);
    d.coins = 20;
    ASSERT_TRUE(store.Save(&d));
    EXPECT_EQ(*mem.content(kBackup), first);
    EXPECT_EQ(*mem.content(kSave), GameDataJson::Write(d));
    EXPECT_EQ(mem.paths(), (std::vector<std::string>{kSave, kBackup}));  // no temporary files left

    // Drops the messages of the two saves, so the count of one below speaks for the load alone.
    log.clear();
    GameData back = store.Load();
    EXPECT_EQ(back, d);
    EXPECT_TRUE(log.contains("SaveManager: Loaded from /data/save.json"));
    EXPECT_EQ(log.entries().size(), 1u);
}

// The null check comes before any file work: one error line, and the disk stays without a single
// file.
TEST_F(SaveStoreTest, NullRecordIsRefused) {
    EXPECT_FALSE(store.Save(nullptr));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, eng::LogLevel::Error);
    EXPECT_EQ(log.entries()[0].text, "SaveManager: GameData is null!");
    EXPECT_TRUE(mem.paths().empty());
}

TEST_F(SaveStoreTest, MalformedSaveFallsBackToTheBackupAndRepairsTheSave) {
    // The doubled comma makes this invalid JSON, so the parser throws and the load turns to the
    // backup.
    mem.putDurable(kSave, "{\"coins\": 5,,}");
    mem.putDurable(kBackup, textOf(4));
    GameData d = store.Load();
    EXPECT_EQ(d.coins, 4);
    EXPECT_TRUE(log.containsPrefix("SaveManager: Load failed! [json.exception.parse_error"));
    // The repair puts the backup's own text into save.json. Writing the record through Save would
    // have stamped it with the current time, and this comparison would fail.
    EXPECT_EQ(*mem.content(kSave), textOf(4));
    EXPECT_EQ(log.entries().size(), 1u);  // no further message for the backup
}

TEST_F(SaveStoreTest, MalformedSaveWithoutBackupStaysUntilTheNextSave) {
    mem.putDurable(kSave, "not json");
    GameData d = store.Load();
    EXPECT_EQ(d, GameData{});
    // With nothing to restore from, Load hands out a fresh record but leaves the bad file as it
    // was; only the following Save replaces it.
    EXPECT_EQ(*mem.content(kSave), "not json");
    ASSERT_TRUE(store.Save(&d));
    EXPECT_FALSE(mem.exists(kBackup));  // a file that does not load never becomes the backup
    EXPECT_TRUE(log.contains("SaveManager: /data/save.json holds no progress; the backup is kept."));
    EXPECT_EQ(*mem.content(kSave), GameDataJson::Write(d));
}

TEST_F(SaveStoreTest, EmptySaveUsesTheBackupWhenThereIsOne) {
    // An empty file is what an interrupted write leaves; the backup keeps the player's progress.
    mem.putDurable(kSave, "");
    mem.putDurable(kBackup, textOf(33));
    GameData d = store.Load();
    EXPECT_EQ(d.coins, 33);
    // An empty file is reported as corrupted instead of as a failed load, although the recovery is
    // the same: take the backup and rewrite the save from it.
    EXPECT_TRUE(log.contains("SaveManager: Corrupted save, restored from backup."));
    EXPECT_EQ(*mem.content(kSave), textOf(33));

    // Blank text counts as empty too. The backup is removed here to reach the other branch, where
    // a fresh record is all that is left to return.
    mem.putDurable(kSave, "  \n");
    mem.remove(kBackup);
    log.clear();
    d = store.Load();
    EXPECT_EQ(d, GameData{});
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, eng::LogLevel::Warning);
    EXPECT_EQ(log.entries()[0].text, "SaveManager: Corrupted save, new GameData created.");
}

TEST_F(SaveStoreTest, FailedBackupCopyLeavesTheSaveAlone) {
    mem.putDurable(kSave, textOf(1));
    eng::FaultyFileSystem faulty(mem);
    SaveStore s("/data", "save.json", &faulty);
    faulty.failAt(2, "No space left on device");  // the read of the old save, then the copy
    GameData d = withCoins(2);
    // The backup copy comes before the new record is written, so an error at that point ends the
    // save while save.json is still untouched. The stamp is set earlier still and survives the
    // failure.
    EXPECT_FALSE(s.Save(&d));
    EXPECT_TRUE(
        log.contains("SaveManager: Save failed! open /data/save.json.backup.tmp: No space left on device"));
    EXPECT_EQ(*mem.content(kSave), textOf(1));
    EXPECT_EQ(d.lastSaveTime, "2024-05-01 10:11:12");  // the stamp stays in memory
}

TEST_F(SaveStoreTest, DeleteRemovesBothFilesAndLeftovers) {
    // Deleting when there are no files counts as success and logs nothing.
    EXPECT_TRUE(store.Delete());
    EXPECT_TRUE(log.entries().empty());
    mem.putDurable(kSave, "a");
    mem.putDurable(kBackup, "b");
    // Stands for what an interrupted save leaves behind; Delete has to clear it along with the two
    // real files.
    mem.putDurable(kSave + ".tmp", "c");
    EXPECT_TRUE(store.Delete());
    EXPECT_TRUE(mem.paths().empty());
    EXPECT_FALSE(store.HasSave());

    mem.putDurable(kSave, "a");
    mem.putDurable(kBackup, "b");
    eng::FaultyFileSystem faulty(mem);
    SaveStore s("/data", "save.json", &faulty);
    // The first file operation of Delete is the removal of save.json. Its failure ends the call,
    // so the backup remains as the last copy of the progress.
    faulty.failAt(1, "Read-only file system");
    EXPECT_FALSE(s.Delete());
    EXPECT_TRUE(log.contains("SaveManager: Delete failed! delete /data/save.json: Read-only file system"));
    EXPECT_TRUE(mem.exists(kBackup));  // the second removal is not tried
}

// A save is a dozen file operations. Whichever one fails, and whether the game then goes on or the
// power goes at that moment, the next load finds the old record or the new one, never less.
TEST_F(SaveStoreTest, EveryFailingStepOfASaveKeepsTheOldOrTheNewRecord) {
    // A first run without faults counts the file operations of one save, and that count sets the
    // range of steps to break below.
    int total = 0;
    {
        eng::MemoryFileSystem m;
        m.putDurable(kSave, textOf(1));
        eng::FaultyFileSystem f(m);
        GameData d = withCoins(2);
        ASSERT_TRUE(SaveStore("/data", "save.json", &f).Save(&d));
        total = f.operationCount();
    }
    // Guards the loop: if the counter stayed at 0, no step would be tried and the test would pass
    // without checking anything.
    ASSERT_GE(total, 12);
    for (int n = 1; n <= total; ++n) {
        for (bool powerCut : {false, true}) {
            eng::MemoryFileSystem m;
            m.putDurable(kSave, textOf(1));
            // The backup holds 0 coins, a value the check below rejects. Falling back to it would
            // mean losing the record with 1 coin, so that shows up as a failure.
            m.putDurable(kBackup, textOf(0));
            eng::FaultyFileSystem f(m);
            // failFrom makes step n and all later ones fail, as when the machine stops there.
            // failAt breaks step n alone, so the store can still carry on or tidy up after the
            // error.
            if (powerCut)
                f.failFrom(n);
            else
                f.failAt(n);
            GameData d = withCoins(2);
            // A failed read only skips the backup; anything else fails the save.
            bool saved = SaveStore("/data", "save.json", &f).Save(&d);
            // The result and the log must agree. The result does not settle which record is on
            // disk, so the load below accepts 1 or 2 coins after a failed save as well.
            EXPECT_TRUE(saved ? log.contains("SaveManager: Saved to /data/save.json")
                              : log.containsPrefix("SaveManager: Save failed! "))
                << "step " << n;
            if (powerCut) m.powerCut();
            log.clear();
            // This load goes straight to the memory disk without the fault layer, like a game
            // started again after the trouble has passed.
            GameData back = SaveStore("/data", "save.json", &m).Load();
            EXPECT_TRUE(back.coins == 1 || back.coins == 2)
                << "step " << n << (powerCut ? " with power cut" : "") << ": coins " << back.coins;
            // Finding the coins is not enough: they must come from save.json itself, so at no step
            // may that file be missing or unreadable.
            EXPECT_TRUE(log.contains("SaveManager: Loaded from /data/save.json")) << "step " << n;
            // And the next save works as if nothing happened.
            GameData again = withCoins(3);
            // Whatever the broken save left behind, temporary files included, must not get in the
            // way of the next one.
            ASSERT_TRUE(SaveStore("/data", "save.json", &m).Save(&again)) << "step " << n;
            EXPECT_EQ(SaveStore("/data", "save.json", &m).Load().coins, 3);
        }
    }
}

// With no earlier record the choice is between a completely fresh one and the new one with 2
// coins. The result of Save is ignored, since a cut may come at any step.
TEST_F(SaveStoreTest, PowerCutDuringTheFirstSaveLosesNothingThatExisted) {
    int total = 0;
    {
        eng::FaultyFileSystem f(mem);
        GameData d = withCoins(2);
        ASSERT_TRUE(SaveStore("/data", "save.json", &f).Save(&d));
        total = f.operationCount();
    }
    for (int n = 1; n <= total; ++n) {
        eng::MemoryFileSystem m;
        eng::FaultyFileSystem f(m);
        f.failFrom(n);
        GameData d = withCoins(2);
        SaveStore("/data", "save.json", &f).Save(&d);
        m.powerCut();
        GameData back = SaveStore("/data", "save.json", &m).Load();
        EXPECT_TRUE(back == GameData{} || back.coins == 2) << "step " << n;
    }
}

TEST(SaveStoreDisk, FaultsOnTheRealDiskKeepTheOldOrTheNewRecord) {
    eng::ScopedLocalClock clock(eng::LocalDateTime::make(2024, 5, 1, 10, 11, 12));
    // The count is fixed here instead of measured. Should a save take fewer than 14 operations,
    // the fault for the higher numbers never fires and the load simply finds 2 coins.
    for (int n = 1; n <= 14; ++n) {
        TempFolder dir;
        TempFolder::write(dir.file("save.json"), textOf(1));
        eng::FaultyFileSystem f(eng::FileSystem::real());
        f.failAt(n);
        GameData d = withCoins(2);
        SaveStore(dir.path(), "save.json", &f).Save(&d);
        // Created after the save, so the message checked below can only come from the load.
        eng::LogCapture log;
        GameData back = SaveStore(dir.path(), "save.json").Load();
        EXPECT_TRUE(back.coins == 1 || back.coins == 2) << "step " << n;
        EXPECT_TRUE(log.contains("SaveManager: Loaded from " + dir.file("save.json"))) << "step " << n;
    }
}

TEST(SaveStoreDisk, FullDiskKeepsTheOldSave) {
    eng::ScopedLocalClock clock(eng::LocalDateTime::make(2024, 5, 1, 10, 11, 12));
    TempFolder dir;
    const std::string save = dir.file("save.json");
    TempFolder::write(save, textOf(1));
    eng::LogCapture log;
    SaveStore store(dir.path(), "save.json");
    GameData d = withCoins(2);
    {
        // Files may not grow past 64 bytes, which is less than one record. The backup copy is the
        // first thing written, so it fails first and save.json is never opened for writing.
        // Leaving the block lifts the limit.
        testutil::FileSizeLimit full(64);
        EXPECT_FALSE(store.Save(&d));
    }
    EXPECT_TRUE(log.contains("SaveManager: Save failed! write " + save + ".backup.tmp: File too large"));
    EXPECT_FALSE(log.containsPrefix("SaveManager: Saved to"));
    EXPECT_EQ(TempFolder::read(save), textOf(1));
    EXPECT_EQ(store.Load().coins, 1);
    // Once there is room again, saving works.
    EXPECT_TRUE(store.Save(&d));
    EXPECT_EQ(store.Load().coins, 2);
}

// Each kind of bad save file, with and without a good backup: never a crash, always a record, and
// the player's progress from the backup whenever there is one.
TEST(SaveStoreDisk, BadSaveFilesFollowTheRecoveryRules) {
    // The kind decides what the log must show: LoadFailed is an error that names its cause,
    // Corrupted is a warning for a file with no text in it.
    enum Outcome { LoadFailed, Corrupted };
    struct Case {
        const char* name;
        // A std::string, because the binary case starts with a zero byte. It is built with the
        // length 4; taken as a plain literal it would end at once and become the empty case. The
        // huge case is valid JSON, 16 characters before the filler and 2 after it, so it exceeds
        // the limit by 18 bytes and is refused for size alone.
        std::string content;
        Outcome outcome;
        const char* message;
    } cases[] = {
        {"malformed json", "{\"coins\": 10", LoadFailed, "parse error"},
        {"non-utf-8 bytes", "{\"playerName\": \"\xFF\xFE\xFD\"}", LoadFailed, "UTF-8"},
        {"binary garbage", std::string("\0\x01\x02\x03", 4), LoadFailed, "parse error"},
        {"not an object", "42", LoadFailed, "expected a JSON object"},
        {"huge file", "{\"playerName\": \"" + std::string(SaveStore::kMaxFileBytes, 'x') + "\"}", LoadFailed,
         "file too large"},
        {"deeply nested", std::string(200000, '['), LoadFailed, "nesting deeper"},
        {"empty file", "", Corrupted, ""},
        {"blank file", "\n\n  ", Corrupted, ""},
    };
    for (auto& c : cases) {
        for (bool backup : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (backup ? " with backup" : " without backup"));
            TempFolder dir;
            const std::string save = dir.file("save.json");
            TempFolder::write(save, c.content);
            if (backup) TempFolder::write(save + ".backup", textOf(77));
            eng::LogCapture log;
            GameData d = SaveStore(dir.path(), "save.json").Load();
            if (c.outcome == LoadFailed) {
                // ASSERT stops the test when the line is missing, because front() on an empty log
                // would be undefined behaviour.
                ASSERT_TRUE(log.containsPrefix("SaveManager: Load failed! "));
                EXPECT_TRUE(log.containsSubstring(c.message));
                EXPECT_EQ(log.entries().front().level, eng::LogLevel::Error);
            } else {
                EXPECT_TRUE(log.containsPrefix("SaveManager: Corrupted save, "));
                EXPECT_EQ(log.entries().front().level, eng::LogLevel::Warning);
            }
            // Error messages can quote bytes from the bad file. ValidUtf8 must return each line
            // unchanged, which shows that no broken bytes reached the log.
            for (auto& e : log.entries()) EXPECT_EQ(GameDataJson::ValidUtf8(e.text), e.text);
            if (backup) {
                EXPECT_EQ(d.coins, 77);
                EXPECT_EQ(TempFolder::read(save), textOf(77));  // repaired
            } else {
                EXPECT_EQ(d, GameData{});
                EXPECT_EQ(TempFolder::read(save), c.content);  // left for the next save
            }
        }
    }
}

TEST(SaveStoreDisk, UnreadableSaveAndUnreadableBackupGiveAFreshRecord) {
    TempFolder dir;
    const std::string save = dir.file("save.json");
    // A folder can be opened but not read as a file, so the error comes from the read. The broken
    // backup adds no line of its own, hence the single entry below.
    ASSERT_EQ(::mkdir(save.c_str(), 0700), 0);  // a folder where the file should be
    TempFolder::write(save + ".backup", "{broken");
    eng::LogCapture log;
    GameData d = SaveStore(dir.path(), "save.json").Load();
    EXPECT_EQ(d, GameData{});
    EXPECT_TRUE(log.containsPrefix("SaveManager: Load failed! read " + save + ": Is a directory"));
    EXPECT_EQ(log.entries().size(), 1u);
}

// Hostile data folders, each as a player or an attacker could leave it. Whatever stands there, a
// load and two saves later the player's progress is still in save.json or its backup, nothing
// blocks, and the log says what happened.
TEST(SaveStoreDisk, HostileDataFoldersNeverCostTheGoodRecord) {
    eng::ScopedLocalClock clock(eng::LocalDateTime::make(2024, 5, 1, 10, 11, 12));
    // 77 marks the record in the backup and 50 the one in save.json, so the coins after a load
    // tell which file was used.
    const std::string good = textOf(77);
    const std::string own = GameDataJson::Write(withCoins(50));
    auto put = [](const std::string& path, const std::string& text) { TempFolder::write(path, text); };
    // ASSERT leaves only the function it stands in, here the lambda. The test itself goes on after
    // a failed setup step.
    auto link = [](const std::string& target, const std::string& path) {
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    };
    // Opening a pipe for reading normally waits until someone opens it for writing. A store that
    // did so would hang the test here.
    auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    // The file inside matters: a folder that is not empty cannot be removed by a plain rmdir.
    auto folder = [](const std::string& path) {
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        TempFolder::write(path + "/inside", "x");
    };
    // The good record padded past the size limit: valid, but more than the game will read.
    const std::string oversized = good + std::string(SaveStore::kMaxFileBytes, ' ');
    struct Case {
        const char* name;
        std::function<void(const std::string& save, const std::string& backup)> setup;
        // May be lower than progress. With garbage in the save and an oversized backup, Load
        // returns 0 coins, yet 77 must survive, which means neither of the two saves may replace
        // that backup.
        int loads;           // coins of the record Load returns
        const char* log;     // part of a line of the load
        bool saves;          // whether Save succeeds
        int progress;        // coins that must survive in save.json or the backup
        uint64_t diskLimit;  // bytes a file may grow to; 0: no limit
    } cases[] = {
        {"garbage save, temp folder in the way",
         [&](auto& s, auto& b) { put(s, "{garbage"), put(b, good), folder(s + ".tmp"); }, 77,
         "SaveManager: Load failed! ", true, 77, 0},
        {"garbage save on a full disk", [&](auto& s, auto& b) { put(s, "{garbage"), put(b, good); }, 77,
         "SaveManager: Restore from backup failed! write ", false, 77, 64},
        {"save is a folder, restore fails", [&](auto& s, auto& b) { folder(s), put(b, good); }, 77,
         "SaveManager: Restore from backup failed! rename ", false, 77, 0},
        {"garbage save, oversized backup", [&](auto& s, auto& b) { put(s, "{garbage"), put(b, oversized); },
         0, "SaveManager: Load failed! ", true, 77, 0},
        {"garbage save, backup a pipe", [&](auto& s, auto& b) { put(s, "{garbage"), fifo(b); }, 0,
         "SaveManager: Load failed! ", true, 0, 0},
        {"good save, backup a pipe", [&](auto& s, auto& b) { put(s, own), fifo(b); }, 50,
         "SaveManager: Loaded from ", true, 50, 0},
        {"dangling link as save", [&](auto& s, auto& b) { link(s + ".gone", s), put(b, good); }, 77,
         "SaveManager: Load failed! open ", true, 77, 0},
        {"link loop as save", [&](auto& s, auto& b) { link(s, s), put(b, good); }, 77,
         "SaveManager: Load failed! open ", true, 77, 0},
        {"pipe as save", [&](auto& s, auto& b) { fifo(s), put(b, good); }, 77,
         "SaveManager: Load failed! read ", true, 77, 0},
        {"one wrong-typed value",
         [&](auto& s, auto&) {
             // One bad member costs only itself: qualityLevel falls back to its fresh value, while
             // the 50 coins beside it are still read and the backup is not needed.
             put(s, R"({"coins": 50, "qualityLevel": "2", "purchasedCars": ["A", null]})");
         },
         50, "qualityLevel: expected an integer, got string; the fresh value is used.", true, 50, 0},
        {"empty object", [&](auto& s, auto& b) { put(s, "{}"), put(b, good); }, 77,
         "SaveManager: No progress record in save, restored from backup.", true, 77, 0},
        {"all members null",
         [&](auto& s, auto& b) { put(s, R"({"coins": null, "playerLevel": null})"), put(b, good); }, 77,
         "SaveManager: No progress record in save, restored from backup.", true, 77, 0},
        {"record under another key",
         [&](auto& s, auto& b) { put(s, "{\"save\": " + good + "}"), put(b, good); }, 77,
         "SaveManager: No progress record in save, restored from backup.", true, 77, 0},
        {"planted link at the temp name",
         [&](auto& s, auto& b) { put(s, own), put(b, good), link(b + ".victim", s + ".tmp"); }, 50,
         "SaveManager: Loaded from ", true, 50, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string save = dir.file("save.json");
        const std::string backup = save + ".backup";
        c.setup(save, backup);
        // Written after the setup, so the planted link gets an existing target. A store that wrote
        // through the link would overwrite this text, which is compared at the end.
        put(backup + ".victim", "someone else's file");
        // With an error code these calls return false for a missing path or a link loop, where the
        // plain overloads could throw.
        std::error_code ec;
        auto regular = [&ec](const std::string& p) { return std::filesystem::is_regular_file(p, ec); };
        const bool backupWasPipe = std::filesystem::is_fifo(backup, ec);
        eng::LogCapture log;
        {
            // Left empty for cases without a limit. The block ends the limit before the results
            // are examined.
            std::optional<testutil::FileSizeLimit> full;
            if (c.diskLimit) full.emplace(c.diskLimit);
            SaveStore store(dir.path(), "save.json");
            GameData d = store.Load();
            EXPECT_EQ(d.coins, c.loads);
            EXPECT_TRUE(log.containsSubstring(c.log));
            // Two saves, because the second turns the first one's file into backup material, and a
            // good backup could be lost at that point. Starting from 77, they write 78 and then
            // 79.
            for (int i = 0; i < 2; ++i) {
                d.coins += 1;
                EXPECT_EQ(store.Save(&d), c.saves) << "save " << i;
            }
        }
        // The progress is in one of the two files, as a record the game reads.
        int best = -1;
        for (const std::string& p : {save, backup}) {
            // Skips pipes and folders; reading a pipe here would block the test itself.
            if (!regular(p)) continue;
            try {
                // Read has two ways to say no: an empty result when there is no record, and an
                // Error for text it cannot parse. Either way the file adds nothing to best.
                if (auto r = GameDataJson::Read(TempFolder::read(p))) best = std::max(best, r->coins);
            } catch (const GameDataJson::Error&) {
            }
        }
        EXPECT_GE(best, c.progress);
        // Demanded only where saving is expected to work; in the case with a folder as the save,
        // the folder may still stand there.
        EXPECT_TRUE(!c.saves || regular(save));  // never left a link, a pipe or a folder
        EXPECT_TRUE(!backupWasPipe || std::filesystem::is_fifo(backup, ec));  // an unreadable backup is kept
        EXPECT_EQ(TempFolder::read(backup + ".victim"), "someone else's file");
        for (auto& e : log.entries()) EXPECT_EQ(GameDataJson::ValidUtf8(e.text), e.text);
    }
}

}  // namespace
