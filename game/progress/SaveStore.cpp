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

bool SaveStore::Save(GameData* data) {
    if (!data) {
        eng::log::error("SaveManager: GameData is null!");
        return false;
    }
    try {
        data->lastSaveTime = eng::LocalClock::nowText();
        const std::string text = GameDataJson::Write(*data);
        if (fs_.exists(savePath_)) {
            eng::FileResult r = fs_.copyFile(savePath_, backupPath_);
            if (!r) {
                eng::log::error("SaveManager: Save failed! " + r.error);
                return false;
            }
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

std::optional<GameData> SaveStore::tryRead(const std::string& path) {
    try {
        if (!fs_.exists(path)) return std::nullopt;
        std::string text;
        if (!fs_.readFile(path, text, kMaxFileBytes)) return std::nullopt;
        return GameDataJson::Read(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

GameData SaveStore::Load() {
    if (!fs_.exists(savePath_)) {
        eng::log::info("SaveManager: No save file, new GameData created.");
        return GameData{};
    }
    std::string failure;
    try {
        std::string text;
        eng::FileResult r = fs_.readFile(savePath_, text, kMaxFileBytes);
        if (!r) {
            failure = r.error;
        } else {
            std::optional<GameData> record = GameDataJson::Read(text);
            if (record) {
                eng::log::info("SaveManager: Loaded from " + savePath_);
                return std::move(*record);
            }
            // An empty save is what an interrupted write leaves behind: the backup, one save
            // behind, is far better than starting over.
            if (std::optional<GameData> backup = tryRead(backupPath_)) {
                eng::log::warning("SaveManager: Corrupted save, restored from backup.");
                fs_.copyFile(backupPath_, savePath_);
                return std::move(*backup);
            }
            eng::log::warning("SaveManager: Corrupted save, new GameData created.");
            return GameData{};
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    eng::log::error("SaveManager: Load failed! " + GameDataJson::ValidUtf8(failure));
    if (std::optional<GameData> backup = tryRead(backupPath_)) {
        fs_.copyFile(backupPath_, savePath_);  // a failure here changes nothing for this run
        return std::move(*backup);
    }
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
        if (fs_.exists(p)) fs_.remove(p);
    return true;
}

bool SaveStore::HasSave() { return fs_.exists(savePath_); }

}  // namespace taxi
