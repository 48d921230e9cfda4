/*
 * Polls two keys each frame and passes their presses to the live daily mission manager; without a
 * manager the keys do nothing.
 */
#include "game/daily/DailyDeveloperKeys.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "game/daily/DailyMissionManager.h"

namespace taxi {

void DailyDeveloperKeys::onFrame() {
    auto* dm = DailyMissionManager::Instance.get();
    if (!dm) return;
    const eng::Input& in = world().system<eng::Input>();
    if (in.keyDown(eng::Key::F7)) dm->DEBUG_ProgressRandomMission();
    if (in.keyDown(eng::Key::F8)) dm->DEBUG_SkipToNextDay();
}

}  // namespace taxi
