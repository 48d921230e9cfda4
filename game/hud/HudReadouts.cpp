// Minimap and speedometer on the canvas.
#include "game/hud/HudReadouts.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/common/InstallContext.h"
#include "game/common/UiBuild.h"
#include "game/hud/FrameCounter.h"
#include "game/hud/MoveBelowWhileShown.h"
#include "game/hud/SaveFailureNotice.h"
#include "game/hud/Speedometer.h"
#include "game/player/EnterCar.h"

namespace taxi {

using eng::SceneObject;

// The Minimap component sits on the root beside the dark rim; the street disc and the marker
// parent are children of the same root, each 300 units across. The map reaches both through disc
// and markerLayer, so these are set before the calls that use them.
Minimap* addMinimap(InstallContext& ctx, const MinimapPicture& picture) {
    if (!ctx.hudCanvas) return nullptr;
    UiBuild ui(ctx.scene);
    const float size = 300.0f;
    SceneObject* root =
        &ui.element(ctx.hudCanvas, "Minimap", {0, 1}, {195, -280}, {size + 12, size + 12})->object();
    // A dark rim round the picture.
    auto* rim = root->addComponent<MinimapDisc>();
    rim->color = {0.05f, 0.06f, 0.08f, 0.85f};
    // The rim's outer radius is 312 / 2 = 156 units; the hole takes 300 / 312 of it, 150 units,
    // which is the radius of the street picture inside.
    rim->hole = size / (size + 12);
    rim->raycastTarget = false;
    auto* disc =
        ui.element(root, "Streets", {0.5f, 0.5f}, {0, 0}, {size, size})->object().addComponent<MinimapDisc>();
    disc->raycastTarget = false;
    disc->color = {1, 1, 1, 0.92f};
    SceneObject* layer = &ui.element(root, "Markers", {0.5f, 0.5f}, {0, 0}, {size, size})->object();

    auto* map = root->addComponent<Minimap>();
    map->centre = ctx.player;
    map->viewFrom = ctx.camera;
    map->disc = disc;
    map->markerLayer = layer;
    // SetPicture hands the world bounds and the texture to map->disc; called before disc is set,
    // it would leave the disc with its unit bounds and white texture.
    map->SetPicture(picture);
    if (ctx.playerCar) map->addMarker(ctx.playerCar, {0.25f, 0.6f, 1.0f, 1}, Minimap::Kind::Car);
    if (ctx.player) map->addMarker(ctx.player, {1.0f, 0.85f, 0.2f, 1}, Minimap::Kind::Player);
    return map;
}

Speedometer* addSpeedometer(InstallContext& ctx) {
    if (!ctx.hudCanvas || !ctx.player) return nullptr;
    UiBuild ui(ctx.scene);
    SceneObject* holder = &ui.element(ctx.hudCanvas, "Speedometer", {0.5f, 0}, {0, 95}, {280, 130})->object();
    SceneObject* panel = &ui.fill(holder, "Panel")->object();
    auto* bg = panel->addComponent<eng::Image>();
    bg->color = {0.05f, 0.06f, 0.08f, 0.6f};
    bg->raycastTarget = false;
    eng::Text* number =
        ui.label(&ui.element(panel, "Value", {0.5f, 0.5f}, {0, 14}, {260, 80})->object(), "0", 64);
    number->bold = true;
    ui.label(&ui.element(panel, "Unit", {0.5f, 0}, {0, 24}, {260, 36})->object(),
             Fa::faConvert("کیلومتر بر ساعت"), 24, {0.8f, 0.85f, 0.9f, 1});
    // The component goes on the holder and switches the child panel, so hiding the read-out leaves
    // the component's own object active and able to show it again.
    auto* s = holder->addComponent<Speedometer>();
    s->enterCar = ctx.player->getComponent<EnterCar>();
    s->value = number;
    s->panel = panel;
    panel->setActive(false);
    return s;
}

SaveFailureNotice* addSaveFailureNotice(InstallContext& ctx) {
    if (!ctx.hudCanvas) return nullptr;
    UiBuild ui(ctx.scene);
    SceneObject* holder =
        &ui.element(ctx.hudCanvas, "SaveFailure", {0.5f, 1}, {0, -330}, {760, 90})->object();
    SceneObject* panel = &ui.fill(holder, "Panel")->object();
    auto* bg = panel->addComponent<eng::Image>();
    bg->color = {0.55f, 0.10f, 0.08f, 0.88f};
    bg->raycastTarget = false;
    ui.label(
        panel,
        Fa::faConvert(
            "بازی ذخیره نشد؛ فضای دیسک یا اجازه‌ی نوشتن را بررسی "
            "کنید"),
        30);
    // On the holder rather than the panel, because its onEnable subscribes to save failures and
    // that has to work while the panel is hidden.
    auto* n = holder->addComponent<SaveFailureNotice>();
    n->panel = panel;
    panel->setActive(false);
    return n;
}

FrameCounter* addFrameCounter(InstallContext& ctx) {
    if (!ctx.hudCanvas) return nullptr;
    UiBuild ui(ctx.scene);
    SceneObject* o = &ui.element(ctx.hudCanvas, "FrameCounter", {0, 0}, {250, 24}, {480, 40})->object();
    auto* bg = o->addComponent<eng::Image>();
    bg->color = {0, 0, 0, 0.55f};
    bg->raycastTarget = false;
    auto* f = o->addComponent<FrameCounter>();
    f->text = ui.label(o, "", 24, {0.7f, 1.0f, 0.7f, 1});
    return f;
}

void keepWantedClearOfRidePanel(InstallContext& ctx) {
    if (!ctx.hudCanvas) return;
    SceneObject* ride = ctx.hudCanvas->findDeep("RidePanel");
    auto* rideRt = ride ? ride->getComponent<eng::RectTransform>() : nullptr;
    SceneObject* wantedCanvas = ctx.scene.find("WantedCanvas");
    SceneObject* wanted = wantedCanvas ? wantedCanvas->findDeep("WantedUI") : nullptr;
    auto* wantedRt = wanted ? wanted->getComponent<eng::RectTransform>() : nullptr;
    if (!rideRt || !wantedRt) return;
    // Both hang from the top middle of canvases scaled alike: the stars' top edge goes a little under
    // the panel's bottom edge.
    constexpr float kGap = 12;
    // The half heights take anchoredPosition as the middle of each element. A ride panel at y
    // -100, 80 high, has its bottom at -140; stars at -60, 40 high, have their top at -40. The
    // shift is then -40 - (-152) = 112, which brings that top to -152.
    const float rideBottom = rideRt->anchoredPosition.y - rideRt->sizeDelta.y * 0.5f;
    const float wantedTop = wantedRt->anchoredPosition.y + wantedRt->sizeDelta.y * 0.5f;
    const float shift = wantedTop - (rideBottom - kGap);
    // Both elements get the shift worked out from WantedUI, so the spacing between them is the
    // same once both have moved.
    for (const char* name : {"WantedUI", "EscapeTimer"})
        if (SceneObject* o = wantedCanvas->findDeep(name)) {
            // MoveBelowWhileShown records the element's height in onCreate as the resting one, so
            // the elements must stand in their normal place when this runs.
            auto* m = o->addComponent<MoveBelowWhileShown>();
            m->panel = eng::Ref<SceneObject>(ride);
            m->shift = shift;
        }
}

}  // namespace taxi
