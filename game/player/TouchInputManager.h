// Turns a finger dragged on the right part of the screen, or the mouse while it is captured for
// mouse look, into a per-frame look delta that every camera reads. One instance for the whole run
// (kept across scene loads).
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace taxi {

class TouchInputManager : public eng::Behaviour {
public:
    static inline eng::Ref<TouchInputManager> Instance;

    float cameraZoneStartX = 0.5f;  // fraction of the screen width where the look zone starts

    // Mouse look on desktop: while the city is played (a camera rig exists and the game clock
    // runs) the pointer is captured and its motion joins the look delta. Escape lets the pointer
    // go; a click on the view takes it again. Stored in the preference store.
    bool mouseLook = true;
    float mouseSensitivity = 0.5f;  // look pixels per pointer pixel ("MouseSensitivity")
    bool invertMouseY = false;      // moving the mouse up looks down ("InvertMouseY")

    // The look delta of this frame in pixels; zero when no touch manager exists.
    static eng::Vec2 CameraDelta() {
        TouchInputManager* t = Instance.get();
        return t ? t->delta_ : eng::Vec2{};
    }
    eng::Vec2 delta() const { return delta_; }
    int lookFinger() const { return lookFinger_; }

    // One frame of touches; overInterface tells whether a touch is on an interface element.
    void ProcessTouches(const std::vector<eng::Touch>& touches, float screenWidth,
                        const std::function<bool(const eng::Touch&)>& overInterface);
    // Adds one frame of captured pointer motion to the delta, with the sensitivity and inversion.
    void AddMouseLook(eng::Vec2 motion);

    void SetMouseSensitivity(float value);
    void SetInvertMouseY(bool value);

    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;

private:
    bool wantsPointer(const eng::Input& in);

    int lookFinger_ = -1;
    eng::Vec2 lastPosition_{};
    eng::Vec2 delta_{};
    bool releasedByPlayer_ = false;
};

}  // namespace taxi
