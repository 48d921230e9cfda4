// Listener registration with the world's audio system.
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

AudioListener::~AudioListener() {
    if (system_) system_->removeListener(this);
}

void AudioListener::onEnable() {
    if (!system_) system_ = &world().system<AudioSystem>();
    system_->addListener(this);
}

void AudioListener::onDisable() {
    // Only enabled listeners hold the system, so the system can tell them all when it goes away.
    if (system_) system_->removeListener(this);
    system_ = nullptr;
}

void AudioListener::onAppPause(bool paused) {
    if (system_) system_->setPaused(paused);
}

}  // namespace eng
