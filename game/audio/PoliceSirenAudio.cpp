// Siren fade driven by the driver's chase state.
#include "game/audio/PoliceSirenAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/MathUtil.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioPriority.h"
#include "game/common/PoliceChaseLink.h"

namespace taxi {

float PoliceSirenAudio::volume() const {
    eng::AudioSource* s = _source.get();
    return s ? s->volume : 0.0f;
}

void PoliceSirenAudio::onFirstFrame() {
    auto* s = object().addComponent<eng::AudioSource>();
    s->clip = sirenClip;
    s->loop = true;
    s->playOnStart = false;
    s->spatialBlend = 1.0f;
    s->minDistance = 8.0f;
    s->maxDistance = 60.0f;
    s->volume = 0.0f;
    s->dopplerLevel = 1.0f;
    s->priority = AudioPriority::kSiren;
    _source = s;
    if (sirenClip) s->play();
}

void PoliceSirenAudio::onFrame() {
    eng::AudioSource* s = _source.get();
    // Looked up each frame: the driver may be removed from the car (a theft) before the car goes.
    const auto* driver = object().getComponent<PoliceChaseLink>();
    if (!s || !driver || !sirenClip) return;
    const float target = driver->IsChasing() ? sirenVolume : 0.0f;
    s->volume = eng::moveToward(s->volume, target, fadeSpeed * time().deltaTime);
}

}  // namespace taxi
