// Aim rays, shots, damage and the shooting alarm.
#include "game/player/PlayerShooting.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/MathUtil.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/player/PlayerMovement.h"
#include "game/player/ReactivePedestrianLink.h"
#include "game/player/ShotEffects.h"
#include "game/signals/GameSignals.h"

namespace taxi {

void PlayerShooting::onFirstFrame() {
    animator_ = object().getComponentInChildren<eng::Animator>();
    if (auto* c = crosshair.get()) crosshairImage_ = c->getComponent<eng::Image>();
}

// Out is written only on a hit, so after Nothing the caller's RaycastHit keeps its initial values.
// The tags are read from the hit collider's own object, not its parents, so head and body need
// separately tagged colliders to be told apart.
PlayerShooting::AimHit PlayerShooting::castAim(eng::RaycastHit* out) const {
    eng::SceneObject* muzzle = bulletSpawnPoint.get();
    if (!muzzle) return AimHit::Nothing;
    eng::RaycastHit hit;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics ||
        !physics->raycast(muzzle->position(), muzzle->forward(), &hit, raycastDistance, aimLayerMask))
        return AimHit::Nothing;
    if (out) *out = hit;
    eng::SceneObject* o = hit.collider ? &hit.collider->object() : nullptr;
    if (o && o->compareTag("npc_head")) return AimHit::NpcHead;
    if (o && o->compareTag("npc")) return AimHit::Npc;
    return AimHit::Other;
}

void PlayerShooting::setCrosshairColor(const eng::Color& c) {
    if (auto* img = crosshairImage_.get()) img->color = c;
}

// Gives the tracer and the crosshair one common end point: the hit, or the point raycastDistance
// ahead when nothing was hit (100 by default). Without a muzzle it falls back to the player's
// position.
eng::Vec3 PlayerShooting::aimEnd(AimHit kind, const eng::RaycastHit& hit) const {
    if (kind != AimHit::Nothing) return hit.point;
    eng::SceneObject* muzzle = bulletSpawnPoint.get();
    return muzzle ? muzzle->position() + muzzle->forward() * raycastDistance : object().position();
}

void PlayerShooting::placeCrosshair(const eng::Vec3& aimPoint) {
    eng::SceneObject* c = crosshair.get();
    eng::Camera* cam = eng::Camera::main();
    auto* rt = c ? c->getComponent<eng::RectTransform>() : nullptr;
    auto* parent = c && c->parent() ? c->parent()->getComponent<eng::RectTransform>() : nullptr;
    if (!cam || !rt || !parent) return;
    eng::Vec3 v = cam->worldToViewportPoint(aimPoint);
    if (v.z <= 0.0f) return;  // behind the camera: keep the last place
    // The crosshair is anchored mid-parent; the viewport spans the parent (the canvas).
    const eng::Vec2 size = parent->size();
    // Turns viewport 0..1 into an offset from the middle: (0.75, 0.5) on a 1920 x 1080 parent
    // gives (480, 0). Clamping holds the crosshair at the parent's edge when the point is outside
    // the view.
    rt->anchoredPosition = {(eng::clamp01(v.x) - 0.5f) * size.x, (eng::clamp01(v.y) - 0.5f) * size.y};
}

// The target state is a latch: a ray on a person sets it, a ray that finds nothing clears it
// together with headshot. Shoot reads both when it deals damage.
void PlayerShooting::ApplyTargetCheck(AimHit hit, eng::SceneObject* hitObject) {
    switch (hit) {
        case AimHit::Npc:
        case AimHit::NpcHead:
            // Colour and target are set once on entering the state, not again on each frame the
            // ray stays on people.
            if (!targetDetected_) {
                currentTarget_ = hitObject;
                setCrosshairColor({1, 0, 0, 1});
                targetDetected_ = true;
            }
            if (hit == AimHit::NpcHead) headshot = true;
            break;
        case AimHit::Other:
            break;  // a wall keeps the last target state
        case AimHit::Nothing:
            if (targetDetected_) {
                headshot = false;
                setCrosshairColor({1, 1, 1, 1});
                targetDetected_ = false;
            }
            break;
    }
}

