// The byte layout of save.json and reading it back by key.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/progress/GameDataJson.h"

namespace {

using taxi::GameData;
using taxi::GameDataJson;
using taxi::MissionEntry;
using taxi::MissionType;

// Pins down how GameDataJson turns a progress record into text and back. Write must give exactly
// this literal for a default record, and Read must turn it back into one. The other tests feed in
// awkward values, odd floats, wrongly typed members, broken text and bad UTF-8. Three outcomes of
// Read are kept apart: a record with warnings in the Report, an empty optional for blank text, and
// a thrown Error for unusable text. A new stored member has to be added to this literal, to
// populated and to the key list.
const char* kFreshRecord = R"({
    "playerName": "Player",
    "hasSetPlayerName": false,
    "coins": 0,
    "totalCoinsEarned": 0,
    "passengersDelivered": 0,
    "totalPassengersEver": 0,
    "policeEscapes": 0,
    "totalPoliceEscapes": 0,
    "currentXP": 0,
    "playerLevel": 1,
    "totalXPEarned": 0,
    "purchasedCars": [],
    "selectedCar": "",
    "currentMission": 0,
    "completedMissions": 0,
    "highestMission": 0,
    "bestTime": 0.0,
    "highestPassengerStreak": 0,
    "totalDistanceDriven": 0.0,
    "totalPlayTime": 0.0,
    "musicVolume": 1.0,
    "sfxVolume": 1.0,
    "musicEnabled": true,
    "sfxEnabled": true,
    "qualityLevel": 2,
    "isMobile": false,
    "lastCheckpointScene": "",
    "lastCheckpointPosition": [
        0.0,
        0.0,
        0.0
    ],
    "lastSaveTime": "",
    "firstPlayTime": "",
    "carsStolen": 0,
    "lastSpinTime": "",
    "dailyLoginStreak": 0,
    "lastLoginRewardDate": "",
    "todayLoginClaimed": false,
    "dailyMissions": {
        "missions": [],
        "lastResetDate": ""
    }
})";

// Gives the record's own fields values other than the fresh ones, so a member skipped in writing
// or reading shows up in the round trip. The counters from passengersDelivered to playerLevel run
// from 3 to 8, so two swapped ones are noticed.
GameData populated() {
    GameData d;
    // The trailing backslash would swallow the closing quote if it were written unescaped.
    d.playerName = "علی \"Ali\"\n\t\\";
    d.hasSetPlayerName = true;
    d.coins = 12345;
    d.totalCoinsEarned = -7;
    d.passengersDelivered = 3;
    d.totalPassengersEver = 4;
    d.policeEscapes = 5;
    d.totalPoliceEscapes = 6;
    d.currentXP = 7;
    d.playerLevel = 8;
    // The largest int must survive as an exact integer; passed through a float it would become
    // 2147483648 and be out of range.
    d.totalXPEarned = INT32_MAX;
    d.purchasedCars = {"Taxi", "تاکسی"};
    d.selectedCar = "Taxi";
    d.currentMission = 9;
    d.completedMissions = 10;
    d.highestMission = 11;
    d.bestTime = 12.5f;
    d.highestPassengerStreak = 13;
    d.totalDistanceDriven = 0.1f;
    d.totalPlayTime = 1e20f;
    d.musicVolume = 0.7f;
    d.sfxVolume = 0.0f;
    d.musicEnabled = false;
    d.sfxEnabled = false;
    d.qualityLevel = 0;
    d.isMobile = true;
    d.lastCheckpointScene = "Gameplay";
    d.lastCheckpointPosition = {1.5f, -2.0f, 100000.0f};
    d.lastSaveTime = "2024-05-01 10:11:12";
    d.firstPlayTime = "2024-04-01 09:00:00";
    d.carsStolen = 14;
    d.lastSpinTime = "2024-05-01 08:00:00";
    d.dailyLoginStreak = 3;
    d.lastLoginRewardDate = "2024-05-01";
    d.todayLoginClaimed = true;
    MissionEntry m;
    m.type = MissionType::DriveDistance;
    m.title = "رانندگی";
    m.description = "Drive {0} m \x01";
    m.targetValue = 500;
    m.currentValue = 20;
    m.isCompleted = false;
    m.rewardClaimed = true;
    m.rewardCoins = 100;
    m.rewardXP = 40;
    d.dailyMissions.missions = {m, MissionEntry{}};
    d.dailyMissions.lastResetDate = "2024-05-01";
    return d;
}

