// The statistics panel's figures.
#include "game/menus/PanelDataController.h"

#include <string>

#include "engine/core/Format.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/progress/GameManager.h"

namespace taxi {

// Both steps stand alone: without a close button the figures are still filled in. The listener is
// added once, here, and not in ShowPanel(), where each opening would add another one.
void PanelDataController::onFirstFrame() {
    if (closeButton) closeButton->onClick.add([this] { OnCloseClicked(); });
    LoadData();
}

// Copies the progress record into whichever widgets are bound; an unset reference just skips its
// figure. With no manager or record it returns before touching anything, so the texts keep what
// they had. The record is read afresh on each call and no pointer to it is kept.
void PanelDataController::LoadData() {
    GameManager* gm = GameManager::Instance.get();
    const GameData* d = gm ? gm->Data.get() : nullptr;
    if (!d) return;
    const int needed = GameData::GetXPForLevel(d->playerLevel);
    // Figures in Persian digits, as everywhere on screen.
    auto fa = [](const std::string& figure) { return Fa::faConvert(figure); };
    if (coinText) coinText->text = fa(eng::formatN0(static_cast<int64_t>(d->coins)));
    if (deliverPassengerText) deliverPassengerText->text = fa(std::to_string(d->passengersDelivered));
    if (escapePoliceText) escapePoliceText->text = fa(std::to_string(d->policeEscapes));
    if (levelText) levelText->text = fa(std::to_string(d->playerLevel));
    if (xpText) xpText->text = fa(std::to_string(d->currentXP) + " / " + std::to_string(needed));
    if (xpSlider) {
        // The range comes first because the XP needed differs with the level, and the value is
        // then placed within the new range. At 350 XP of 500 needed, the slider runs from 0 to 500
        // and stands at 350, matching the text "350 / 500".
        xpSlider->minValue = 0;
        xpSlider->maxValue = static_cast<float>(needed);
        xpSlider->setValueWithoutNotify(static_cast<float>(d->currentXP));
    }
}

// The figures are written before the panel is activated, so it does not appear with old ones.
void PanelDataController::ShowPanel() {
    // The record may have changed since the scene started (a daily reward, the wheel).
    LoadData();
    if (panelData) panelData->setActive(true);
}

void PanelDataController::HidePanel() {
    if (panelData) panelData->setActive(false);
}

}  // namespace taxi
