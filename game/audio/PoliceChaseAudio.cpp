// Near/far siren cross-fade and the crew's chase lines.
#include "game/audio/PoliceChaseAudio.h"

#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/MathUtil.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/audio/AudioPriority.h"
#include "game/audio/AudioRandom.h"
#include "game/common/PoliceChaseLink.h"

namespace taxi {

// Turns the chase state and the distance to the player into volumes for two looping sirens and
// into a timer for the crew's lines. The first frame creates a child source for each siren clip
// that is set and starts it silent, so onFrame needs to move only volumes when a chase begins or
// ends. The voice has a source and timer of its own. Copies take the settings and build their own
// sources.
PoliceChaseAudio::PoliceChaseAudio(const PoliceChaseAudio& o)
    : eng::Behaviour(o),
      sirenNearClip(o.sirenNearClip),
      sirenFarClip(o.sirenFarClip),
      sirenNearDistance(o.sirenNearDistance),
      sirenFarDistance(o.sirenFarDistance),
      sirenVolume(o.sirenVolume),
      sirenFadeSpeed(o.sirenFadeSpeed),
      chaseVoiceLines(o.chaseVoiceLines),
      voiceLineMinInterval(o.voiceLineMinInterval),
      voiceLineMaxInterval(o.voiceLineMaxInterval),
      voiceLineMaxDistance(o.voiceLineMaxDistance),
      voiceLineVolume(o.voiceLineVolume) {}

eng::AudioSource* PoliceChaseAudio::makeSource(const char* name, const eng::AudioClipPtr& clip, bool loop) {
    eng::SceneObject* child = object().scene().createObject(name, &object());
    auto* s = child->addComponent<eng::AudioSource>();
    s->clip = clip;
    s->loop = loop;
    s->playOnStart = false;
    s->spatialBlend = 1.0f;
    s->minDistance = 8.0f;
    s->maxDistance = 150.0f;  // the far wail carries over blocks
    // Here loop also tells siren from voice: sirens start silent because onFrame fades them up
    // from zero, and they alone get Doppler.
    s->volume = loop ? 0.0f : voiceLineVolume;
    s->dopplerLevel = loop ? 1.0f : 0.0f;
    s->priority = AudioPriority::kSiren;
    return s;
}

eng::SceneObject* PoliceChaseAudio::player() {
    if (!_player.get()) _player = world().findWithTag("Player");
    return _player.get();
}

void PoliceChaseAudio::onFirstFrame() {
    if (sirenNearClip) _near = makeSource("Siren_Near", sirenNearClip, true);
    if (sirenFarClip) _far = makeSource("Siren_Far", sirenFarClip, true);
    for (eng::AudioSource* s : {_near.get(), _far.get()})
        if (s) s->play();
    eng::AudioClipPtr first = chaseVoiceLines.empty() ? nullptr : chaseVoiceLines.front();
    if (first) {
        eng::AudioSource* v = makeSource("Police_VoiceLines", first, false);
        // Lines start within 30 metres by default but carry to 40, so one begun at the edge is not
        // lost as soon as the player pulls away.
        v->maxDistance = voiceLineMaxDistance + 10.0f;
        v->priority = AudioPriority::kVoice;
        _voice = v;
    }
    _voiceTimer = AudioRandom::of(world()).range(voiceLineMinInterval, voiceLineMaxInterval);
}

void PoliceChaseAudio::onFrame() {
    const float dt = time().deltaTime;
    const auto* driver = object().getComponent<PoliceChaseLink>();
    // A car without a driver component counts as not chasing, so its sirens fade out.
    const bool chasing = driver && driver->IsChasing();
    eng::SceneObject* p = player();
    // Infinity stands for no player: the near weight becomes 0 and a chasing car is heard through
    // the far siren alone.
    float d = std::numeric_limits<float>::infinity();
    if (p) {
        eng::Vec3 off = p->position() - object().position();
        // Height is left out, so a player on a bridge right above the car counts as close.
        d = std::sqrt(off.x * off.x + off.z * off.z);
    }

    // With the defaults, 37.5 metres gives 0.5 to each siren, 15 or less the near one only, 60 or
    // more the far one only. The two weights add up to 1.
    const float nearWeight =
        chasing ? eng::clamp01(1.0f - eng::invlerp(sirenNearDistance, sirenFarDistance, d)) : 0.0f;
    if (eng::AudioSource* s = _near.get())
        s->volume =
            eng::moveToward(s->volume, chasing ? sirenVolume * nearWeight : 0.0f, sirenFadeSpeed * dt);
    if (eng::AudioSource* s = _far.get())
        s->volume = eng::moveToward(s->volume, chasing ? sirenVolume * (1.0f - nearWeight) : 0.0f,
                                    sirenFadeSpeed * dt);

    eng::AudioSource* v = _voice.get();
    if (chaseVoiceLines.empty() || !v || !p) return;
    eng::Random& r = AudioRandom::of(world());
    // Redrawn in each frame without a chase, so a new chase starts with a full wait.
    if (!chasing) {
        _voiceTimer = r.range(voiceLineMinInterval, voiceLineMaxInterval);
        return;
    }
    // The timer pauses while the player is out of reach or a line is sounding, so the interval
    // runs from the end of a line.
    if (d > voiceLineMaxDistance || v->isPlaying()) return;
    _voiceTimer -= dt;
    if (_voiceTimer > 0.0f) return;
    if (eng::AudioClipPtr clip = pickVoiceLine(chaseVoiceLines, r)) v->playOneShot(clip, voiceLineVolume);
    _voiceTimer = r.range(voiceLineMinInterval, voiceLineMaxInterval);
}

}  // namespace taxi
