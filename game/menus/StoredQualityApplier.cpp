// The stored quality at the start of a scene.
#include "game/menus/StoredQualityApplier.h"

#include "game/menus/SettingsPanel.h"

namespace taxi {

void StoredQualityApplier::onFirstFrame() {
    SettingsPanel::ApplyQuality(world(), SettingsPanel::StoredQuality());
}

}  // namespace taxi
