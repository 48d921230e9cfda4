// The ears of the world: put one on the active camera. The most recently enabled listener is the
// one that hears; it also holds all sound while the application is in the background.
#pragma once

#include "engine/scene/Behaviour.h"

namespace eng {

class AudioSystem;

class AudioListener : public Behaviour {
public:
    AudioListener() = default;
    AudioListener(const AudioListener& o) : Behaviour(o) {}
    ~AudioListener() override;

    void onEnable() override;
    void onDisable() override;
    void onAppPause(bool paused) override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
};

}  // namespace eng
