// The player's voice lines that player control plays (PlayerVoiceAudio derives from this); found
// by component type on the player object.
#pragma once

#include "engine/scene/Behaviour.h"

namespace taxi {

class PlayerVoiceLink : public eng::Behaviour {
public:
    virtual void PlayCrashVoice() = 0;
    virtual void PlayEnterCarVoice() = 0;
    virtual void PlayExitCarVoice() = 0;
    // When the police arrest the player.
    virtual void PlayArrestVoice() {}
};

}  // namespace taxi
