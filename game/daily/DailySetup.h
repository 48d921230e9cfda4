// How the daily features join the game: the mission manager once per run (kept across scene
// loads), the login, mission and wheel panels with their open buttons and badges in the menu, and
// the mission notice in the city. The developer aids (DEBUG_ buttons in the panels, F7/F8 in the
// city) are added only when asked for with TAXI_DAILY_DEBUG=1.
//   ensureDailyMissions(scene);
//   DailyMenuObjects d = addDailyPanels(scene, canvas, developerButtons);   // the menu
//   addDailyNotice(ctx);                                                    // the city
#pragma once

namespace eng {
class Button;
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

struct InstallContext;
class DailyLoginManager;
class DailyLoginUI;
class DailyMissionManager;
class DailyMissionNotif;
class DailyMissionUI;
class SpinWheelManager;
class SpinWheelUI;

struct DailyMenuObjects {
    DailyLoginManager* login = nullptr;
    SpinWheelManager* wheel = nullptr;
    DailyLoginUI* loginUI = nullptr;
    DailyMissionUI* missionsUI = nullptr;
    SpinWheelUI* wheelUI = nullptr;
    // The open buttons, each with a child "NotifBadge".
    eng::Button* loginButton = nullptr;
    eng::Button* missionsButton = nullptr;
    eng::Button* wheelButton = nullptr;
};

// Whether the developer aids were asked for through TAXI_DAILY_DEBUG.
bool dailyDeveloperButtonsWanted();
DailyMissionManager* ensureDailyMissions(eng::Scene& scene);
DailyMenuObjects addDailyPanels(eng::Scene& scene, eng::SceneObject* canvas, bool developerButtons);
DailyMissionNotif* addDailyNotice(InstallContext& ctx);

}  // namespace taxi
