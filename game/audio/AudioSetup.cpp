// The scene's sound install: behaviours on the templates and the objects already made.
#include "game/audio/AudioSetup.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/audio/AudioPriority.h"
#include "game/audio/CarEngineAudio.h"
#include "game/audio/GameSounds.h"
#include "game/audio/NPCVoiceAudio.h"
#include "game/audio/PlayerVoiceAudio.h"
#include "game/audio/PoliceChaseAudio.h"
#include "game/audio/PoliceSirenAudio.h"
#include "game/audio/VoiceClips.h"
#include "game/common/InstallContext.h"

namespace taxi {

// Puts sound behaviours on the cars and figures listed in the install context and fills their
// clips from the shared sound and voice tables. Each fit function returns a component that is
// already there untouched, so fitting an object twice neither doubles its sound nor overwrites its
// settings. addAudio sets the limit on audible sources, then fits cars, figures and the player,
// and reports what it handled.
CarEngineAudio* fitCarEngineAudio(eng::SceneObject& car) {
    if (auto* e = car.getComponent<CarEngineAudio>()) return e;
    const GameSounds& g = GameSounds::shared();
    auto* e = car.addComponent<CarEngineAudio>();
    e->idleClip = g.engineIdle;
    e->gasClip = g.engineGas;
    e->highRevClip = g.engineHighRev;
    e->brakeScreechClip = g.brakeScreech;
    e->hornClip = g.horn;
    e->crashClips = g.crashes;
    // Used for every car that is not the player's; CarEngineAudio switches to the own-car priority
    // itself when it finds a PlayerOwnedCar in its first frame.
    e->audioPriority = AudioPriority::kTraffic;
    return e;
}

PoliceSirenAudio* fitPoliceSirenAudio(eng::SceneObject& policeCar) {
    // The siren stands for the pair: a car that already has one returns here and gets no
    // PoliceChaseAudio either.
    if (auto* s = policeCar.getComponent<PoliceSirenAudio>()) return s;
    auto* s = policeCar.addComponent<PoliceSirenAudio>();
    s->sirenClip = GameSounds::shared().siren;
    // The near siren is the one above; this adds what is heard from blocks away and the shouts.
    auto* chase = policeCar.addComponent<PoliceChaseAudio>();
    chase->sirenFarClip = GameSounds::shared().sirenFar;
    chase->sirenVolume = 0.6f;
    chase->chaseVoiceLines = VoiceClips::shared().lines(VoiceRole::PoliceChase);
    return s;
}

NPCVoiceAudio* fitNpcVoice(eng::SceneObject& figure, bool passenger) {
    // The passenger flag counts only at the first fit. A figure that already has a voice keeps its
    // lines, whatever is passed later.
    if (auto* v = figure.getComponent<NPCVoiceAudio>()) return v;
    const VoiceClips& clips = VoiceClips::shared();
    auto* v = figure.addComponent<NPCVoiceAudio>();
    v->ambientLines = clips.lines(VoiceRole::PedestrianAmbient);
    v->reactionLines = clips.lines(VoiceRole::PedestrianReaction);
    if (passenger) {
        v->pickupLines = clips.lines(VoiceRole::PassengerPickup);
        v->arrivalLines = clips.lines(VoiceRole::PassengerArrival);
        v->refusalLines = clips.lines(VoiceRole::PassengerRefusal);
    }
    return v;
}

PlayerVoiceAudio* fitPlayerVoice(eng::SceneObject& player) {
    if (auto* v = player.getComponent<PlayerVoiceAudio>()) return v;
    const VoiceClips& c = VoiceClips::shared();
    auto* v = player.addComponent<PlayerVoiceAudio>();
    v->enterCarLines = c.lines(VoiceRole::PlayerEnterCar);
    v->exitCarLines = c.lines(VoiceRole::PlayerExitCar);
    v->passengerPickupLines = c.lines(VoiceRole::PlayerPassengerPickup);
    v->passengerDeliverLines = c.lines(VoiceRole::PlayerPassengerDeliver);
    v->conversationEndLines = c.lines(VoiceRole::PlayerConversationEnd);
    v->policeSpottedLines = c.lines(VoiceRole::PlayerPoliceSpotted);
    v->crimeLines = c.lines(VoiceRole::PlayerCrime);
    v->chaseLines = c.lines(VoiceRole::PlayerChase);
    v->crashLines = c.lines(VoiceRole::PlayerCrash);
    v->arrestLines = c.lines(VoiceRole::PlayerArrest);
    return v;
}

// Expects the templates, player and player's car to be in ctx already, since it only visits what
// is listed there at the time of the call.
AudioObjects addAudio(InstallContext& ctx) {
    AudioObjects out;
    ctx.scene.world().system<eng::AudioSystem>().setAudibleLimit(AudioPriority::kGameAudibleLimit);
    // Null bodies are skipped and not counted. A body that already had an engine sound is counted
    // again, so the total is of bodies handled, not of components added.
    auto car = [&](eng::SceneObject* body) {
        if (!body) return;
        fitCarEngineAudio(*body);
        ++out.carTemplates;
    };
    for (const CarTemplate& t : ctx.trafficCars) car(t.body);
    for (const CarTemplate& t : ctx.garageCars) car(t.body);
    car(ctx.policeCar.body);
    // The police car gets its siren on top of the ordinary engine sound fitted just above.
    if (ctx.policeCar.body) fitPoliceSirenAudio(*ctx.policeCar.body);
    if (ctx.playerCar) {
        // Kept in the result so that the caller can reach the player's engine sound without
        // searching for it.
        out.playerCarEngine = fitCarEngineAudio(*ctx.playerCar);
        ++out.carTemplates;
    }
    auto voice = [&](eng::SceneObject* figure, bool passenger) {
        if (!figure) return;
        fitNpcVoice(*figure, passenger);
        ++out.voiceTemplates;
    };
    for (eng::SceneObject* p : ctx.pedestrians) voice(p, false);
    for (eng::SceneObject* w : ctx.walkers) voice(w, false);
    for (eng::SceneObject* p : ctx.passengers) voice(p, true);
    if (ctx.player) out.playerVoice = fitPlayerVoice(*ctx.player);
    return out;
}

}  // namespace taxi
