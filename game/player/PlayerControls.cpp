// Layout of the player's touch controls and their bindings.
#include "game/player/PlayerControls.h"

#include <memory>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/common/Fa.h"
#include "game/common/UiBuild.h"
#include "game/player/CarStuckUI.h"
#include "game/player/EnterCar.h"
#include "game/player/ExitButton.h"
#include "game/player/MobileBrakeButton.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerShooting.h"

namespace taxi {

using eng::Color;
using eng::RectTransform;
using eng::SceneObject;
using eng::Vec2;

namespace {

const Color kButton = UiBuild::kButtonColor;
const Color kAccent{0.98f, 0.76f, 0.12f, 0.92f};

}  // namespace

// Builds the objects and returns handles to them; game actions are attached later in bind(),
// except for brake, exit and teleport, which have their own components. EnterCar finds several of
// these objects by name, so renaming one here breaks that lookup.
PlayerControls PlayerControls::build(UiBuild& ui, SceneObject* canvas, SceneObject* mc) {
    PlayerControls h;
    const auto fa = [](const char* persian) { return Fa::faConvert(persian); };

    // --- on foot ---
    SceneObject* foot = &ui.fill(mc, "foot")->object();
    h.footControls = foot;
    {
        RectTransform* bg = ui.element(foot, "Joystick", {0, 0}, {240, 240}, {300, 300});
        auto* bgi = bg->object().addComponent<eng::Image>();
        bgi->color = {0.1f, 0.12f, 0.18f, 0.45f};
        RectTransform* handle = ui.element(&bg->object(), "Handle", {0.5f, 0.5f}, {0, 0}, {120, 120});
        auto* hi = handle->object().addComponent<eng::Image>();
        hi->color = {0.95f, 0.95f, 0.95f, 0.7f};
        // The handle lies on top of the background, which carries the Joystick; taking no touches
        // itself, it lets them through to it.
        hi->raycastTarget = false;
        auto* js = bg->object().addComponent<eng::Joystick>();
        js->background = bg;
        js->handle = handle;
        js->deadZone = 0.08f;
        h.joystick = js;
    }
    h.fire = ui.button(foot, "fire", {1, 0}, {-190, 210}, {190, 190}, fa("شلیک"),
                       Color{0.65f, 0.12f, 0.10f, 0.8f});
    h.aim = ui.button(foot, "aim", {1, 0}, {-400, 150}, {150, 150}, fa("نشانه"));
    h.sprint = ui.button(foot, "sprint", {1, 0}, {-190, 430}, {150, 150}, fa("دویدن"));

    // --- driving (hidden until the player sits in a car) ---
    SceneObject* drive = &ui.fill(mc, "drive")->object();
    h.driveControls = drive;
    h.left = ui.button(drive, "left", {0, 0}, {130, 150}, {200, 200}, fa("◀"), kButton, 60);
    h.right = ui.button(drive, "right", {0, 0}, {360, 150}, {200, 200}, fa("▶"), kButton, 60);
    h.gas =
        ui.button(drive, "gas", {1, 0}, {-150, 190}, {180, 260}, fa("گاز"), Color{0.12f, 0.45f, 0.20f, 0.8f});
    h.brake = ui.button(drive, "brake", {1, 0}, {-360, 150}, {180, 180}, fa("ترمز"),
                        Color{0.60f, 0.14f, 0.12f, 0.8f});
    // EnterCar looks for this button under "mobileControls/drive/reverse", so its name and its
    // place below "drive" both matter.
    h.reverse = ui.button(drive, "reverse", {1, 0}, {-360, 390}, {180, 150}, fa("دنده عقب"), kButton, 30);
    // The brake works through pointer events on this component, which is why bind() has no entry
    // for it.
    h.brake->object().addComponent<MobileBrakeButton>();
    h.exit = ui.button(drive, "exit", {1, 1}, {-150, -270}, {220, 150}, fa("پیاده شو"));
    h.exit->object().addComponent<ExitButton>();
    drive->setActive(false);

    // --- shared ---
    h.carButton = &ui.button(mc, "car", {1, 0.5f}, {-150, 40}, {220, 150}, fa("سوار شو"), kAccent)->object();
    // EnterCar finds it under the name "car" and shows it only while a vehicle is in reach.
    h.carButton->setActive(false);
    h.findPassengerBtn =
        ui.button(mc, "FindPassengerBtn", {1, 1}, {-150, -100}, {220, 150}, fa("مسافر"), kAccent);
    h.teleportButton = ui.button(mc, "TeleportBtn", {0.5f, 1}, {0, -260}, {420, 150}, fa("برگرد به جاده"),
                                 Color{0.85f, 0.35f, 0.1f, 0.9f});
    // Starts hidden; CarStuckUI, added below, receives it and decides when it appears.
    h.teleportButton->object().setActive(false);

    // Crosshair in the middle, shown while aiming.
    {
        RectTransform* ch = ui.element(canvas, "Crosshair", {0.5f, 0.5f}, {0, 0}, {44, 44});
        auto* dot = ch->object().addComponent<eng::Image>();
        // Fully transparent: this image only carries the arms, which form the visible cross.
        dot->color = {1, 1, 1, 0.0f};
        dot->raycastTarget = false;
        for (int k = 0; k < 4; ++k) {
            // Arms 0 and 1 are the upright ones, 2 and 3 the level ones. Centred 15 from the
            // middle and 14 long, each spans 8 to 22: a gap of 16 stays open in the centre and the
            // tips reach the edge of the 44 box.
            Vec2 p = k == 0 ? Vec2{0, 15} : k == 1 ? Vec2{0, -15} : k == 2 ? Vec2{15, 0} : Vec2{-15, 0};
            Vec2 s = k < 2 ? Vec2{4, 14} : Vec2{14, 4};
            auto* arm =
                ui.element(&ch->object(), "Arm", {0.5f, 0.5f}, p, s)->object().addComponent<eng::Image>();
            arm->color = Color::white();
            // The crosshair sits mid-screen and must not swallow touches meant for what lies
            // beneath.
            arm->raycastTarget = false;
        }
        h.crosshair = &ch->object();
        h.crosshair->setActive(false);
    }

    // The stuck car's teleport button is looked after by its own component.
    auto* stuck = mc->addComponent<CarStuckUI>();
    stuck->teleportButton = h.teleportButton;
    return h;
}

// Handlers are added, not replaced, so call this once per set of controls: bound twice, one tap
// would run ToggleSprint two times. Each target is checked when its handler runs, so a null or
// vanished one makes the button do nothing.
void PlayerControls::bind(EnterCar* enter, PlayerMovement* movement, PlayerShooting* shooting) const {
    eng::Ref<EnterCar> e(enter);
    eng::Ref<PlayerMovement> m(movement);
    eng::Ref<PlayerShooting> sh(shooting);
    // Makes a handler from an EnterCar method. The method pointer is copied into the inner lambda,
    // since the parameter f is gone by the time a button is pressed.
    auto onE = [e](void (EnterCar::*f)()) {
        return [e, f] {
            if (EnterCar* p = e.get()) (p->*f)();
        };
    };
    if (gas) {
        gas->onPress.add(onE(&EnterCar::AccelerateCar));
        gas->onRelease.add(onE(&EnterCar::IdleCar));
    }
    if (reverse) {
        // The car entry replaces these with its own pair when it starts; the same actions anyway.
        reverse->onPress.add(onE(&EnterCar::ReverseCar));
        reverse->onRelease.add(onE(&EnterCar::IdleCar));
    }
    if (left) {
        left->onPress.add(onE(&EnterCar::SteerLeft));
        left->onRelease.add(onE(&EnterCar::ResetSteer));
    }
    if (right) {
        right->onPress.add(onE(&EnterCar::SteerRight));
        right->onRelease.add(onE(&EnterCar::ResetSteer));
    }
    // CheckCar enters or leaves depending on the present state.
    if (carButton)
        if (auto* b = carButton->getComponent<eng::Button>()) b->onClick.add(onE(&EnterCar::CheckCar));
    if (aim)
        aim->onClick.add([m] {
            if (PlayerMovement* p = m.get()) p->Aim();
        });
    if (sprint)
        sprint->onClick.add([m] {
            if (PlayerMovement* p = m.get()) p->ToggleSprint();
        });
    if (fire) {
        // Fire aims too while it is held (when the player was not aiming already), so one press
        // both raises the gun and shoots where the crosshair shows; letting go lowers it again.
        auto aimedByFire = std::make_shared<bool>(false);
        // Press and release are separate handlers, so they share the flag through a shared_ptr,
        // which keeps it alive after bind() returns.
        fire->onPress.add([sh, m, aimedByFire] {
            PlayerMovement* pm = m.get();
            // Movement is disabled while driving, so fire does not raise the aim then. An aim
            // already held is left unmarked and outlasts the release.
            if (pm && !pm->isAiming && pm->isActiveAndEnabled()) {
                // Aiming comes before the shot, so the gun is already raised when shooting starts.
                pm->SetAim(true);
                *aimedByFire = true;
            }
            if (PlayerShooting* p = sh.get()) p->OnShootButtonDown();
        });
        fire->onRelease.add([sh, m, aimedByFire] {
            // Shooting stops before the aim is lowered, and also when this press did not start the
            // aim.
            if (PlayerShooting* p = sh.get()) p->OnShootButtonUp();
            if (!*aimedByFire) return;
            *aimedByFire = false;
            // Checked again because the aim may have ended while fire was held, for example by
            // entering a car.
            if (PlayerMovement* pm = m.get(); pm && pm->isAiming) pm->SetAim(false);
        });
    }
}

}  // namespace taxi