TEST(GameDataJson, FreshRecordIsWrittenExactly) { EXPECT_EQ(GameDataJson::Write(GameData{}), kFreshRecord); }

TEST(GameDataJson, LayoutIsTheStandardPrettyPrintWithKeysInRecordOrder) {
    const std::string text = GameDataJson::Write(populated());
    // Same bytes as a four-space pretty print of the parsed document: the layout has no quirks.
    auto doc = nlohmann::ordered_json::parse(text);
    // ordered_json keeps the keys in text order, where the default json type sorts them by name.
    // The last argument of dump leaves non-ASCII text as raw UTF-8, so the Persian strings must be
    // written that way too.
    EXPECT_EQ(doc.dump(4, ' ', false), text);
    std::vector<std::string> keys;
    for (auto& [k, v] : doc.items()) keys.push_back(k);
    const std::vector<std::string> expected = {"playerName",
                                               "hasSetPlayerName",
                                               "coins",
                                               "totalCoinsEarned",
                                               "passengersDelivered",
                                               "totalPassengersEver",
                                               "policeEscapes",
                                               "totalPoliceEscapes",
                                               "currentXP",
                                               "playerLevel",
                                               "totalXPEarned",
                                               "purchasedCars",
                                               "selectedCar",
                                               "currentMission",
                                               "completedMissions",
                                               "highestMission",
                                               "bestTime",
                                               "highestPassengerStreak",
                                               "totalDistanceDriven",
                                               "totalPlayTime",
                                               "musicVolume",
                                               "sfxVolume",
                                               "musicEnabled",
                                               "sfxEnabled",
                                               "qualityLevel",
                                               "isMobile",
                                               "lastCheckpointScene",
                                               "lastCheckpointPosition",
                                               "lastSaveTime",
                                               "firstPlayTime",
                                               "carsStolen",
                                               "lastSpinTime",
                                               "dailyLoginStreak",
                                               "lastLoginRewardDate",
                                               "todayLoginClaimed",
                                               "dailyMissions"};
    EXPECT_EQ(keys, expected);
    // Types as stored: ints are integers, floats are numbers with a fraction part, type is 0..3.
    EXPECT_TRUE(doc["coins"].is_number_integer());
    EXPECT_TRUE(doc["bestTime"].is_number_float());
    EXPECT_TRUE(doc["musicVolume"].is_number_float());
    EXPECT_TRUE(doc["sfxVolume"].is_number_float());  // 0.0, not 0
    EXPECT_EQ(doc["dailyMissions"]["missions"][0]["type"], 3);
    std::vector<std::string> missionKeys;
    for (auto& [k, v] : doc["dailyMissions"]["missions"][0].items()) missionKeys.push_back(k);
    EXPECT_EQ(missionKeys,
              (std::vector<std::string>{"type", "title", "description", "targetValue", "currentValue",
                                        "isCompleted", "rewardClaimed", "rewardCoins", "rewardXP"}));
    // Floats appear in their shortest form.
    EXPECT_NE(text.find("\"totalDistanceDriven\": 0.1,"), std::string::npos);
    // The comma is part of the check. 0.7f widened to double prints as 0.699999988079071, so the
    // digits must come from the float itself.
    EXPECT_NE(text.find("\"musicVolume\": 0.7,"), std::string::npos);
    EXPECT_NE(text.find("\"totalPlayTime\": 1e+20,"), std::string::npos);
    // Eight spaces put this element two levels deep, and the newline without a comma makes it the
    // last of the position array. The whole number keeps its .0.
    EXPECT_NE(text.find("        100000.0\n"), std::string::npos);
    EXPECT_NE(text.find("\"Drive {0} m \\u0001\""), std::string::npos);
    EXPECT_NE(text.find("\"علی \\\"Ali\\\"\\n\\t\\\\\""), std::string::npos);
}

