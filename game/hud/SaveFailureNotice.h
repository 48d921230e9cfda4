// Tells the player on screen when the game could not be saved (read-only or full disk): a short
// Persian line for a few seconds, besides the log line the save store writes.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace taxi {

class SaveManager;

class SaveFailureNotice : public eng::Behaviour {
public:
    float showSeconds = 4.0f;  // real time, so a paused game shows it too
    eng::Ref<eng::SceneObject> panel;

    void Show();
    bool showing() const { return left_ > 0.0f; }

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    eng::Ref<SaveManager> store_;
    eng::EventId subscription_ = 0;
    float left_ = 0.0f;
};

}  // namespace taxi
