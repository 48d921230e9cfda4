// One row of the missions panel: title, description, progress, reward line and the claim button.
// Every piece may be missing; a missing one is skipped.
#pragma once

#include <string>

namespace eng {
class Button;
class SceneObject;
class Slider;
class Text;
}  // namespace eng

namespace taxi {

struct MissionEntry;

struct MissionSlotUI {
    eng::SceneObject* root = nullptr;
    eng::Text* titleText = nullptr;
    eng::Text* descText = nullptr;
    eng::Text* progressText = nullptr;
    eng::Slider* progressBar = nullptr;
    eng::Button* claimButton = nullptr;
    eng::Text* rewardText = nullptr;
    eng::SceneObject* completedCheck = nullptr;
    eng::SceneObject* claimedOverlay = nullptr;

    // Numbers go in first, shaping after: shaping turns the digits of a placeholder into
    // Arabic-Indic ones that no formatter fills.
    static std::string RewardLine(int coins, int xp);

    void SetMission(const MissionEntry& m, int index);
};

}  // namespace taxi
