// The save store behaviour: instance claim and the store in the data folder.
#include "game/progress/SaveManager.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi {

// Forwards each save, load and delete to a SaveStore built afresh for that call, so a changed
// fileName or fileSystem takes effect at the next one. An instance that fails to claim Instance
// returns before it is kept across scenes.
void SaveManager::onCreate() {
    if (!eng::claimInstance(Instance, this)) return;
    world().keepAcrossScenes(&object());
}

SaveStore SaveManager::store() const { return SaveStore(eng::DataFolder::path(), fileName, fileSystem); }

bool SaveManager::Save(GameData* data) {
    if (eng::DataFolder::readOnly()) {
        eng::log::info("SaveManager: Saving is off; nothing written.");
        // Counts as success, so a run with saving off raises no OnSaveFailed.
        return true;
    }
    if (store().Save(data)) return true;
    OnSaveFailed.invoke();
    return false;
}

GameData SaveManager::Load() { return store().Load(); }

bool SaveManager::Delete() {
    if (eng::DataFolder::readOnly()) {
        eng::log::info("SaveManager: Saving is off; nothing deleted.");
        return true;
    }
    return store().Delete();
}
bool SaveManager::HasSave() { return store().HasSave(); }
// Returned by value: the store is a temporary, and a reference into it would dangle.
std::string SaveManager::GetSavePath() const { return store().GetSavePath(); }
std::string SaveManager::GetBackupPath() const { return store().GetBackupPath(); }

}  // namespace taxi
