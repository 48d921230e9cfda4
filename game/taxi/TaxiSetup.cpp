// The taxi service of a scene.
#include "game/taxi/TaxiSetup.h"

#include <memory>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/common/InstallContext.h"
#include "game/menus/CoinAnimationSystem.h"
#include "game/taxi/Passenger.h"
#include "game/taxi/PassengerIcons.h"
#include "game/taxi/PassengerLocator.h"
#include "game/taxi/PassengerMapMarkers.h"
#include "game/taxi/PassengerMessageToast.h"
#include "game/taxi/PassengerPoints.h"
#include "game/taxi/PassengerSpawner.h"
#include "game/taxi/PassengerWalkAway.h"

namespace taxi {

using eng::SceneObject;

namespace {

// Assembles the taxi service of a scene and wires its parts together. One object carries the
// spawner, the coin flight, the map markers and the locator; the passenger templates get their own
// behaviours before the spawner receives them. The interface is built next and its pieces are
// handed to those parts, and the toast has to exist before the locator is given it. Missing
// pictures or a missing canvas leave the matching fields unset or null while the rest is still set
// up.
void makePassengerTemplate(SceneObject& t) {
    // A figure that already has a Passenger keeps it and its waitingIcon as they are, so a second
    // setup over the same templates adds no duplicate.
    if (!t.getComponent<Passenger>()) {
        auto* p = t.addComponent<Passenger>();
        p->waitingIcon = t.findDeep("WaitingIcon");
    }
    // The field's default is "speed"; only a behaviour added here is switched to "Speed".
    if (!t.getComponent<PassengerWalkAway>()) t.addComponent<PassengerWalkAway>()->speedParameter = "Speed";
}

}  // namespace

TaxiObjects addPassengers(eng::Scene& scene, const PassengerInstall& in) {
    TaxiObjects out;
    // Stays null without a UI system or a texture store; the icon assignments below are then
    // skipped and the HUD is built without pictures.
    std::unique_ptr<TaxiPictures> pictures;
    if (auto* ui = scene.world().findSystem<eng::UiSystem>())
        if (eng::TextureStore* store = ui->textureStore())
            pictures = std::make_unique<TaxiPictures>(PassengerIcons::upload(*store));

    SceneObject* o = scene.createObject("PassengerSpawner");
    auto* sp = o->addComponent<PassengerSpawner>();
    out.spawner = sp;
    for (SceneObject* t : in.passengerTemplates)
        if (t) {
            makePassengerTemplate(*t);
            sp->passengerTemplates.emplace_back(t);
        }
    out.passengerPoints = buildPassengerPoints(scene, in.roadWaypoints);
    // Without pavement points the spawner falls back to the road loop itself, which may also be
    // null.
    sp->waypointsParent = out.passengerPoints ? out.passengerPoints : in.roadWaypoints;
    sp->player = in.player;
    if (pictures) {
        sp->normalPassengerIcon = pictures->normal;
        sp->rusherPassengerIcon = pictures->rusher;
        sp->impatientPassengerIcon = pictures->impatient;
        sp->vipPassengerIcon = pictures->vip;
        sp->suspiciousPassengerIcon = pictures->suspicious;
    }

    // A null canvas makes build return null pieces, so the assignments below simply pass the nulls
    // on.
    out.hud = TaxiHud::build(scene, in.hudCanvas, pictures.get());
    sp->statusText = out.hud.statusText;
    sp->rewardAmountText = out.hud.rewardAmountText;
    sp->missionPanel = out.hud.ridePanel;
    sp->circleTimer = out.hud.circleTimer;
    sp->passengerIconImage = out.hud.passengerIcon;
    sp->coinText = out.hud.coinText;

    auto* coins = o->addComponent<CoinAnimationSystem>();
    out.coins = coins;
    if (in.hudCanvas) coins->canvas = in.hudCanvas->getComponent<eng::Canvas>();
    coins->coinTargetUI = out.hud.coinCounter;
    if (pictures) coins->coinFrames = pictures->coinFrames;

    if (out.hud.toast) {
        out.toast = out.hud.toast->addComponent<PassengerMessageToast>();
        out.toast->messageText = out.hud.toastText;
    }
    o->addComponent<PassengerMapMarkers>()->spawner = sp;
    auto* locator = o->addComponent<PassengerLocator>();
    out.locator = locator;
    if (in.hudCanvas) locator->canvasRect = in.hudCanvas->getComponent<eng::RectTransform>();
    locator->indicatorRoot = out.hud.indicatorRoot;
    locator->arrowImage = out.hud.indicatorArrow;
    locator->distanceText = out.hud.indicatorDistance;
    locator->messageToast = out.toast;
    if (in.hudCanvas)
        if (SceneObject* btn = in.hudCanvas->findDeep("FindPassengerBtn"))
            if (auto* b = btn->getComponent<eng::Button>()) {
                // The handler keeps a raw pointer to the world, so the world must outlive the
                // button.
                eng::World* w = &scene.world();
                b->onClick.add([w] { PassengerLocator::OnLocateButtonPressed(*w); });
            }
    return out;
}

TaxiObjects addPassengers(InstallContext& ctx) {
    PassengerInstall in;
    in.passengerTemplates = ctx.passengers;
    in.roadWaypoints = ctx.waypointRoot;
    in.player = ctx.player;
    in.hudCanvas = ctx.hudCanvas;
    return addPassengers(ctx.scene, in);
}

}  // namespace taxi
