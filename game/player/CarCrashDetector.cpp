// Crash counting with a cooldown, and the police-ramming crime.
#include "game/player/CarCrashDetector.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/common/GameLayers.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerVoiceLink.h"
#include "game/signals/GameSignals.h"

namespace taxi {

// Turns a car's collisions into a crash count, a crash voice and a report of police ramming.
// onCollisionBegin reduces a contact to speed, tag, layer and time, and HandleCollision drops weak
// hits and those within the cooldown. A police hit is considered only for a collision that was
// counted, and must then pass its own force, cooldown and layer tests.
void CarCrashDetector::onFirstFrame() {
    if (auto* pm = world().findObjectOfType<PlayerMovement>())
        voice_ = pm->object().getComponent<PlayerVoiceLink>();
}

void CarCrashDetector::onCollisionBegin(const eng::Collision& c) {
    eng::SceneObject* other = c.object();
    if (!other) return;
    int layer = other->layer;
    // A police car's body or any of its parts on the police layer counts.
    if (c.collider && c.collider->object().layer != layer &&
        c.collider->object().layer == eng::Layers::nameToLayer(policeLayerName))
        layer = c.collider->object().layer;
    HandleCollision(c.relativeVelocity.length(), other->tag, layer, time().time);
}

void CarCrashDetector::HandleCollision(float relativeSpeed, const std::string& otherTag, int otherLayer,
                                       float now) {
    if (relativeSpeed < minCrashForce) return;
    // Measured from the last counted crash: with 0.5 s, hits at 10.0, 10.3 and 10.6 count as two.
    if (now - lastCrashTime_ < crashCooldown) return;
    lastCrashTime_ = now;
    crashCount += 1;
    if (otherTag == "Car")
        if (PlayerVoiceLink* v = voice_.get()) v->PlayCrashVoice();
    tryPoliceHit(relativeSpeed, otherLayer, now);
}

void CarCrashDetector::tryPoliceHit(float relativeSpeed, int otherLayer, float now) {
    GameSignals& signals = GameSignals::of(world());
    if (!signals.wantedSystemListening()) return;
    if (relativeSpeed < minPoliceHitForce) return;
    if (now - lastPoliceHitTime_ < policeHitCooldown) return;
    int police = eng::Layers::nameToLayer(policeLayerName);
    if (police < 0 || otherLayer != police) return;
    // Stamped only after each test has passed, so hitting something else does not hold back a
    // later police report.
    lastPoliceHitTime_ = now;
    signals.policeRammed.invoke(policeHitWantedStars);
}

}  // namespace taxi
