// Aiming and shooting on foot: the crosshair, the instant-ray shot with head and body damage, the
// fire cooldown, the alarm of pedestrians nearby and the shooting crime on each press of fire.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Ref.h"

namespace eng {
class Animator;
class AudioSource;
class Image;
class SceneObject;
struct RaycastHit;
}  // namespace eng

namespace taxi {

class PlayerMovement;
class ShotEffects;

class PlayerShooting : public eng::Behaviour {
public:
    eng::Ref<PlayerMovement> player;              // whose isAiming is followed
    eng::Ref<eng::SceneObject> bulletSpawnPoint;  // rays start here along its forward
    float fireRate = 0.5f;                        // s between shots
    eng::LayerMask aimLayerMask = eng::kAllLayers;
    float raycastDistance = 100.0f;
    float alertRadius = 15.0f;
    eng::Ref<eng::Animator> gun;  // the gun's animation
    eng::Ref<eng::SceneObject> crosshair;
    eng::Ref<eng::AudioSource> gunaudio;
    // The muzzle flash effect: activated and restarted for each shot.
    eng::Ref<eng::SceneObject> muzzleFlash;
    eng::Ref<eng::SceneObject> bloodEffect;  // template, optional
    eng::Ref<ShotEffects> shotEffects;       // tracer, sparks and marks of each shot, optional
    bool onpc = false;

    bool headshot = false;

    // What one aim ray found.
    enum class AimHit { Nothing, Npc, NpcHead, Other };

    void OnShootButtonDown();
    void OnShootButtonUp() { fireHeld_ = false; }
    // Fires once if aiming (no cooldown check; the callers keep the cooldown).
    void Shoot();

    // The target rules of one aim ray (public for tests).
    void ApplyTargetCheck(AimHit hit, eng::SceneObject* hitObject);
    bool targetDetected() const { return targetDetected_; }
    bool aiming() const { return aiming_; }
    float nextFireTime() const { return nextFireTime_; }
    int shotsFired() const { return shotsFired_; }

    void onFirstFrame() override;
    void onFrame() override;
    void onDisable() override;

private:
    AimHit castAim(eng::RaycastHit* out) const;
    void setCrosshairColor(const eng::Color& c);
    // Puts the crosshair over the point the shot would end at, as the main camera sees it.
    void placeCrosshair(const eng::Vec3& aimPoint);
    eng::Vec3 aimEnd(AimHit kind, const eng::RaycastHit& hit) const;
    void alarmPedestrians();

    bool aiming_ = false;
    float nextFireTime_ = 0.0f;
    eng::Ref<eng::Animator> animator_;
    bool targetDetected_ = false;
    eng::Ref<eng::Image> crosshairImage_;
    eng::Ref<eng::SceneObject> currentTarget_;
    bool fireHeld_ = false;
    bool mouseVolley_ = false;  // the held left button has fired (and been reported)
    int shotsFired_ = 0;
};

}  // namespace taxi
