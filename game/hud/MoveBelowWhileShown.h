// Keeps an element of the city's interface clear of a panel that shares its place: while the panel
// is shown the element eases down by `shift` units, and back up when the panel has gone. The wanted
// stars and escape timer use it to make room for the ride panel, both at the top middle.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class RectTransform;
}

namespace taxi {

class MoveBelowWhileShown : public eng::Behaviour {
public:
    eng::Ref<eng::SceneObject> panel;  // the panel with the first claim on the place
    float shift = 0;                   // units down while it is shown
    float speed = 8;                   // share of the way covered a second

    // Where the element stands for its resting height: shifted down while the panel is up.
    static float TargetY(float restY, float shift, bool panelShown) {
        return panelShown ? restY - shift : restY;
    }

    void onCreate() override;
    void onEnable() override;
    void onAfterFrame() override;

private:
    float restY_ = 0;
    bool panelShown() const;
};

}  // namespace taxi
