// Layout of the in-game interface canvas and its experience bar.
#include "game/hud/GameplayHud.h"

#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/common/InstallContext.h"
#include "game/common/UiBuild.h"
#include "game/progress/GameManager.h"

namespace taxi {

using eng::Color;
using eng::RectTransform;
using eng::SceneObject;

namespace {

const Color kPanel{0.06f, 0.08f, 0.12f, 0.55f};
const Color kAccent{0.98f, 0.76f, 0.12f, 0.92f};

// Top left: the bar, the "level" text on its left (clear of the screen edge) and the "XP" text over it.
eng::Slider* experienceBar(UiBuild& ui, SceneObject* parent) {
    // Anchored to the top left corner; the distance from the left leaves room for the level badge,
    // which hangs outside the bar's left edge.
    RectTransform* bar = ui.element(parent, "XP-Slider", {0, 1}, {400, -70}, {460, 44});
    auto* bg = bar->object().addComponent<eng::Image>();
    bg->color = kPanel;
    RectTransform* fillArea = ui.fill(&bar->object(), "Fill Area");
    // Anchors at opposite corners make the fill area follow the size of the bar.
    fillArea->anchorMin = {0, 0};
    fillArea->anchorMax = {1, 1};
    RectTransform* fill = ui.fill(&fillArea->object(), "Fill");
    auto* fi = fill->object().addComponent<eng::Image>();
    fi->color = {0.25f, 0.75f, 0.95f, 0.95f};
    // The fill, the texts and the badge only show something, so they are kept from catching
    // touches meant for the game's controls.
    fi->raycastTarget = false;
    auto* slider = bar->object().addComponent<eng::Slider>();
    slider->fillRect = fill;
    // The bar is a read-out: its value comes from refreshXP and not from the player's finger.
    slider->interactable = false;
    slider->setValueWithoutNotify(0.0f);
    // writeXPTexts finds this object and "level" by name under the bar. A renamed one would be
    // skipped silently and its text never updated.
    RectTransform* xp = ui.fill(&bar->object(), "XP");
    auto* xpt = xp->object().addComponent<eng::Text>();
    xpt->fontSize = 26;
    xpt->alignment = eng::TextAnchor::MiddleCenter;
    xpt->raycastTarget = false;
    RectTransform* badge = ui.element(&bar->object(), "LevelBadge", {0, 0.5f}, {-60, 0}, {110, 56});
    auto* bi = badge->object().addComponent<eng::Image>();
    bi->color = kAccent;
    bi->raycastTarget = false;
    // Same anchor, offset and size as the badge, and created after it, so the text lies over the
    // badge. It is a child of the bar, not of the badge.
    RectTransform* lv = ui.element(&bar->object(), "level", {0, 0.5f}, {-60, 0}, {110, 56});
    auto* lvt = lv->object().addComponent<eng::Text>();
    lvt->fontSize = 28;
    lvt->bold = true;
    lvt->color = {0.1f, 0.1f, 0.1f, 1};
    lvt->alignment = eng::TextAnchor::MiddleCenter;
    lvt->raycastTarget = false;
    return slider;
}

}  // namespace

GameplayHud addGameplayHud(InstallContext& ctx) {
    UiBuild ui(ctx.scene);
    GameplayHud h;
    SceneObject* canvas = ctx.scene.createObject("Canvas");
    auto* c = canvas->addComponent<eng::Canvas>();
    c->referenceResolution = {1920, 1080};
    // Halfway between following the width and following the height, so both influence the scale on
    // screens of another shape.
    c->matchWidthOrHeight = 0.5f;
    h.canvas = canvas;
    h.mobileControls = &ui.fill(canvas, "mobileControls")->object();
    h.xpSlider = experienceBar(ui, h.mobileControls);
    // Needs xpSlider, so it comes after the bar is built. If there is no record yet, the bar stays
    // at 0 and its texts are not written.
    refreshXP(h);
    ctx.hudCanvas = canvas;
    return h;
}

void refreshXP(const GameplayHud& h) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->Data || !h.xpSlider) return;
    const GameData& d = *gm->Data;
    const int need = d.GetXPForCurrentLevel();
    h.xpSlider->minValue = 0;
    // A need of zero or less becomes 1, so the slider's range is never empty. With 30 of 100
    // points the range is 0 to 100 and the value 30.
    h.xpSlider->maxValue = static_cast<float>(need > 0 ? need : 1);
    h.xpSlider->setValueWithoutNotify(static_cast<float>(d.currentXP));
    writeXPTexts(h.xpSlider->object(), d);
}

// Takes the bar's object and not the whole GameplayHud, so code that holds only the slider can use
// it too. A child that is absent or has no Text is skipped. For 30 points of 100 at level 4 it
// writes "30 / 100" and "Lv.4", with the digits converted once the line is complete; the need is
// shown as it is, without the slider's minimum of 1.
void writeXPTexts(SceneObject& bar, const GameData& d) {
    if (SceneObject* xp = bar.find("XP"))
        if (auto* t = xp->getComponent<eng::Text>())
            t->text =
                Fa::faConvert(std::to_string(d.currentXP) + " / " + std::to_string(d.GetXPForCurrentLevel()));
    if (SceneObject* lv = bar.find("level"))
        if (auto* t = lv->getComponent<eng::Text>())
            t->text = Fa::faConvert("Lv." + std::to_string(d.playerLevel));
}

}  // namespace taxi
