/*
 * Copies the panel's loading state onto its own graphic each frame and turns the mark while it
 * lasts; a missing panel counts as not loading. Only the graphic is switched off, not the object,
 * so onFrame keeps running and can show the mark again.
 */
#include "game/leaderboard/LoadingSpinner.h"

#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/leaderboard/LeaderboardPanel.h"

namespace taxi::Leaderboard {

void LoadingSpinner::onFrame() {
    const LeaderboardPanel* p = panel.get();
    const bool spinning = p && p->loading();
    if (auto* g = object().getComponent<eng::Graphic>()) g->setEnabled(spinning);
    if (auto* rt = object().getComponent<eng::RectTransform>(); rt && spinning)
        rt->rotation -= degreesPerSecond * time().unscaledDeltaTime;  // real time: turns while paused too
}

}  // namespace taxi::Leaderboard
