// Layout of the taxi interface (reference 1920 x 1080).
#include "game/taxi/TaxiHud.h"

#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/UiBuild.h"
#include "game/menus/PanelSlideAnimator.h"
#include "game/taxi/PassengerIcons.h"

namespace taxi {

using eng::Color;
using eng::RectTransform;
using eng::SceneObject;
using eng::Vec2;

namespace {

// Builds the taxi interface under a canvas and hands back pointers to the pieces that change at
// run time. Elements come from UiBuild and get their picture or label from the two helpers, image
// and text. Nothing here updates the pieces later, and the pointers hold only while the scene's
// objects live. Fixed parts such as the faint ring and the coin badge are not returned.
const Color kPanel{0.06f, 0.08f, 0.12f, 0.72f};

eng::Image* image(RectTransform* rt, Color c, const eng::Picture* picture) {
    auto* img = rt->object().addComponent<eng::Image>();
    img->color = c;
    // The pieces only show things; as raycast targets they could take presses meant for the
    // controls around them.
    img->raycastTarget = false;
    if (picture) img->setPicture(picture->texture, picture->uv);
    return img;
}

eng::Text* text(RectTransform* rt, float size, eng::TextAnchor align, Color c = Color::white()) {
    auto* t = rt->object().addComponent<eng::Text>();
    t->fontSize = size;
    t->alignment = align;
    t->color = c;
    t->bold = true;
    // Unwrapped, a long message or amount stays on one line instead of breaking inside its box.
    t->wrap = false;
    t->raycastTarget = false;
    return t;
}

}  // namespace

TaxiHudObjects TaxiHud::build(eng::Scene& s, SceneObject* canvas, const TaxiPictures* pics) {
    TaxiHudObjects h;
    // With no canvas the result holds only null pointers, so callers have to allow for a missing
    // piece.
    if (!canvas) return h;
    UiBuild ui{s};

    // Ride panel, top centre, between the experience bar and the buttons on the right.
    RectTransform* panel = ui.element(canvas, "RidePanel", {0.5f, 1}, {0, -100}, {700, 130});
    image(panel, kPanel, nullptr);
    h.ridePanel = &panel->object();
    // Same anchor, place and size as the timer ring created next, so the faint ring shows where
    // the bright one is not filled.
    RectTransform* ringBack = ui.element(h.ridePanel, "TimerBack", {0, 0.5f}, {75, 0}, {104, 104});
    image(ringBack, {1, 1, 1, 0.15f}, pics ? &pics->timerRing : nullptr);
    RectTransform* ring = ui.element(h.ridePanel, "CircleTimer", {0, 0.5f}, {75, 0}, {104, 104});
    h.circleTimer = image(ring, {0.35f, 0.85f, 1.0f, 1}, pics ? &pics->timerRing : nullptr);
    h.circleTimer->fillMethod = eng::Image::FillMethod::Radial360;
    h.circleTimer->fillOrigin = eng::Image::RadialTop;
    // Starts empty; the fill runs from 0 to 1 around the circle, beginning at the top.
    h.circleTimer->fillAmount = 0.0f;
    RectTransform* icon = ui.element(h.ridePanel, "PassengerIcon", {0, 0.5f}, {75, 0}, {62, 62});
    // The Normal icon is the starting picture; at 62 units against the ring's 104 it leaves the
    // ring visible around it.
    h.passengerIcon = image(icon, Color::white(), pics ? &pics->normal : nullptr);
    RectTransform* status = ui.element(h.ridePanel, "StatusText", {0.5f, 0.5f}, {10, 0}, {330, 100});
    h.statusText = text(status, 46, eng::TextAnchor::MiddleCenter);
    RectTransform* amount = ui.element(h.ridePanel, "RewardAmountText", {1, 0.5f}, {-115, 0}, {210, 100});
    h.rewardAmountText = text(amount, 44, eng::TextAnchor::MiddleCenter);
    h.ridePanel->addComponent<PanelSlideAnimator>();

    // Coin counter, top right, left of the passenger button: the coins fly here.
    h.coinCounter = ui.element(canvas, "CoinCounter", {1, 1}, {-440, -90}, {250, 84});
    image(h.coinCounter, kPanel, nullptr);
    RectTransform* badge = ui.element(&h.coinCounter->object(), "CoinIcon", {0, 0.5f}, {42, 0}, {62, 62});
    image(badge, {1, 0.85f, 0.15f, 1}, pics ? &pics->coinBadge : nullptr);
    RectTransform* coins = ui.element(&h.coinCounter->object(), "CoinText", {0, 0.5f}, {150, 0}, {160, 80});
    h.coinText = text(coins, 40, eng::TextAnchor::MiddleCenter, {1, 0.9f, 0.4f, 1});

    // The locator's marker: an arrow with the distance under it (placed each frame).
    h.indicatorRoot = ui.element(canvas, "PassengerIndicator", {0.5f, 0.5f}, {0, 0}, {96, 96});
    // Arrow and distance text are siblings under the root: placing the root moves both, and the
    // arrow can be turned without turning the text.
    RectTransform* arrow = ui.element(&h.indicatorRoot->object(), "Arrow", {0.5f, 0.5f}, {0, 0}, {84, 84});
    h.indicatorArrow = image(arrow, {1, 0.92f, 0.02f, 1}, pics ? &pics->locatorArrow : nullptr);
    RectTransform* dist =
        ui.element(&h.indicatorRoot->object(), "Distance", {0.5f, 0.5f}, {0, -72}, {220, 50});
    h.indicatorDistance = text(dist, 34, eng::TextAnchor::MiddleCenter);

    // The toast, right of centre, sliding in from the right, under the pause button.
    RectTransform* toast = ui.element(canvas, "PassengerToast", {0.5f, 0.65f}, {790, 0}, {520, 96});
    image(toast, {0.08f, 0.1f, 0.16f, 0.85f}, nullptr);
    // The object itself is returned, so the caller can add a behaviour to it.
    h.toast = &toast->object();
    RectTransform* msg = ui.element(h.toast, "Message", {0.5f, 0.5f}, {0, 0}, {500, 90});
    h.toastText = text(msg, 40, eng::TextAnchor::MiddleCenter);
    return h;
}

}  // namespace taxi
