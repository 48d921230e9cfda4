// The keys and window events of the springing pause box, which itself only answers its buttons:
// Escape (the back key) opens it, or closes it when open, and leaving the window or the app going
// to the background opens it.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace taxi {

class PauseMenuController;

class PauseMenuKeys : public eng::Behaviour {
public:
    eng::Ref<PauseMenuController> controller;

    void onFrame() override;
    void onAppPause(bool paused) override;
};

}  // namespace taxi
