// Layout of the in-game interface and its bindings to the player.
#include "game/world/GameplayHud.h"

#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/Fa.h"
#include "game/player/CarStuckUI.h"
#include "game/player/EnterCar.h"
#include "game/player/ExitButton.h"
#include "game/player/MobileBrakeButton.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerShooting.h"
#include "game/progress/GameManager.h"

namespace taxi {

using eng::Color;
using eng::RectTransform;
using eng::SceneObject;
using eng::Vec2;

namespace {

// Creates the whole in-game interface in code and connects it to the player. build makes the
// canvas and its controls through the Ui helpers and returns them in a HudObjects; bind later
// attaches the player's actions to those buttons, and refreshXP copies the saved progress into the
// experience bar. The on-foot and driving controls are separate groups under one parent, so each
// can be shown or hidden as a whole. build must come first, since the other two work on the
// objects it returns.
const Color kPanel{0.06f, 0.08f, 0.12f, 0.55f};
const Color kButton{0.10f, 0.12f, 0.18f, 0.72f};
const Color kAccent{0.98f, 0.76f, 0.12f, 0.92f};

// Helpers that exist only while build runs; they hold the scene by reference. They return the
// component rather than the object, so a caller reaches the object through object() to nest
// children in it.
struct Ui {
    eng::Scene& s;

    // An element anchored at a point of its parent (0..1 each way), offset in reference units.
    RectTransform* element(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
        SceneObject* o = s.createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        // Both anchors at one point pin the element there, so sizeDelta is its full size and does
        // not grow with the parent.
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    RectTransform* fill(SceneObject* parent, const std::string& name) {
        SceneObject* o = s.createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        rt->fillParent();
        return rt;
    }
    eng::Text* label(SceneObject* parent, const std::string& persian, float size, Color c = Color::white()) {
        RectTransform* rt = fill(parent, "Text");
        auto* t = rt->object().addComponent<eng::Text>();
        // Captions go through Fa::faConvert here, so callers pass plain Persian text. Texts set
        // directly, such as the XP numbers, skip this step.
        t->text = Fa::faConvert(persian);
        t->fontSize = size;
        t->alignment = eng::TextAnchor::MiddleCenter;
        t->color = c;
        // The caption covers its whole parent, so it must let touches through to the button
        // beneath.
        t->raycastTarget = false;
        return t;
    }
    // Image and Button sit on the same object, and the rim and caption are children that ignore
    // touches. The rim is 8 units narrower than the button, so a 200 wide button has a 192 wide
    // rim. An empty caption creates no text child.
    eng::Button* button(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        const std::string& persian, Color c = kButton, float fontSize = 34) {
        RectTransform* rt = element(parent, name, anchor, pos, size);
        auto* img = rt->object().addComponent<eng::Image>();
        img->color = c;
        auto* b = rt->object().addComponent<eng::Button>();
        // A light rim along the bottom, so a button reads as a key.
        RectTransform* rim = element(&rt->object(), "Rim", {0.5f, 0.0f}, {0, 4}, {size.x - 8, 6});
        auto* ri = rim->object().addComponent<eng::Image>();
        ri->color = {1, 1, 1, 0.25f};
        ri->raycastTarget = false;
        if (!persian.empty()) label(&rt->object(), persian, fontSize);
        return b;
    }
};

}  // namespace

HudObjects GameplayHud::build(eng::Scene& scene) {
    Ui ui{scene};
    HudObjects h;
    SceneObject* canvas = scene.createObject("Canvas");
    auto* c = canvas->addComponent<eng::Canvas>();
    // Positions and sizes in this function are in units of a 1920 x 1080 layout, with width and
    // height weighted equally when the screen has another shape.
    c->referenceResolution = {1920, 1080};
    c->matchWidthOrHeight = 0.5f;
    h.canvas = canvas;
    SceneObject* mc = &ui.fill(canvas, "mobileControls")->object();
    h.mobileControls = mc;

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
        // The handle lies on top of the background, which carries the Joystick, so it must not
        // catch the touch itself.
        hi->raycastTarget = false;
        auto* js = bg->object().addComponent<eng::Joystick>();
        js->background = bg;
        js->handle = handle;
        js->deadZone = 0.08f;
        h.joystick = js;
    }
    // Anchored to the bottom right corner, so a negative x counts inward: -190 is 190 units left
    // of the right edge.
    h.fire =
        ui.button(foot, "fire", {1, 0}, {-190, 210}, {190, 190}, "شلیک", Color{0.65f, 0.12f, 0.10f, 0.8f});
    h.aim = ui.button(foot, "aim", {1, 0}, {-400, 150}, {150, 150}, "نشانه");
    h.sprint = ui.button(foot, "sprint", {1, 0}, {-190, 420}, {150, 120}, "دویدن");

