// How the leaderboard joins the game: the client (once per run, with the score reporter beside it)
// and, in the menu, the hidden leaderboard screen with the button that opens it.
//   ensureLeaderboardClient(scene);                      // any scene; kept across scene loads
//   LeaderboardObjects lb = addLeaderboard(scene, canvas);   // the menu
#pragma once

namespace eng {
class Button;
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi::Leaderboard {

class LeaderboardPanel;
class SimpleLeaderboardAPI;

struct LeaderboardObjects {
    SimpleLeaderboardAPI* api = nullptr;
    LeaderboardPanel* panel = nullptr;  // on an inactive object until opened
    eng::Button* openButton = nullptr;
};

SimpleLeaderboardAPI* ensureLeaderboardClient(eng::Scene& scene);
LeaderboardObjects addLeaderboard(eng::Scene& scene, eng::SceneObject* canvas);

}  // namespace taxi::Leaderboard
