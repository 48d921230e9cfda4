// The loading screen that covers a scene switch: kept across the switch (the old scene goes as the
// new one starts building), it shows the load's progress on its bar while the new scene is built
// one piece a frame, holds the new scene back until it has been up minLoadingTime seconds of real
// time, and fades out once the new scene has had its first frame.
//   screen->Load("Gameplay");
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace eng {
class Image;
class SceneObject;
class Text;
class World;
struct SceneLoadOperation;
}  // namespace eng

namespace taxi {

class SceneLoadingScreen : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> panel;  // shown while loading (its own object when unset)
    eng::Ref<eng::Image> fill;         // the progress bar, filled 0..1
    eng::Ref<eng::Text> text;          // "در حال بارگذاری 45%" (or fixedText)
    float minLoadingTime = 0.8f;       // real seconds
    std::string fixedText;             // shown instead of the percentage when set (shaped)

    // Starts loading sceneName; false when a load already runs or the scene does not exist (the
    // panel then stays hidden).
    bool Load(const std::string& sceneName);
    bool loading() const { return static_cast<bool>(routine_); }
    void SetProgress(float progress01);

    // Writes the bar and the percentage text the menu shows.
    static void WriteProgress(eng::Image* fill, eng::Text* text, float progress01);
    // The fill of the loading bar of the screen currently up in the world; -1 when none is up.
    static float barFill(eng::World& world);

private:
    eng::Routine LoadRoutine(std::string sceneName);
    eng::RoutineHandle routine_;
};

}  // namespace taxi
