// The settings panel of the menu and of the pause panel: music and effect volumes (kept by the
// sound manager as "MusicVolume" and "SFXVolume"), the picture quality (the record's qualityLevel:
// 0 low, 1 medium, 2 high; draw distance, fog, lights and how near the simpler models start), full screen,
// and the controls: the keys listed, and the on-screen controls on or off ("OnScreenControls" in the
// preference store).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Button;
class Scene;
class SceneObject;
class Slider;
class Text;
class World;
}  // namespace eng

namespace taxi {

class SettingsPanel : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> panel;
    eng::Ref<eng::Slider> musicSlider, sfxSlider;
    eng::Ref<eng::Button> qualityButtons[3];
    eng::Ref<eng::Button> fullScreenButton, touchControlsButton, closeButton;
    // The city's touch-only controls (the stick and buttons on foot, the pedals and wheel buttons in the
    // car), shown or hidden; the read-outs and prompts beside them stay.
    std::vector<eng::Ref<eng::SceneObject>> onScreenControls;

    void onFirstFrame() override;
    void Open();
    void Close();
    void SetQuality(int level);
    void ToggleFullScreen();
    void ToggleTouchControls();
    void Refresh();

    static constexpr const char* kOnScreenControlsKey = "OnScreenControls";
    static bool OnScreenControlsOn();
    // Faded out and out of touch's reach rather than switched off, since the player's controls switch
    // the panels themselves on entering and leaving a car.
    static void ShowOnScreenControls(const std::vector<eng::Ref<eng::SceneObject>>& controls, bool on);
    // The stored quality level, 0..2 (2 without a record).
    static int StoredQuality();
    // Draw distance, fog and lights of a quality level on the world's renderer and main camera.
    static void ApplyQuality(eng::World& world, int level);
    static float DrawDistance(int level);
};

// The panel, hidden, under the given interface root.
SettingsPanel* addSettingsPanel(eng::Scene& scene, eng::SceneObject* canvas);

}  // namespace taxi
