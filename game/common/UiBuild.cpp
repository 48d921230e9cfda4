// Interface element builders.
#include "game/common/UiBuild.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RtlText.h"
#include "engine/ui/Text.h"

namespace taxi {

using eng::Color;
using eng::RectTransform;
using eng::SceneObject;
using eng::Vec2;

// Serves as the default colour of button(); at 0.72 alpha, what lies behind the button shows
// through a little.
const Color UiBuild::kButtonColor{0.10f, 0.12f, 0.18f, 0.72f};

RectTransform* UiBuild::element(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                                Vec2 size) {
    SceneObject* o = scene_.createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    // With both anchors on one point, sizeDelta is the element's whole size and does not follow
    // the parent's.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

RectTransform* UiBuild::fill(SceneObject* parent, const std::string& name) {
    SceneObject* o = scene_.createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->fillParent();
    return rt;
}

// The text goes on a child of its own, which lets button() lay it over an object that already
// carries an Image.
eng::Text* UiBuild::label(SceneObject* parent, const std::string& text, float size, Color color) {
    RectTransform* rt = fill(parent, "Text");
    auto* t = rt->object().addComponent<eng::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->color = color;
    // Otherwise a label covering a button would take the touches meant for the button.
    t->raycastTarget = false;
    return t;
}

// Unlike label(), this makes no child: the component goes on the given object, so the caller lays
// that object out.
eng::RtlText* UiBuild::rtlText(SceneObject* object, const std::string& text, float size, Color color) {
    auto* t = object->addComponent<eng::RtlText>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

eng::Button* UiBuild::button(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                             const std::string& text, Color color, float fontSize) {
    RectTransform* rt = element(parent, name, anchor, pos, size);
    auto* img = rt->object().addComponent<eng::Image>();
    img->color = color;
    auto* b = rt->object().addComponent<eng::Button>();
    // A light rim along the bottom, so a button reads as a key; it spans the button whatever size
    // the button is given later.
    RectTransform* rim = element(&rt->object(), "Rim", {0.5f, 0.0f}, {0, 4}, {size.x - 8, 6});
    // These lines replace the point anchor and fixed width set by element(): the width becomes the
    // button's width minus 8, so a button 190 wide has a rim 182 wide. Both anchors share the same
    // y, so the height stays 6.
    rim->anchorMin = {0.0f, 0.0f};
    rim->anchorMax = {1.0f, 0.0f};
    rim->sizeDelta = {-8.0f, 6.0f};
    auto* ri = rim->object().addComponent<eng::Image>();
    ri->color = {1, 1, 1, 0.25f};
    ri->raycastTarget = false;
    // An empty text makes no child, so code that looks for "Text" under a button must expect none.
    if (!text.empty()) label(&rt->object(), text, fontSize);
    return b;
}

}  // namespace taxi