    // --- driving (hidden until the player sits in a car) ---
    SceneObject* drive = &ui.fill(mc, "drive")->object();
    h.driveControls = drive;
    h.left = ui.button(drive, "left", {0, 0}, {130, 150}, {200, 200}, "◀", kButton, 60);
    h.right = ui.button(drive, "right", {0, 0}, {360, 150}, {200, 200}, "▶", kButton, 60);
    h.gas = ui.button(drive, "gas", {1, 0}, {-150, 190}, {180, 260}, "گاز", Color{0.12f, 0.45f, 0.20f, 0.8f});
    h.brake =
        ui.button(drive, "brake", {1, 0}, {-360, 150}, {180, 180}, "ترمز", Color{0.60f, 0.14f, 0.12f, 0.8f});
    h.reverse = ui.button(drive, "reverse", {1, 0}, {-360, 360}, {180, 110}, "دنده عقب", kButton, 30);
    // The brake and exit buttons get their behaviour from components added here, which is why bind
    // does not touch them.
    h.brake->object().addComponent<MobileBrakeButton>();
    h.exit = ui.button(drive, "exit", {1, 1}, {-150, -230}, {220, 100}, "پیاده شو");
    h.exit->object().addComponent<ExitButton>();
    // Hides the whole driving group through its root; the buttons inside keep their own active
    // state and appear together when the root is shown.
    drive->setActive(false);

    // --- shared ---
    h.carButton = &ui.button(mc, "car", {1, 0.5f}, {-150, 40}, {220, 110}, "سوار شو", kAccent)->object();
    h.carButton->setActive(false);
    h.findPassengerBtn = ui.button(mc, "FindPassengerBtn", {1, 1}, {-150, -90}, {220, 100}, "مسافر", kAccent);
    h.teleportButton = ui.button(mc, "TeleportBtn", {0.5f, 1}, {0, -200}, {420, 110}, "برگرد به جاده",
                                 Color{0.85f, 0.35f, 0.1f, 0.9f});
    h.teleportButton->object().setActive(false);

    // Experience bar, top left: the bar, the "level" text on its left and the "XP" text over it.
    {
        RectTransform* bar = ui.element(mc, "XP-Slider", {0, 1}, {330, -70}, {460, 44});
        auto* bg = bar->object().addComponent<eng::Image>();
        bg->color = kPanel;
        RectTransform* fillArea = ui.fill(&bar->object(), "Fill Area");
        fillArea->anchorMin = {0, 0};
        fillArea->anchorMax = {1, 1};
        // The slider drives this inner rectangle, while Fill Area keeps the full size of the bar
        // around it.
        RectTransform* fill = ui.fill(&fillArea->object(), "Fill");
        auto* fi = fill->object().addComponent<eng::Image>();
        fi->color = {0.25f, 0.75f, 0.95f, 0.95f};
        fi->raycastTarget = false;
        auto* slider = bar->object().addComponent<eng::Slider>();
        slider->fillRect = fill;
        // The bar only displays progress, so the player cannot drag it.
        slider->interactable = false;
        slider->setValueWithoutNotify(0.0f);
        h.xpSlider = slider;
        // refreshXP finds this text and the "level" text by name. A renamed object would simply
        // stop updating, with no error.
        RectTransform* xp = ui.fill(&bar->object(), "XP");
        auto* xpt = xp->object().addComponent<eng::Text>();
        xpt->fontSize = 26;
        xpt->alignment = eng::TextAnchor::MiddleCenter;
        xpt->raycastTarget = false;
        RectTransform* badge = ui.element(&bar->object(), "LevelBadge", {0, 0.5f}, {-60, 0}, {110, 56});
        auto* bi = badge->object().addComponent<eng::Image>();
        bi->color = kAccent;
        bi->raycastTarget = false;
        // A child of the bar with the same position and size as the badge, made after it so that
        // the text lies over the coloured plate.
        RectTransform* lv = ui.element(&bar->object(), "level", {0, 0.5f}, {-60, 0}, {110, 56});
        auto* lvt = lv->object().addComponent<eng::Text>();
        lvt->fontSize = 28;
        lvt->bold = true;
        lvt->color = {0.1f, 0.1f, 0.1f, 1};
        lvt->alignment = eng::TextAnchor::MiddleCenter;
        lvt->raycastTarget = false;
    }

    // Crosshair in the middle, shown while aiming.
    {
        // The parent is the canvas, not mobileControls, so hiding the touch controls does not hide
        // the crosshair.
        RectTransform* ch = ui.element(canvas, "Crosshair", {0.5f, 0.5f}, {0, 0}, {44, 44});
        auto* dot = ch->object().addComponent<eng::Image>();
        // Zero alpha keeps the centre open; only the four arms made below are seen.
        dot->color = {1, 1, 1, 0.0f};
        dot->raycastTarget = false;
        for (int k = 0; k < 4; ++k) {
            // The order is up, down, right, left; the first two arms are upright and the others
            // lie flat. An arm's centre is 15 units out and half its length is 7, so it ends at
            // 22, half of the 44 unit element.
            Vec2 p = k == 0 ? Vec2{0, 15} : k == 1 ? Vec2{0, -15} : k == 2 ? Vec2{15, 0} : Vec2{-15, 0};
            Vec2 s = k < 2 ? Vec2{4, 14} : Vec2{14, 4};
            auto* arm =
                ui.element(&ch->object(), "Arm", {0.5f, 0.5f}, p, s)->object().addComponent<eng::Image>();
            arm->color = Color::white();
            arm->raycastTarget = false;
        }
        h.crosshair = &ch->object();
        h.crosshair->setActive(false);
    }

