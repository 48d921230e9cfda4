// Save, load and delete of the progress record in one folder, with the backup one save behind.
// The behaviour SaveManager is a thin shell around this, so tests need no scene.
// Writing never touches save.json before the new content is whole on disk: the previous file is
// copied to the backup, the new one goes to save.json.tmp (every write and the close checked,
// fsynced) and is renamed over save.json, then the folder is fsynced. A crash, power cut or full
// disk at any point leaves save.json with its old or its new content.
// The backup is only ever replaced by a save that loads (and never when it exists but cannot be
// read), and a save.json that exists but cannot be
// read (a pipe, a dangling link, a folder) is unreadable, never "no save": the backup is tried.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "game/progress/GameData.h"

namespace taxi {

class SaveStore {
public:
    // fs: null for the real disk.
    SaveStore(std::string folder, std::string fileName, eng::FileSystem* fs = nullptr);

    // Stamps lastSaveTime and writes the record; false (logged) on failure.
    bool Save(GameData* data);
    // The stored record, else the backup's, else a fresh one. Never fails.
    GameData Load();
    // Removes the save and the backup; false (logged) when a removal failed.
    bool Delete();
    bool HasSave();
    const std::string& GetSavePath() const { return savePath_; }
    const std::string& GetBackupPath() const { return backupPath_; }

    // Far beyond any real record; a bigger file is treated as unreadable.
    static constexpr uint64_t kMaxFileBytes = 8u << 20;

private:
    // One file read and parsed; never throws.
    struct Reading {
        enum State { Absent, Unreadable, Blank, Malformed, NoRecord, Record } state = Absent;
        std::string text;
        std::optional<GameData> record;
        std::string error;                  // Unreadable, Malformed
        std::vector<std::string> warnings;  // members left at their fresh values
    };
    Reading read(const std::string& path);
    // The backup's record, copied back over save.json; nothing when the backup holds none.
    // reason: the warning's opening words, or empty for none.
    std::optional<GameData> fromBackup(const std::string& reason);
    static void logWarnings(const Reading& r, const std::string& path);

    eng::FileSystem& fs_;
    std::string savePath_;
    std::string backupPath_;
};

}  // namespace taxi
