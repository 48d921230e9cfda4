// The in-game notice of a completed daily mission, on a small panel it builds itself under its own
// interface object: slides in from the right, rests 3 s and slides out; a newer notice replaces an
// older one. Hears the mission manager (waiting up to 5 s for it to appear).
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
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

class DailyMissionNotif : public eng::Behaviour {
public:
    float displayDuration = 3.0f;
    float slideInDuration = 0.45f;
    float slideOutDuration = 0.35f;
    float onScreenX = 501.0f;
    float offScreenX = 790.0f;
    float positionY = 90.0f;
    eng::Ease easeIn = eng::Ease::OutBack;
    eng::Ease easeOut = eng::Ease::InBack;

    // The shaped line of a completed mission.
    static std::string NoticeLine(const std::string& title);

    void onFirstFrame() override;
    void onDestroy() override;

    void OnMissionDone(const MissionEntry& m);
    eng::RectTransform* root() const { return _rootRect; }
    eng::Text* text() const { return _text; }
    eng::FadeGroup* group() const { return _group; }

private:
    void CreateUI();
    void ShowNotif();

    eng::SceneObject* _root = nullptr;
    eng::RectTransform* _rootRect = nullptr;
    eng::Text* _text = nullptr;
    eng::FadeGroup* _group = nullptr;
    NoticeSlide _slide;
    MissionCompletedListener listener_;
};

}  // namespace taxi
