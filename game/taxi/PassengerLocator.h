// On request (key G or the "FindPassengerBtn" button) shows for a few seconds where the waiting
// passenger stands: a marker over the passenger while on screen, an arrow pinned to the screen edge
// pointing the way when not, with the distance and a colour that turns green when close. Without a
// waiting passenger the toast answers instead.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Camera;
class FadeGroup;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace taxi {

class PassengerMessageToast;

class PassengerLocator : public eng::Behaviour {
public:
    eng::Ref<eng::Camera> mainCamera;
    eng::Ref<eng::RectTransform> canvasRect;
    eng::Ref<eng::RectTransform> indicatorRoot;
    eng::Ref<eng::Image> arrowImage;
    eng::Ref<eng::Text> distanceText;
    eng::Ref<PassengerMessageToast> messageToast;
    float showDuration = 6.0f;
    float edgePadding = 60.0f;  // pixels
    float minIndicatorSize = 0.7f;
    float maxIndicatorSize = 1.2f;
    float fadeSpeed = 3.0f;  // alpha per second
    eng::Key locateKey = eng::Key::G;
    eng::Color normalColor{1, 0.92156863f, 0.015686275f, 1};
    eng::Color closeColor{0, 1, 0, 1};
    float closeDistance = 30.0f;

    void ActivateLocator();
    static void OnLocateButtonPressed(eng::World& world);

    bool isShowing() const { return _isShowing; }
    float currentAlpha() const { return _currentAlpha; }

    // Where the indicator goes for a target at a screen point (pixels, origin bottom left, z the
    // camera depth) on a screen of the given size: the point itself when inside the padded screen
    // and in front, else the padded edge towards it; rotation in degrees (0: pointing up).
    struct Placement {
        eng::Vec2 position;
        float rotation = 0.0f;
        bool onScreen = false;
    };
    static Placement place(eng::Vec3 screenPoint, eng::Vec2 screenSize, float edgePadding);

    void onFirstFrame() override;
    void onFrame() override;

private:
    void UpdateIndicator();
    void UpdateAlpha();
    void SetIndicatorScreenPosition(eng::Vec2 screenPos);

    float _showTimer = 0.0f;
    bool _isShowing = false;
    eng::Ref<eng::FadeGroup> _canvasGroup;
    float _currentAlpha = 0.0f;
};

}  // namespace taxi
