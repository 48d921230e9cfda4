// What a pedestrian needs of the voice on its own object (NPCVoiceAudio derives from this): a
// reaction line when it is hurt or hears a shot. A figure without a voice simply stays silent.
#pragma once

#include "engine/scene/Behaviour.h"

namespace taxi {

class NpcVoiceLink : public eng::Behaviour {
public:
    virtual void PlayReaction() = 0;
};

}  // namespace taxi
