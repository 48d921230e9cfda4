// The save file, its backup and the recovery rules.
#include "game/progress/SaveStore.h"

#include <exception>

#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "game/progress/GameDataJson.h"

namespace taxi {

SaveStore::SaveStore(std::string folder, std::string fileName, eng::FileSystem* fs)
    : fs_(fs ? *fs : eng::FileSystem::real()),
      savePath_(eng::FileSystem::join(folder, fileName)),
      backupPath_(savePath_ + ".backup") {}

SaveStore::Reading SaveStore::read(const std::string& path) {
    Reading r;
    try {
        if (!fs_.exists(path)) {
            r.state = Reading::Absent;
            return r;
        }
        eng::FileResult got = fs_.readFile(path, r.text, kMaxFileBytes);
        if (!got) {
            r.state = Reading::Unreadable;
            r.error = got.error;
            return r;
        }
        GameDataJson::Report report;
        r.record = GameDataJson::Read(r.text, &report);
        r.warnings = std::move(report.warnings);
        if (!r.record)
            r.state = Reading::Blank;
        else if (report.membersTaken == 0)
            r.state = Reading::NoRecord;
        else
            r.state = Reading::Record;
    } catch (const std::exception& e) {
        r.state = Reading::Malformed;
        r.error = e.what();
    }
    return r;
}

void SaveStore::logWarnings(const Reading& r, const std::string& path) {
    for (const std::string& w : r.warnings)
        eng::log::warning("SaveManager: " + path + ": " + w + "; the fresh value is used.");
}

bool SaveStore::Save(GameData* data) {
    if (!data) {
        eng::log::error("SaveManager: GameData is null!");
        return false;
    }
    try {
        data->lastSaveTime = eng::LocalClock::nowText();
        const std::string text = GameDataJson::Write(*data);
        // Only a file that loads may replace the backup: a broken save.json copied over it would
        // leave the player with two broken files.
        // Nor is a backup that exists but cannot be read replaced: it may be the player's only
        // progress, waiting for its permissions to be mended.
        Reading current = read(savePath_);
        if (current.state == Reading::Record) {
            if (read(backupPath_).state == Reading::Unreadable) {
                eng::log::warning("SaveManager: " + backupPath_ + " cannot be read; it is kept.");
            } else {
                eng::FileResult r = fs_.writeFileAtomic(backupPath_, current.text);
                if (!r) {
                    eng::log::error("SaveManager: Save failed! " + r.error);
                    return false;
                }
            }
        } else if (current.state != Reading::Absent) {
            eng::log::warning("SaveManager: " + savePath_ + " holds no progress; the backup is kept.");
        }
        // save.json itself changes only by the final rename, so a failed write needs no repair
        // from the backup: the old file is still there, whole.
        eng::FileResult r = fs_.writeFileAtomic(savePath_, text);
        if (!r) {
            eng::log::error("SaveManager: Save failed! " + r.error);
            return false;
        }
    } catch (const std::exception& e) {
        eng::log::error(std::string("SaveManager: Save failed! ") + e.what());
        return false;
    }
    eng::log::info("SaveManager: Saved to " + savePath_);
    return true;
}

std::optional<GameData> SaveStore::fromBackup(const std::string& reason) {
    Reading backup = read(backupPath_);
    if (backup.state != Reading::Record) return std::nullopt;
    logWarnings(backup, backupPath_);
    eng::FileResult restored = fs_.writeFileAtomic(savePath_, backup.text);
    if (!reason.empty())
        eng::log::warning("SaveManager: " + reason +
                          (restored ? ", restored from backup." : ", loaded from backup."));
    // This run goes on with the backup's record either way; the next save writes save.json anew.
    if (!restored) eng::log::error("SaveManager: Restore from backup failed! " + restored.error);
    return std::move(backup.record);
}

GameData SaveStore::Load() {
    Reading save = read(savePath_);
    switch (save.state) {
        case Reading::Absent:
            eng::log::info("SaveManager: No save file, new GameData created.");
            return GameData{};
        case Reading::Record:
            logWarnings(save, savePath_);
            eng::log::info("SaveManager: Loaded from " + savePath_);
            return std::move(*save.record);
        case Reading::Blank:
            // An empty save is what an interrupted write leaves behind: the backup, one save
            // behind, is far better than starting over.
            if (auto backup = fromBackup("Corrupted save")) return std::move(*backup);
            eng::log::warning("SaveManager: Corrupted save, new GameData created.");
            return GameData{};
        case Reading::NoRecord:
            // Valid JSON without one member of ours ({}, all nulls, a record under another key) is
            // no save of this game; starting fresh over a good backup would lose it two saves later.
            if (auto backup = fromBackup("No progress record in save")) return std::move(*backup);
            logWarnings(save, savePath_);
            eng::log::warning("SaveManager: No progress record in save, new GameData created.");
            return GameData{};
        case Reading::Unreadable:
        case Reading::Malformed:
            break;
    }
    eng::log::error("SaveManager: Load failed! " + GameDataJson::ValidUtf8(save.error));
    if (auto backup = fromBackup("")) return std::move(*backup);
    return GameData{};
}

bool SaveStore::Delete() {
    for (const std::string* p : {&savePath_, &backupPath_}) {
        if (!fs_.exists(*p)) continue;
        eng::FileResult r = fs_.remove(*p);
        if (!r) {
            eng::log::error("SaveManager: Delete failed! " + r.error);
            return false;
        }
    }
    // Leftovers of interrupted writes; they are never read, so failures do not matter.
    for (const std::string& p :
         {eng::FileSystem::tempPathFor(savePath_), eng::FileSystem::tempPathFor(backupPath_)})
        if (fs_.exists(p) && !fs_.isFolder(p)) fs_.remove(p);
    return true;
}

bool SaveStore::HasSave() { return fs_.exists(savePath_); }

}  // namespace taxi
