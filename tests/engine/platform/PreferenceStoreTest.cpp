// The preference store: typed values, the JSON file, broken files and failed writes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/MemoryFileSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/support/TempFolder.h"

namespace {

using eng::PreferenceStore;
using testutil::TempFolder;

TEST(PreferenceStore, ValuesSurviveARestartThroughTheFile) {
    TempFolder dir;
    {
        // The block ends this store's life, so the second store can know the values only from the
        // file.
        PreferenceStore prefs;
        prefs.open(dir.path());
        prefs.setInt("SelectedCar", 3);
        prefs.setFloat("MusicVolume", 0.1f);
        prefs.setFloat("SFXVolume", 1.0f);
        prefs.setString("SelectedCarName", "تاکسی زرد");
        // The quote, backslash and newline must all be escaped in JSON and come back unchanged.
        prefs.setString("lb_device_id", "a\"b\\c\n");
        EXPECT_TRUE(prefs.dirty());
        ASSERT_TRUE(prefs.flush());
        EXPECT_FALSE(prefs.dirty());
    }
    std::string text = TempFolder::read(dir.file("prefs.json"));
    // The comma is part of the check. 0.1f widened to double would print as 0.10000000149011612,
    // which also begins with 0.1, so only the comma proves the short form.
    EXPECT_NE(text.find("\"MusicVolume\": 0.1,"), std::string::npos) << text;
    // The decimal point is kept for a whole number because it is what tells a float from an int
    // when the file is read back.
    EXPECT_NE(text.find("\"SFXVolume\": 1.0,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"SelectedCar\": 3,"), std::string::npos) << text;
    EXPECT_NE(text.find("تاکسی زرد"), std::string::npos) << text;

    PreferenceStore again;
    again.open(dir.path());
    EXPECT_EQ(again.getInt("SelectedCar", -1), 3);
    EXPECT_EQ(again.getFloat("MusicVolume", -1), 0.1f);
    EXPECT_EQ(again.getFloat("SFXVolume", -1), 1.0f);
    EXPECT_EQ(again.getString("SelectedCarName"), "تاکسی زرد");
    EXPECT_EQ(again.getString("lb_device_id"), "a\"b\\c\n");
    // A float stays a float across the file, even when it is whole.
    EXPECT_EQ(again.getInt("SFXVolume", -1), -1);
}

TEST(PreferenceStore, TypesDefaultsAndDeletion) {
    // Declared before the store so that it is destroyed after it; the store goes on using it after
    // open, as in the flush below.
    eng::MemoryFileSystem mem;
    PreferenceStore prefs;
    prefs.open("/data", &mem);
    EXPECT_FALSE(prefs.hasKey("x"));
    EXPECT_EQ(prefs.getInt("x", 7), 7);
    EXPECT_EQ(prefs.getFloat("x", 0.5f), 0.5f);
    EXPECT_EQ(prefs.getString("x", "d"), "d");
    prefs.setInt("x", 4);
    EXPECT_TRUE(prefs.hasKey("x"));
    EXPECT_EQ(prefs.getFloat("x"), 4.0f);       // integers read as floats
    EXPECT_EQ(prefs.getString("x", "d"), "d");  // but not as strings
    prefs.setString("x", "s");                  // a new type replaces the old
    EXPECT_EQ(prefs.getInt("x", -1), -1);
    {
        eng::LogCapture log;
        // JSON has no notation for NaN, so the value is refused when it is set, and the key is
        // never created.
        prefs.setFloat("v", std::nanf(""));
        EXPECT_TRUE(log.containsPrefix("PreferenceStore: Refusing a non-finite value"));
    }
    EXPECT_FALSE(prefs.hasKey("v"));
    prefs.deleteKey("x");
    EXPECT_FALSE(prefs.hasKey("x"));
    prefs.setInt("a", 1);
    prefs.setInt("b", 2);
    prefs.deleteAll();
    EXPECT_FALSE(prefs.hasKey("a"));
    ASSERT_TRUE(prefs.flush());
    // An emptied store still writes a valid file with an empty object.
    EXPECT_EQ(*mem.content("/data/prefs.json"), "{}\n");
}

TEST(PreferenceStore, BrokenFilesStartEmptyAndAreKeptAside) {
    // A file of zero bytes counts as broken, not as missing. The bytes ff and fe never occur in
    // UTF-8. The last case is valid JSON, but the 9 characters around the x's take it past the
    // limit.
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"malformed", "{\"MusicVolume\": 0.5,"},
        {"not an object", "[1, 2, 3]"},
        {"empty", ""},
        {"bad utf-8", "{\"k\": \"\xff\xfe\"}"},
        {"too large", "{\"k\": \"" + std::string(PreferenceStore::kMaxFileBytes, 'x') + "\"}"},
    };
    for (auto& c : cases) {
        eng::MemoryFileSystem mem;
        mem.putDurable("/data/prefs.json", c.content);
        eng::LogCapture log;
        PreferenceStore prefs;
        prefs.open("/data", &mem);
        EXPECT_TRUE(log.containsPrefix("PreferenceStore: Cannot read /data/prefs.json (")) << c.name;
        // The malformed file holds a complete MusicVolume entry before it breaks off, so this
        // checks that nothing from a half-read file is kept.
        EXPECT_FALSE(prefs.hasKey("MusicVolume")) << c.name;
        // The copy set aside must match byte for byte, even for the file that was too large to
        // load.
        EXPECT_EQ(*mem.content("/data/prefs.json.broken"), c.content) << c.name;
        prefs.setInt("SelectedCar", 1);
        ASSERT_TRUE(prefs.flush()) << c.name;
        PreferenceStore again;
        again.open("/data", &mem);
        EXPECT_EQ(again.getInt("SelectedCar"), 1) << c.name;
    }
}