// Each float is written with the fewest digits that still lead back to it. The rows sit around the
// change of notation: 0.0001 is plain but 0.00001 becomes 1e-05, and 1e14 is plain but 1.5e15 gets
// an exponent. The last two are the largest finite float and the smallest above zero.
TEST(GameDataJson, FloatsAreShortestAndReadBackExactly) {
    struct Case {
        float v;
        const char* text;
    } cases[] = {{0.0f, "0.0"},
                 {-0.0f, "-0.0"},
                 {1.0f, "1.0"},
                 {0.1f, "0.1"},
                 {-2.5f, "-2.5"},
                 {0.0001f, "0.0001"},
                 {0.00001f, "1e-05"},
                 {1e-7f, "1e-07"},
                 {123456.7f, "123456.7"},
                 {16777216.0f, "16777216.0"},
                 {1e14f, "100000000000000.0"},
                 {1.5e15f, "1.5e+15"},
                 {3.4028235e38f, "3.4028235e+38"},
                 {1.4e-45f, "1e-45"}};
    for (auto& c : cases) {
        GameData d;
        d.bestTime = c.v;
        std::string text = GameDataJson::Write(d);
        // The comma and newline close the number, so that 0.1 cannot match the start of
        // 0.10000000149.
        EXPECT_NE(text.find(std::string("\"bestTime\": ") + c.text + ",\n"), std::string::npos) << c.text;
        EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(4, ' ', false), text) << c.text;
        auto back = GameDataJson::Read(text);
        ASSERT_TRUE(back.has_value());
        // Exact equality, with no tolerance: 1e14f is really 100000000376832, yet the text
        // 100000000000000.0 must lead back to that same float.
        EXPECT_EQ(back->bestTime, c.v) << c.text;
        // -0.0f == 0.0f is true, so the sign needs its own check.
        EXPECT_EQ(std::signbit(back->bestTime), std::signbit(c.v)) << c.text;
    }
}

// This is as strict as GameData's equality operator: a member that does not take part there is not
// checked here.
TEST(GameDataJson, RoundTripKeepsEveryMember) {
    GameData d = populated();
    auto back = GameDataJson::Read(GameDataJson::Write(d));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
    auto fresh = GameDataJson::Read(kFreshRecord);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(*fresh, GameData{});
}

// The keys are out of record order and many are absent. Read goes by key, so order does not
// matter, and a null counts as a missing key: selectedCar keeps its fresh empty string.
TEST(GameDataJson, ReadsByKeyKeepingFreshValuesAndIgnoringUnknownMembers) {
    auto d = GameDataJson::Read(R"({
        "future": {"deep": [1, 2, {"x": null}]},
        "coins": 77,
        "playerLevel": 4,
        "purchasedCars": ["A"],
        "selectedCar": null,
        "bestTime": 3,
        "currentXP": 5.0,
        "dailyMissions": {"missions": [{"title": "t", "type": 2, "extra": 1}]}
    })");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->coins, 77);
    EXPECT_EQ(d->playerLevel, 4);
    EXPECT_EQ(d->purchasedCars, std::vector<std::string>{"A"});
    EXPECT_EQ(d->selectedCar, "");
    EXPECT_EQ(d->bestTime, 3.0f);  // an integer where a float is stored is fine
    EXPECT_EQ(d->currentXP, 5);    // and a whole float where an int is stored
    EXPECT_EQ(d->playerName, "Player");
    EXPECT_EQ(d->musicVolume, 1.0f);
    EXPECT_EQ(d->qualityLevel, 2);
    EXPECT_EQ(d->lastCheckpointPosition, (std::vector<float>{0, 0, 0}));
    ASSERT_EQ(d->dailyMissions.missions.size(), 1u);
    // 2 is the stored number of StealCar, so renumbering MissionType would change the meaning of
    // existing files.
    EXPECT_EQ(d->dailyMissions.missions[0].type, MissionType::StealCar);
    EXPECT_EQ(d->dailyMissions.missions[0].title, "t");
    EXPECT_EQ(d->dailyMissions.missions[0].targetValue, 0);
    EXPECT_EQ(d->dailyMissions.lastResetDate, "");

    // Every member missing: a fresh record, dailyMissions included.
    auto empty = GameDataJson::Read("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, GameData{});
}

