// Gives the scene its sound: engines, screech, horn and crashes on every car, the siren on the
// police car, voices on pedestrians, passengers and the player, and a limit on how many sources
// are heard at once (own car, sirens and the nearest first).
//   taxi::addAudio(ctx);  // after the templates, the player, the player's car and the spawners
#pragma once

namespace eng {
class SceneObject;
}

namespace taxi {

class CarEngineAudio;
class NPCVoiceAudio;
class PlayerVoiceAudio;
class PoliceSirenAudio;
struct InstallContext;

struct AudioObjects {
    PlayerVoiceAudio* playerVoice = nullptr;
    CarEngineAudio* playerCarEngine = nullptr;
    int carTemplates = 0;    // car templates (and spawned cars) given an engine sound
    int voiceTemplates = 0;  // figures given a voice
};

// The car's engine sound with the game's synthesized loops, screech, horn and crashes (kept when
// already there).
CarEngineAudio* fitCarEngineAudio(eng::SceneObject& car);
// The police car's siren, with the far wail and the crew's chase lines beside it.
PoliceSirenAudio* fitPoliceSirenAudio(eng::SceneObject& policeCar);
// A pedestrian's voice; passengers also get their pickup, arrival and refusal lines.
NPCVoiceAudio* fitNpcVoice(eng::SceneObject& figure, bool passenger);
PlayerVoiceAudio* fitPlayerVoice(eng::SceneObject& player);

AudioObjects addAudio(InstallContext& ctx);

}  // namespace taxi
