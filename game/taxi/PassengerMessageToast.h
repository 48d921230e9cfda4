// A small panel that slides in from the side with one message, rests briefly and slides out. A new
// message replaces the one on screen at once; only the newest one's timer slides the panel out.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Ease.h"

namespace eng {
class FadeGroup;
class RectTransform;
class Text;
}  // namespace eng

namespace taxi {

class PassengerMessageToast : public eng::Behaviour {
public:
    eng::Ref<eng::RectTransform> panelRect;
    eng::Ref<eng::Text> messageText;
    eng::Ref<eng::FadeGroup> canvasGroup;
    float onScreenX = 501.0f;
    float offScreenX = 790.0f;
    float slideInDuration = 0.45f;
    float slideOutDuration = 0.35f;
    float displayDuration = 1.8f;
    eng::Ease easeIn = eng::Ease::OutBack;
    eng::Ease easeOut = eng::Ease::InBack;

    void Show(const std::string& message);
    int showId() const { return _showId; }

    void onCreate() override;

private:
    void SlideOut();
    void SetX(float x);
    float x() const;

    int _showId = 0;
};

}  // namespace taxi
