// The save store behaviour: one live instance that survives scene loads and keeps the progress
// record in the data folder (see SaveStore for the file rules). Create it before GameManager,
// which loads through it at its own creation. While the data folder is read-only (--no-save) it
// loads but writes and deletes nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "game/progress/GameData.h"
#include "game/progress/SaveStore.h"

namespace taxi {

class SaveManager : public eng::Behaviour {
public:
    static inline eng::Ref<SaveManager> Instance;

    // --- designer settings ---
    std::string fileName = "save.json";
    // Null: the real disk. Tests put a failing or in-memory one here.
    eng::FileSystem* fileSystem = nullptr;

    // Raised after a save that failed (the log has the reason), so the player can be told.
    eng::Event<> OnSaveFailed;

    void onCreate() override;

    bool Save(GameData* data);
    bool Save(const std::shared_ptr<GameData>& data) { return Save(data.get()); }
    GameData Load();
    bool Delete();
    bool HasSave();
    std::string GetSavePath() const;
    std::string GetBackupPath() const;

private:
    SaveStore store() const;
};

}  // namespace taxi
