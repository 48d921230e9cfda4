// The player and the player's car in a scene.
#include "game/player/PlayerSetup.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/GameSounds.h"
#include "game/common/GameLayers.h"
#include "game/common/InstallContext.h"
#include "game/common/UiBuild.h"
#include "game/player/CarCrashDetector.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/player/PlayerShooting.h"
#include "game/player/ShotEffects.h"

namespace taxi {

using eng::Quat;
using eng::SceneObject;
using eng::Vec3;

namespace {

// The touch controls go under the canvas's "mobileControls", made here when the canvas has none.
PlayerControls buildControls(InstallContext& ctx) {
    UiBuild ui(ctx.scene);
    SceneObject* canvas = ctx.hudCanvas;
    // Without a canvas the controls come back with null pointers, and addPlayer carries on
    // building the player with them.
    if (!canvas) return {};
    SceneObject* mc = canvas->find("mobileControls");
    if (!mc) mc = &ui.fill(canvas, "mobileControls")->object();
    return PlayerControls::build(ui, canvas, mc);
}

// An unlit material with its own emission, so its look does not depend on the scene's lights. The
// fields are set first and markChanged is called last, to cover them both.
eng::MaterialPtr glow(const eng::Color& c, const eng::Color& emission) {
    auto m = eng::makeMaterial(c);
    m->emission = emission;
    m->unlit = true;
    m->markChanged();
    return m;
}

// The flash at the muzzle: a bright star of two crossed blades and a short-lived light, off until
// a shot switches it on.
SceneObject* muzzleFlash(eng::Scene& s, SceneObject* muzzle) {
    // Parented to the muzzle so it follows the gun, and shifted 0.08 along the muzzle's forward
    // axis, the direction in which PlayerShooting casts its rays.
    SceneObject* f = s.createObject("MuzzleFlash", muzzle);
    f->setLocalPosition({0, 0, 0.08f});
    auto mat = glow({1.0f, 0.85f, 0.4f, 1}, {2.2f, 1.6f, 0.5f, 1});
    // One box is 0.16 wide and 0.03 high, the blade below is 0.03 wide and 0.16 high. Seen along
    // the barrel they form a plus sign, and they share one material.
    f->addComponent<eng::MeshRenderer>(eng::makeMesh(eng::Mesh::box({0.16f, 0.03f, 0.22f})), mat);
    SceneObject* blade = s.createObject("Blade", f);
    blade->addComponent<eng::MeshRenderer>(eng::makeMesh(eng::Mesh::box({0.03f, 0.16f, 0.22f})), mat);
    auto* light = f->addComponent<eng::Light>(eng::LightType::Point);
    light->color = {1.0f, 0.8f, 0.45f, 1};
    light->intensity = 3.0f;
    light->range = 6.0f;
    f->addComponent<FlashBurst>()->duration = 0.05f;
    // Starts inactive; PlayerShooting::Shoot switches it off and on again, which restarts the
    // burst even when the last one is still showing.
    f->setActive(false);
    return f;
}

// What a hit on a person leaves for a moment: a dark red splash.
SceneObject* bloodTemplate(eng::Scene& s) {
    // The box is thin along z (0.04), and Shoot turns the copy's z axis to the hit normal, so the
    // splash lies flat against the surface. Shoot places copies of this template and destroys them
    // after half a second.
    SceneObject* b = s.createObject("BloodEffect");
    b->addComponent<eng::MeshRenderer>(eng::makeMesh(eng::Mesh::box({0.22f, 0.22f, 0.04f})),
                                       glow({0.55f, 0.02f, 0.02f, 1}, {0.25f, 0.0f, 0.0f, 1}));
    b->markAsTemplate();
    return b;
}

// Reads bulletSpawnPoint, so addPlayer must set that first. A figure without a muzzle gets no
// flash and one without "Gun" gets no shot sound, while the blood template and shot effects are
// set up in either case.
void arm(eng::Scene& s, SceneObject* player, PlayerShooting* shoot) {
    SceneObject* muzzle = shoot->bulletSpawnPoint.get();
    if (muzzle) shoot->muzzleFlash = muzzleFlash(s, muzzle);
    SceneObject* gun = player->findDeep("Gun");
    if (gun) {
        auto* shot = gun->addComponent<eng::AudioSource>();
        shot->clip = GameSounds::shared().gunShot;
        shot->playOnStart = false;
        shot->spatialBlend = 0.0f;  // the player's own gun: heard the same on every camera
        shot->volume = 0.8f;
        shoot->gunaudio = shot;
    }
    shoot->bloodEffect = bloodTemplate(s);
    shoot->shotEffects = player->addComponent<ShotEffects>();
}

}  // namespace

// The order matters: the controls are built first because the components take pointers from them,
// and the buttons are bound last, when the behaviours exist. Without a figure the function logs an
// error and returns null pointers before touching the canvas.
PlayerObjects addPlayer(InstallContext& ctx) {
    PlayerObjects out;
    if (!ctx.playerFigure) {
        eng::log::error("addPlayer: no player figure to clone.");
        return out;
    }
    out.controls = buildControls(ctx);
    const PlayerControls& c = out.controls;

    SceneObject* p = ctx.scene.world().instantiate(*ctx.playerFigure);
    p->name = "Player";
    p->tag = "Player";
    // Without a foot spawn the clone stays where instantiate put it.
    if (SceneObject* spawn = ctx.playerFootSpawn)
        p->setPositionAndRotation(spawn->position(), spawn->rotation());

    auto* cap = p->addComponent<eng::CharacterCapsule>();
    cap->setRadius(0.35f);
    cap->setHeight(1.8f);
    // Half the height of 1.8, so the capsule runs from 0 to 1.8 above the object's origin and the
    // origin sits at the feet.
    cap->setCenter({0, 0.9f, 0});
    auto* move = p->addComponent<PlayerMovement>();
    move->cameraTransform = ctx.camera;
    move->joystick = c.joystick;
    // Mouse aiming is switched on here and mouse firing below, next to the touch controls;
    // keyboard and joystick input are summed in PlayerMovement.
    move->onpc = true;
    auto* shoot = p->addComponent<PlayerShooting>();
    shoot->player = move;
    shoot->bulletSpawnPoint = p->findDeep("Muzzle");
    shoot->crosshair = c.crosshair;
    shoot->onpc = true;
    // Leaves out the player's own layer, so a ray from the muzzle cannot stop at the player's
    // body. The alarm sphere in alarmPedestrians uses the same mask.
    shoot->aimLayerMask =
        eng::kAllLayers & ~eng::layerBit(GameLayers::Player) & ~eng::layerBit(eng::Layers::IgnoreRaycast);
    arm(ctx.scene, p, shoot);
    auto* enter = p->addComponent<EnterCar>();
    enter->gun = p->findDeep("Gun");
    enter->OnfootControls = c.footControls;
    enter->driveControls = c.driveControls;
    enter->carButton = c.carButton;
    enter->findPassengerBtn = c.findPassengerBtn;
    c.bind(enter, move, shoot);

    out.player = p;
    out.movement = move;
    out.shooting = shoot;
    out.enterCar = enter;
    // placePlayerAtStart reads this pointer and does nothing until it is set.
    ctx.player = p;
    return out;
}

// Returns null when there is no garage car or no car spawn, and ctx.playerCar then keeps its old
// value. The player and camera are placed in either case.
SceneObject* addPlayerCar(InstallContext& ctx) {
    SceneObject* tpl = ctx.garageCars.empty() ? nullptr : ctx.garageCars.front().body;
    SceneObject* car = nullptr;
    if (tpl && ctx.playerCarSpawn) {
        car = ctx.scene.world().instantiate(*tpl, ctx.playerCarSpawn->position(),
                                            ctx.playerCarSpawn->rotation());
        car->name = tpl->name;
        // The garage template may already carry these components, so each is added only when
        // missing, to avoid a second copy on the car.
        if (!car->getComponent<PlayerOwnedCar>()) car->addComponent<PlayerOwnedCar>();
        if (!car->getComponent<CarCrashDetector>()) car->addComponent<CarCrashDetector>();
        ctx.playerCar = car;
    }
    placePlayerAtStart(ctx);
    return car;
}

void placePlayerAtStart(InstallContext& ctx) {
    // The player faces the car's place, with the street ahead and the garage at the side; the camera
    // starts behind the player so the first frame already shows the street.
    SceneObject* p = ctx.player;
    if (!p) return;
    if (SceneObject* spot = ctx.playerCarSpawn) {
        Vec3 d = spot->position() - p->position();
        // The height difference is dropped so the player turns without tilting. If the spot is
        // within 1 cm horizontally (0.01 squared is 1e-4) there is no usable direction and the old
        // rotation stays.
        d.y = 0;
        if (d.sqrLength() > 1e-4f) p->setRotation(Quat::lookRotation(d.normalized()));
    }
    if (SceneObject* cam = ctx.camera) {
        // Must follow the turn above, since it uses the new forward. For a player at the origin
        // facing (0, 0, 1) the camera goes to (0, 2.2, -5) and looks at (0, 1.5, 0), slightly
        // downward.
        cam->setPosition(p->position() - p->forward() * 5.0f + Vec3{0, 2.2f, 0});
        cam->lookAt(p->position() + Vec3{0, 1.5f, 0});
    }
}

}  // namespace taxi
