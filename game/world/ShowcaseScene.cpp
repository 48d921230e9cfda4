// The presentation showcase scene.
#include "game/world/ShowcaseScene.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RtlText.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"

namespace taxi {

// Builds a small fixed scene for checking rendering and text: a ground, three boxes, a sun, a
// point light and a canvas with two lines of text. The one Persian line goes through Fa::faConvert
// into a plain Text and unconverted into an RtlText, so the two ways of shaping it can be compared
// on one picture. registerShowcaseScene hands the builder to the World under the name "Showcase"
// and must be called before that scene is loaded by name.
std::string showcasePersianLine() {
    // The letters are plain base code points in reading order, not joined forms; joining and
    // ordering are left to the text that shows them.
    return "\u0645\u0633\u0627\u0641\u0631 \u062A\u0627\u06A9\u0633\u06CC 20";
}

namespace {
eng::SceneObject* box(eng::Scene& s, const char* name, eng::Vec3 at, eng::Vec3 size, eng::Color c) {
    eng::SceneObject* o = s.createObject(name);
    o->setPosition(at);
    o->addComponent<eng::MeshRenderer>(eng::makeMesh(eng::Mesh::box(size)), eng::makeMaterial(c));
    return o;
}

// No anchors are set, so the position and size count from the RectTransform's default anchors.
eng::SceneObject* uiElement(eng::Scene& s, eng::SceneObject* parent, const char* name, eng::Vec2 pos,
                            eng::Vec2 size) {
    eng::SceneObject* o = s.createObject(name, parent);
    auto* rt = o->addComponent<eng::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}
}  // namespace

void buildShowcaseScene(eng::Scene& s) {
    eng::SceneObject* cam = s.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->setPosition({0, 3, -9});
    cam->lookAt({0, 0.8f, 0});
    cam->addComponent<eng::Camera>()->backgroundColor = {0.45f, 0.62f, 0.85f, 1};

    eng::SceneObject* sun = s.createObject("Sun");
    sun->setRotation(eng::Quat::euler(50, -30, 0));
    sun->addComponent<eng::Light>(eng::LightType::Directional)->intensity = 1.0f;

    // The ground is 0.2 thick around y = -0.1, which puts its top at 0; the boxes, 2 high around y
    // = 1, stand exactly on it.
    box(s, "Ground", {0, -0.1f, 0}, {30, 0.2f, 30}, {0.35f, 0.37f, 0.40f, 1});
    box(s, "RedBox", {-3, 1, 0}, {2, 2, 2}, {0.85f, 0.15f, 0.12f, 1});
    box(s, "GreenBox", {0, 1, 2}, {2, 2, 2}, {0.15f, 0.75f, 0.2f, 1});
    box(s, "YellowBox", {3, 1, 0}, {2, 2, 2}, {0.95f, 0.8f, 0.1f, 1});
    eng::SceneObject* lamp = s.createObject("Lamp");
    lamp->setPosition({0, 1.2f, -2.5f});
    auto* light = lamp->addComponent<eng::Light>(eng::LightType::Point);
    light->color = {1.0f, 0.55f, 0.2f, 1};
    // The range reaches all three boxes: their centres lie about 3.9 (red, yellow) and 4.5 (green)
    // from the lamp.
    light->range = 6.0f;
    light->intensity = 2.0f;

    eng::SceneObject* canvas = s.createObject("Canvas");
    canvas->addComponent<eng::Canvas>();
    canvas->addComponent<eng::RectTransform>();
    // The panel spans 165 to 495 in height. The texts, 120 high around 400 and 260, span 340 to
    // 460 and 200 to 320, so both fit inside without overlapping. It is created before them so
    // that it lies underneath.
    auto* panel = uiElement(s, canvas, "Panel", {0, 330}, {1100, 330})->addComponent<eng::Image>();
    panel->color = {0.08f, 0.1f, 0.18f, 0.85f};

    auto* plain = uiElement(s, canvas, "PlainText", {0, 400}, {1000, 120})->addComponent<eng::Text>();
    plain->text = Fa::faConvert(showcasePersianLine());
    plain->fontSize = 72;
    plain->alignment = eng::TextAnchor::MiddleCenter;
    auto* rtl = uiElement(s, canvas, "RtlText", {0, 260}, {1000, 120})->addComponent<eng::RtlText>();
    // Given unconverted on purpose: converting it first would shape the line twice.
    rtl->text = showcasePersianLine();
    rtl->fontSize = 72;
    rtl->alignment = eng::TextAnchor::MiddleCenter;
    rtl->color = {1.0f, 0.85f, 0.3f, 1};
}

void registerShowcaseScene() { eng::World::registerScene("Showcase", buildShowcaseScene); }

}  // namespace taxi
