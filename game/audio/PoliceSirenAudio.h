// A police car's siren: a looping wail that fades in while its driver chases and out otherwise.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class AudioSource;
}

namespace taxi {

class PoliceSirenAudio : public eng::Behaviour {
public:
    eng::AudioClipPtr sirenClip;
    float sirenVolume = 0.85f;
    float fadeSpeed = 3.0f;  // volume change per second

    PoliceSirenAudio() = default;
    PoliceSirenAudio(const PoliceSirenAudio& o)
        : eng::Behaviour(o), sirenClip(o.sirenClip), sirenVolume(o.sirenVolume), fadeSpeed(o.fadeSpeed) {}

    eng::AudioSource* source() const { return _source.get(); }
    float volume() const;

    void onFirstFrame() override;
    void onFrame() override;

private:
    eng::Ref<eng::AudioSource> _source;
};

}  // namespace taxi