TEST(PreferenceStore, UnusableEntriesAreSkippedOneByOne) {
    eng::MemoryFileSystem mem;
    // 99999999999 is beyond the 32-bit int maximum of 2147483647, and 1e300 is beyond the largest
    // float, about 3.4e38. Both are dropped rather than clamped, and true is not taken as 1.
    mem.putDurable(
        "/data/prefs.json",
        R"({"good": 3, "flag": true, "nested": {"a": 1}, "huge": 99999999999, "big": 1e300, "none": null, "s": "ok"})");
    eng::LogCapture log;
    PreferenceStore prefs;
    prefs.open("/data", &mem);
    EXPECT_EQ(prefs.getInt("good"), 3);
    EXPECT_EQ(prefs.getString("s"), "ok");
    for (const char* k : {"flag", "nested", "huge", "big", "none"}) {
        EXPECT_FALSE(prefs.hasKey(k)) << k;
        EXPECT_TRUE(log.contains(std::string("PreferenceStore: Ignoring \"") + k +
                                 "\" in /data/prefs.json: not an int, float or string."))
            << k;
    }
}

TEST(PreferenceStore, AFailedWriteKeepsValuesAndTheOldFile) {
    eng::MemoryFileSystem mem;
    eng::FaultyFileSystem fs(mem);
    PreferenceStore prefs;
    prefs.open("/data", &fs);
    prefs.setInt("a", 1);
    ASSERT_TRUE(prefs.flush());
    prefs.setInt("a", 2);
    // Restarts the count after the first flush, so the fault below hits the third operation of the
    // next flush, in the middle of its atomic write.
    fs.resetCount();
    fs.failAt(3, "No space left on device");
    {
        eng::LogCapture log;
        EXPECT_FALSE(prefs.flush());
        EXPECT_TRUE(log.containsPrefix("PreferenceStore: Cannot write /data/prefs.json: "));
        EXPECT_TRUE(log.containsSubstring("No space left on device"));
    }
    // The store must stay dirty after a failure, so that the change still counts as unsaved and a
    // later flush can write it.
    EXPECT_TRUE(prefs.dirty());
    EXPECT_EQ(prefs.getInt("a"), 2);
    EXPECT_NE(mem.content("/data/prefs.json")->find("\"a\": 1"), std::string::npos);
    // The fault was for one operation only, so this succeeds without clearing it.
    ASSERT_TRUE(prefs.flush());  // tried again
    EXPECT_NE(mem.content("/data/prefs.json")->find("\"a\": 2"), std::string::npos);
}

TEST(PreferenceStore, TheSharedStoreUsesTheDataFolder) {
    TempFolder dir;
    std::string folder = dir.file("nested/data");
    // The folder and its parent do not exist yet and are created here. The trailing slash is
    // dropped from the stored path, which keeps joined names free of a double slash.
    ASSERT_TRUE(eng::DataFolder::set(folder + "/"));
    EXPECT_EQ(eng::DataFolder::path(), folder);
    EXPECT_EQ(eng::DataFolder::file("save.json"), folder + "/save.json");
    EXPECT_TRUE(TempFolder::exists(folder));
    {
        // A folder that cannot be made keeps the previous choice.
        TempFolder::write(dir.file("blocker"), "a file");
        eng::LogCapture log;
        EXPECT_FALSE(eng::DataFolder::set(dir.file("blocker/sub")));
        EXPECT_TRUE(log.containsPrefix("DataFolder: Cannot use " + dir.file("blocker/sub") + ": "));
        EXPECT_EQ(eng::DataFolder::path(), folder);
    }
    auto& prefs = PreferenceStore::instance();
    // The shared store lives as long as the process and may already be open on another folder.
    // Closing it makes the next use open the folder set above.
    prefs.close();
    prefs.setString("k", "v");  // opens the data folder's file on first use
    EXPECT_EQ(prefs.filePath(), folder + "/prefs.json");
    ASSERT_TRUE(prefs.flush());
    EXPECT_TRUE(TempFolder::exists(folder + "/prefs.json"));
    // Both the store and the data folder setting outlive this test, while the temporary folder
    // does not, so they are released before it goes.
    prefs.close();
    eng::DataFolder::reset();
}

}  // namespace
