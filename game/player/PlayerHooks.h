// Calls from player control into the parts of the game that build on it (wanted level, daily
// missions, interface animation). Whoever owns the callee sets the hook when it starts and clears
// it when it goes; an unset hook means the callee does not exist and the call is skipped.
//   PlayerHooks::addWanted = [](int stars) { if (auto* w = WantedSystem::Instance.get()) w->AddWanted(stars);
//   };
#pragma once

#include <functional>

namespace eng {
class SceneObject;
}

namespace taxi {

struct PlayerHooks {
    // WantedSystem.AddWanted(stars): set only while the wanted system exists (police ramming).
    static inline std::function<void(int stars)> addWanted;
    // WantedTrigger.CarStolen(): a traffic car was taken.
    static inline std::function<void()> carStolen;
    // WantedTrigger.Shooting(): the fire button was pressed.
    static inline std::function<void()> shooting;
    // DailyMissionManager.UpdateProgress(StealCar, amount): set while the mission manager exists.
    static inline std::function<void(int amount)> stealCarMissionProgress;
    // UIAnimator.PopupBounce on a control that has just been shown; without it the control simply appears.
    static inline std::function<void(eng::SceneObject& control)> popupBounce;

    // Clears every hook (tests, scene teardown).
    static void clear() {
        addWanted = nullptr;
        carStolen = nullptr;
        shooting = nullptr;
        stealCarMissionProgress = nullptr;
        popupBounce = nullptr;
    }
};

}  // namespace taxi