// One wrong member must not cost the rest of the record: it keeps its fresh value, the report names
// it, and every other member loads.
TEST(GameDataJson, AWrongMemberKeepsItsFreshValueAndTheRestLoads) {
    struct Case {
        const char* name;
        const char* member;                   // JSON text of the bad member
        const char* warning;                  // start of the report's line
        std::function<void(GameData&)> kept;  // what is taken from the bad member, if anything
    } cases[] = {
        {"int as string", R"("qualityLevel": "2")", "qualityLevel: expected an integer, got string", {}},
        {"fractional int", R"("coins": 1.5)", "coins: expected an integer, got 1.5", {}},
        {"bool as number", R"("hasSetPlayerName": 1)", "hasSetPlayerName: expected true or false", {}},
        {"string as number", R"("playerName": 5)", "playerName: expected a string", {}},
        {"float as string", R"("bestTime": "fast")", "bestTime: expected a number", {}},
        {"int too big", R"("coins": 2147483648)", "coins: number out of range", {}},
        {"int too small", R"("coins": -2147483649)", "coins: number out of range", {}},
        {"int far too big", R"("coins": 1e30)", "coins: number out of range", {}},
        {"float too big", R"("bestTime": 1e39)", "bestTime: number out of range", {}},
        {"level below 1", R"("playerLevel": -2147483648)", "playerLevel: number out of range", {}},
        {"level 0", R"("playerLevel": 0)", "playerLevel: number out of range", {}},
        {"cars not an array", R"("purchasedCars": "Taxi")", "purchasedCars: expected an array", {}},
        {"null among the cars", R"("purchasedCars": ["A", null, "B"])", "purchasedCars[1]: expected a string",
         [](GameData& d) {
             // The null is left out while A and B are kept. The index 1 in the warning is its
             // place in the file's array, not in the result.
             d.purchasedCars = {"A", "B"};
         }},
        {"position not numbers", R"("lastCheckpointPosition": [1, "2", 3])", "lastCheckpointPosition[1]", {}},
        {"missions not an object", R"("dailyMissions": [])", "dailyMissions: expected an object", {}},
        {"mission not an object", R"("dailyMissions": {"missions": [7], "lastResetDate": "d"})",
         "dailyMissions.missions[0]: expected an object",
         [](GameData& d) { d.dailyMissions.lastResetDate = "d"; }},
        {"mission field", R"("dailyMissions": {"missions": [{"rewardXP": true, "rewardCoins": 4}]})",
         "dailyMissions.missions[0].rewardXP",
         [](GameData& d) {
             // A bad field leaves the mission in place, here with rewardCoins 4 and the fresh
             // rewardXP. An unknown type, as in the next row, costs the whole mission.
             d.dailyMissions.missions = {{}};
             d.dailyMissions.missions[0].rewardCoins = 4;
         }},
        {"mission type unknown",
         R"("dailyMissions": {"missions": [{"type": 9}]})",
         "dailyMissions.missions[0].type: number out of range; mission dropped",
         {}},
    };
    for (auto& c : cases) {
        GameDataJson::Report report;
        // carsStolen is a good neighbour of the bad member, and its 9 has to arrive in every case.
        // One such text is {"carsStolen": 9, "coins": 1.5}.
        auto d = GameDataJson::Read(std::string("{\"carsStolen\": 9, ") + c.member + "}", &report);
        ASSERT_TRUE(d.has_value()) << c.name;
        GameData expected;
        expected.carsStolen = 9;
        // An empty function tests as false and means that nothing is taken from the bad member.
        // That includes the position: 1 and 3 are given up along with the "2", so all three
        // coordinates stay 0.
        if (c.kept) c.kept(expected);
        EXPECT_EQ(*d, expected) << c.name;
        ASSERT_EQ(report.warnings.size(), 1u) << c.name;
        // rfind with start 0 matches only at the beginning, so the warning has to open with the
        // path of the member.
        EXPECT_EQ(report.warnings[0].rfind(c.warning, 0), 0u) << c.name << ": " << report.warnings[0];
        EXPECT_GE(report.membersTaken, 1) << c.name;
    }
}

