// Prints how long the progress record takes to write, read and save (memory and real disk with
// fsync), and what the per-frame text helpers (format, N0, Persian shaping) cost.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/platform/MemoryFileSystem.h"
#include "game/common/Fa.h"
#include "game/progress/GameDataJson.h"
#include "game/progress/SaveStore.h"

namespace {

// Times one operation at a time by calling it in a loop and printing the mean microseconds per
// call. main builds one sample record and passes it through the JSON writer and reader, a store
// over a memory file system and a store in a temporary folder, then times the text helpers. Each
// timed body returns a number that is added to this volatile, so the compiler can't drop the work
// as unused.
volatile size_t g_sink = 0;

void measure(const char* what, int iterations, const std::function<size_t()>& body) {
    body();  // warm up
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) g_sink = g_sink + body();
    auto t1 = std::chrono::steady_clock::now();
    // The mean also holds the cost of the std::function call and the volatile add, which matters
    // most for the shortest bodies.
    double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / iterations;
    std::printf("%-44s %10.2f us\n", what, us);
}

taxi::GameData typicalRecord() {
    taxi::GameData d;
    d.playerName = "رضا";
    d.coins = 123456;
    d.playerLevel = 27;
    d.purchasedCars = {"Taxi", "Sedan", "Sport", "Van", "Police"};
    for (int i = 0; i < 3; ++i) {
        taxi::MissionEntry m;
        m.type = static_cast<taxi::MissionType>(i);
        m.title = "ماموریت روزانه";
        m.description = "{0} مسافر برسان";
        m.targetValue = 5;
        d.dailyMissions.missions.push_back(m);
    }
    return d;
}

}  // namespace

int main() {
    eng::log::setConsoleLevel(eng::LogLevel::Off);
    taxi::GameData d = typicalRecord();
    const std::string text = taxi::GameDataJson::Write(d);
    std::printf("save.json of a typical record: %zu bytes\n", text.size());

    measure("GameDataJson::Write", 20000, [&] { return taxi::GameDataJson::Write(d).size(); });
    measure("GameDataJson::Read", 20000,
            [&] { return taxi::GameDataJson::Read(text)->purchasedCars.size(); });

    eng::MemoryFileSystem mem;
    taxi::SaveStore memStore("/data", "save.json", &mem);
    // Save is measured before Load on the same store, so the loads have a written record to find.
    measure("SaveStore::Save (memory, 13 file operations)", 20000, [&] { return size_t(memStore.Save(&d)); });
    measure("SaveStore::Load (memory)", 20000, [&] { return size_t(memStore.Load().coins); });

    std::string dir = (std::filesystem::temp_directory_path() / "taxi-bench-XXXXXX").string();
    // mkdtemp replaces the X letters inside dir itself, so dir names the real folder from here on.
    // If it fails it returns null and the disk figures are skipped.
    if (::mkdtemp(dir.data())) {
        taxi::SaveStore disk(dir, "save.json");
        measure("SaveStore::Save (disk, fsync file+folder x2)", 50, [&] { return size_t(disk.Save(&d)); });
        measure("SaveStore::Load (disk)", 2000, [&] { return size_t(disk.Load().coins); });
        std::filesystem::remove_all(dir);
    }

    measure("eng::format 4 placeholders", 200000, [] {
        return eng::format("CHASE | GoalNode {0} | Route {1}/{2} | Boost {3:F2}", 12, 3, 10, 1.37f).size();
    });
    measure("eng::formatN0", 200000, [] { return eng::formatN0(int64_t(1234567)).size(); });
    measure("Fa::faConvert (rank description)", 200000,
            [] { return taxi::Fa::faConvert("مسافرای خاص فقط با تو میان 20").size(); });
    return 0;
}
