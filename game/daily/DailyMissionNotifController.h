// The in-game notice of a completed daily mission on a panel laid out in the scene: the panel hides
// extraOffscreenOffset to the right of its laid-out place, slides in, rests 3 s, slides out and is
// deactivated; a newer notice replaces an older one.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Routine.h"
#include "game/daily/MissionCompletedListener.h"
#include "game/daily/NoticeSlide.h"

namespace eng {
class FadeGroup;
class RectTransform;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi {

struct MissionEntry;

class DailyMissionNotifController : public eng::Behaviour {
public:
    eng::SceneObject* notifPanel = nullptr;
    eng::Text* notifText = nullptr;
    float displayDuration = 3.0f;
    float slideInDuration = 0.45f;
    float slideOutDuration = 0.35f;
    float extraOffscreenOffset = 400.0f;
    eng::Ease easeIn = eng::Ease::OutBack;
    eng::Ease easeOut = eng::Ease::InBack;

    void onFirstFrame() override;
    void onDestroy() override;

    void OnMissionDone(const MissionEntry& m);
    float onScreenX() const { return _onScreenX; }
    float offScreenX() const { return _offScreenX; }

private:
    eng::Routine ShowNotifRoutine();
    void ShowAnimated();

    eng::RectTransform* _panelRect = nullptr;
    eng::FadeGroup* _group = nullptr;
    float _onScreenX = 0.0f;
    float _offScreenX = 0.0f;
    NoticeSlide _slide;
    eng::RoutineHandle _routine;
    MissionCompletedListener listener_;
};

}  // namespace taxi