// An unrelated JSON object also loads without an error, and a count of 0 is what gives it away.
// Null and wrongly typed members do not count, nor does an empty dailyMissions object, but an
// empty purchasedCars array does, which makes the 2 in the last row.
TEST(GameDataJson, TheReportCountsTheMembersOfTheRecordTaken) {
    struct Case {
        const char* text;
        int taken;
    } cases[] = {
        {"{}", 0},
        {R"({"coins": null, "playerName": null, "dailyMissions": null})", 0},
        {R"({"save": {"coins": 5, "playerLevel": 3}})", 0},  // a record under another key is not ours
        {R"({"coins": "5"})", 0},
        {R"({"dailyMissions": {}})", 0},
        {R"({"coins": 5, "playerLevel": 3})", 2},
        {R"({"dailyMissions": {"lastResetDate": "2024-01-01"}, "purchasedCars": []})", 2},
    };
    for (auto& c : cases) {
        GameDataJson::Report report;
        ASSERT_TRUE(GameDataJson::Read(c.text, &report).has_value()) << c.text;
        EXPECT_EQ(report.membersTaken, c.taken) << c.text;
    }
}

// Blank text and a lone null, with or without spaces, mean that there is no record. Damaged text
// must throw instead, so that a caller can tell a lost record from one that was never written.
TEST(GameDataJson, BlankTextIsNoRecordAndBadTextThrows) {
    for (const char* blank : {"", "   \n\t", "\xEF\xBB\xBF", "null", " null "})
        EXPECT_FALSE(GameDataJson::Read(blank).has_value()) << '"' << blank << '"';

    // 1e400 does not fit a double, so the whole text is refused, while 1e39 in the test above fits
    // a double but not a float and costs just its member. The last row shows that 50 nested arrays
    // are too many even under an unknown key.
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // part of the error text
    } cases[] = {
        {"malformed", "{\"coins\": 5,", "parse error"},
        {"trailing garbage", "{} x", "parse error"},
        {"top level array", "[1, 2]", "expected a JSON object"},
        {"float overflow", R"({"bestTime": 1e400})", ""},
        {"broken utf-8", "{\"playerName\": \"\xC3\x28\"}", "UTF-8"},
        {"lone continuation", "{\"playerName\": \"\x80\"}", "UTF-8"},
        {"utf-8 outside strings", "{\xFF}", "parse error"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), ""},
        {"deep inside", "{\"x\": " + std::string(50, '[') + std::string(50, ']') + "}", "nesting deeper"},
    };
    for (auto& c : cases) {
        try {
            GameDataJson::Read(c.text);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const GameDataJson::Error& e) {
            // An empty message is found in any string, so those rows ask for an Error with no
            // particular wording.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
            // Messages go into the log: they must be valid UTF-8 themselves.
            EXPECT_EQ(GameDataJson::ValidUtf8(e.what()), e.what()) << c.name;
        }
    }
}

// Write has to cope with values JSON cannot hold. NaN and infinity have no JSON number, and raw
// broken bytes would give a file that Read refuses as bad UTF-8.
TEST(GameDataJson, WritingAlwaysGivesValidJson) {
    GameData d;
    d.playerName = "bad \xFF\xFE utf-8 \xE2\x82";  // e.g. from a broken text field
    d.totalDistanceDriven = std::nanf("");
    d.bestTime = INFINITY;
    eng::LogCapture log;
    std::string text = GameDataJson::Write(d);
    EXPECT_TRUE(log.contains("GameData: totalDistanceDriven is not a finite number; written as 0."));
    EXPECT_TRUE(log.contains("GameData: bestTime is not a finite number; written as 0."));
    auto back = GameDataJson::Read(text);
    ASSERT_TRUE(back.has_value());
    // EF BF BD is U+FFFD, the replacement character. One stands for each bad byte: two for FF FE
    // and two for the cut-off E2 82.
    EXPECT_EQ(back->playerName, "bad \xEF\xBF\xBD\xEF\xBF\xBD utf-8 \xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(back->totalDistanceDriven, 0.0f);
}

// Replacement goes byte by byte, not once per broken character: C0 AF gives two marks, ED A0 80
// three and F4 90 80 80 four. Valid text passes unchanged, which is why the error test above can
// compare a message with its own ValidUtf8 result.
TEST(GameDataJson, ValidUtf8ReplacesEveryBadSequence) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"سلام 🔰", "سلام 🔰"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},                                // cut short
    };
    for (auto& c : cases) EXPECT_EQ(GameDataJson::ValidUtf8(c.in), c.out);
}

}  // namespace