    // The stuck car's teleport button is looked after by its own component.
    auto* stuck = mc->addComponent<CarStuckUI>();
    // Handed over while the button is still hidden, so the component holds a reference and need
    // not search for it.
    stuck->teleportButton = h.teleportButton;
    // Fills the bar at once if progress is already loaded; otherwise it returns without effect and
    // the bar stays empty until a later call.
    refreshXP(h);
    return h;
}

// Callbacks hold engine references instead of raw pointers, so a button pressed after its target
// is gone, or bound to a null target, does nothing. Handlers are added and not removed here, so
// call this once for each interface.
void GameplayHud::bind(const HudObjects& h, EnterCar* enter, PlayerMovement* movement,
                       PlayerShooting* shooting) {
    eng::Ref<EnterCar> e(enter);
    eng::Ref<PlayerMovement> m(movement);
    eng::Ref<PlayerShooting> sh(shooting);
    // Turns an EnterCar method into a button callback. The reference and the method pointer are
    // captured by value, because the callback outlives this function.
    auto onE = [e](void (EnterCar::*f)()) {
        return [e, f] {
            if (EnterCar* p = e.get()) (p->*f)();
        };
    };
    if (h.gas) {
        h.gas->onPress.add(onE(&EnterCar::AccelerateCar));
        // Gas, reverse and steering act while held: pressing starts the action, and letting go
        // must undo it, or the car would keep driving or turning.
        h.gas->onRelease.add(onE(&EnterCar::IdleCar));
    }
    if (h.reverse) {
        // The car entry replaces these with its own pair when it starts; the same actions anyway.
        h.reverse->onPress.add(onE(&EnterCar::ReverseCar));
        h.reverse->onRelease.add(onE(&EnterCar::IdleCar));
    }
    if (h.left) {
        h.left->onPress.add(onE(&EnterCar::SteerLeft));
        h.left->onRelease.add(onE(&EnterCar::ResetSteer));
    }
    if (h.right) {
        h.right->onPress.add(onE(&EnterCar::SteerRight));
        h.right->onRelease.add(onE(&EnterCar::ResetSteer));
    }
    if (h.carButton)
        if (auto* b = h.carButton->getComponent<eng::Button>()) b->onClick.add(onE(&EnterCar::CheckCar));
    if (h.aim)
        h.aim->onClick.add([m] {
            if (PlayerMovement* p = m.get()) p->Aim();
        });
    if (h.sprint)
        h.sprint->onClick.add([m] {
            if (PlayerMovement* p = m.get()) p->ToggleSprint();
        });
    // Uses press and release rather than a click, so the shooting code learns both when the button
    // goes down and when it comes up.
    if (h.fire) {
        h.fire->onPress.add([sh] {
            if (PlayerShooting* p = sh.get()) p->OnShootButtonDown();
        });
        h.fire->onRelease.add([sh] {
            if (PlayerShooting* p = sh.get()) p->OnShootButtonUp();
        });
    }
}

// Can be called at any time: without a game manager, its data or the slider it changes nothing.
// With 30 XP of 100 at level 3, the bar runs from 0 to 100 and stands at 30, and the texts read
// "30 / 100" and "Lv.3".
void GameplayHud::refreshXP(const HudObjects& h) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->Data || !h.xpSlider) return;
    const GameData& d = *gm->Data;
    const int need = d.GetXPForCurrentLevel();
    h.xpSlider->minValue = 0;
    // A requirement of zero or less becomes 1, so the slider never has an empty range; the text
    // still shows the real number.
    h.xpSlider->maxValue = static_cast<float>(need > 0 ? need : 1);
    // Set after the limits, so the value meets the range of the current level, and without
    // notifying listeners, since this is not player input.
    h.xpSlider->setValueWithoutNotify(static_cast<float>(d.currentXP));
    SceneObject& bar = h.xpSlider->object();
    if (SceneObject* xp = bar.find("XP"))
        if (auto* t = xp->getComponent<eng::Text>())
            t->text = std::to_string(d.currentXP) + " / " + std::to_string(need);
    if (SceneObject* lv = bar.find("level"))
        if (auto* t = lv->getComponent<eng::Text>()) t->text = "Lv." + std::to_string(d.playerLevel);
}

}  // namespace taxi