void PlayerShooting::onFrame() {
    const float now = time().time;
    PlayerMovement* pm = player.get();
    // Copied before anything below runs, because Shoot refuses to fire unless aiming_ is set.
    aiming_ = pm && pm->isAiming;
    if (auto* c = crosshair.get()) c->setActive(aiming_);

    auto* in = world().findSystem<eng::Input>();
    const bool mouseHeld = onpc && in && in->mouseButton(eng::MouseButton::Left);
    if (mouseHeld && aiming_) {
        // With fireRate 0.5 a shot at 2.0 s allows the next at 2.5 s. A click on the interface
        // does not fire.
        if (now >= nextFireTime_ && !eng::UiSystem::pointerOverInterface(world(), -1)) {
            Shoot();
            nextFireTime_ = now + fireRate;
            if (auto* g = gun.get()) g->play(g->currentState(0), 0, 0.0f);
            // The mouse shoots like the fire button, so a press that fires is the same crime.
            if (!mouseVolley_) GameSignals::of(world()).shotFired.invoke(object().position());
            mouseVolley_ = true;
        }
    }
    // Releasing the button ends the volley, so the next press that fires is reported again;
    // holding it reports one crime for many shots.
    if (!mouseHeld) mouseVolley_ = false;

    // Runs between the two ways of firing: a mouse shot above uses the target state left by an
    // earlier frame, a fire button shot below uses the one refreshed here.
    if (aiming_) {
        eng::RaycastHit hit;
        AimHit kind = castAim(&hit);
        ApplyTargetCheck(kind, kind == AimHit::Nothing || !hit.collider ? nullptr : &hit.collider->object());
        placeCrosshair(aimEnd(kind, hit));
    }

    // Shares nextFireTime_ with the mouse, so holding both does not raise the rate of fire.
    if (fireHeld_ && now >= nextFireTime_) {
        Shoot();
        nextFireTime_ = now + fireRate;
    }
}

void PlayerShooting::onDisable() {
    // Switched off while the player drives: the fire button is hidden with the on-foot panel, so
    // its release may never come, and the crosshair must not stay over the road.
    fireHeld_ = false;
    mouseVolley_ = false;
    aiming_ = false;
    if (auto* c = crosshair.get()) c->setActive(false);
}

// Only marks the button as held and reports the crime; the shot itself comes from onFrame, where
// the cooldown is checked.
void PlayerShooting::OnShootButtonDown() {
    fireHeld_ = true;
    // Every press is a crime, whether or not a shot follows.
    GameSignals::of(world()).shotFired.invoke(object().position());
}

void PlayerShooting::Shoot() {
    if (!aiming_) return;
    ++shotsFired_;
    if (auto* a = gunaudio.get()) a->play();
    if (auto* f = muzzleFlash.get()) {
        // Switching off first makes the activation count as a new one, so a flash that is still on
        // restarts.
        f->setActive(false);
        f->setActive(true);
    }
    eng::RaycastHit hit;
    AimHit kind = castAim(&hit);
    eng::SceneObject* muzzle = bulletSpawnPoint.get();
    if (auto* fx = shotEffects.get(); fx && muzzle)
        fx->Play(muzzle->position(), aimEnd(kind, hit), kind != AimHit::Nothing, hit.normal,
                 kind == AimHit::Other);
    // Damage needs both the latched target state and a person under this shot's own ray, so a wall
    // that keeps the latch set takes none.
    if (targetDetected_) {
        if ((kind == AimHit::Npc || kind == AimHit::NpcHead) && hit.collider) {
            // The collider may sit on a child such as the head, so the pedestrian is looked for up
            // the hierarchy.
            if (auto* ped = hit.collider->object().getComponentInParent<ReactivePedestrianLink>())
                ped->TakeDamage(headshot ? 10 : 1);
            if (auto* blood = bloodEffect.get()) {
                // A normal of almost zero length has no direction to face, so up is used instead.
                eng::Quat facing =
                    eng::Quat::lookRotation(hit.normal.sqrLength() > 1e-8f ? hit.normal : eng::Vec3::up());
                eng::SceneObject* b = world().instantiate(*blood, hit.point, facing);
                world().destroy(b, 0.5f);
            }
        }
    }
    alarmPedestrians();
}

// Works per collider, so a pedestrian with several colliders in range can be told more than once
// for one shot, with the same origin. Shoot calls this after dealing damage, whether or not the
// shot hit.
void PlayerShooting::alarmPedestrians() {
    const eng::Vec3 origin = object().position();
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return;
    for (eng::Collider* c : physics->overlapSphere(origin, alertRadius, aimLayerMask)) {
        auto* ped = c->object().getComponentInParent<ReactivePedestrianLink>();
        if (ped && !ped->IsDead()) ped->OnHeardShooting(origin);
    }
}

}  // namespace taxi
